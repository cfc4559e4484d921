// Files as they come, each with the books its import adds and the rows it
// tells of; and files that cannot be imported.
#include "exchange/importplan.h"

#include <QBuffer>
#include <QFile>
#include <QStringDecoder>
#include <QStringEncoder>

#include <gtest/gtest.h>

#include <map>

using namespace Qt::Literals::StringLiterals;

namespace {

const RegionalSettings italian = RegionalSettings::italian();
const QString stamp = u"260224101500"_s;

QByteArray fixture(const char* name)
{
    QFile file(QStringLiteral(TOMARIO_EXCHANGE_DATA "/") + QString::fromLatin1(name));
    if (!file.open(QIODevice::ReadOnly))
        ADD_FAILURE() << "no fixture " << name;
    return file.readAll();
}

QByteArray utf16(const QByteArray& utf8)
{
    QStringEncoder encoder(QStringConverter::Utf16LE);
    return "\xFF\xFE" + QByteArray(encoder.encode(QString::fromUtf8(utf8)));
}

using Shown = std::map<Field, QString>;

// What a book shows in every field: the given values, the defaults of a new
// record elsewhere.
Shown withDefaults(const Shown& given)
{
    Shown shown;
    for (const Field field : importableFields()) {
        const FieldKind kind = fieldDef(field).kind;
        shown[field] = kind == FieldKind::Date ? u"01/01/1900"_s
            : kind == FieldKind::Integer       ? u"0"_s
            : kind == FieldKind::Float         ? u"0,00"_s
                                               : QString();
    }
    for (auto& [field, text] : given)
        shown[field] = text;
    return shown;
}

Shown shownOf(const RowImage& book)
{
    Shown shown;
    for (const Field field : importableFields())
        shown[field] = ImportPlan::shownValue(book, field, italian);
    return shown;
}

struct FileCase
{
    const char* name;
    QByteArray bytes;
    CsvLayout layout; // as guessed
    std::vector<Shown> books;
    std::vector<int> lines;
    std::vector<ImportNote> unreadable = {};
    std::vector<int> cut = {};
    std::vector<int> replaced = {};
    std::vector<int> empty = {};
    std::vector<int> unclosedQuotes = {};
};

void PrintTo(const FileCase& c, std::ostream* out)
{
    *out << c.name;
}

std::vector<int> linesOf(const std::vector<ImportNote>& notes)
{
    std::vector<int> lines;
    for (const ImportNote& note : notes)
        lines.push_back(note.line);
    return lines;
}

const Shown rosaOfGoodreads = {{Field::Barcode, u"9788845278655"_s},
    {Field::Titolo, u"Il nome della rosa"_s}, {Field::Autore, u"Umberto Eco"_s},
    {Field::Casaedi, u"Bompiani"_s}, {Field::Formato, u"Paperback"_s}, {Field::NPagine, u"503"_s},
    {Field::AnnoPubblicazione, u"01/01/2016"_s},
    {Field::Note, u"Un giallo medievale.\n\nDa rileggere, con calma.\nregalo di Anna"_s}};
const Shown hitchhikerOfGoodreads
    = {{Field::Titolo, u"The Hitchhiker's Guide to the Galaxy (Hitchhiker's Guide to the Galaxy"_s},
        {Field::Autore, u"Douglas Adams"_s}, {Field::Formato, u"Mass Market Paperbac"_s}};
const Shown norwegianWoodOfGoodreads = {{Field::Barcode, u"9788806200121"_s},
    {Field::Titolo, u"???????"_s}, {Field::Autore, u"????"_s}, {Field::Casaedi, u"Einaudi"_s},
    {Field::Formato, u"Paperback"_s}, {Field::NPagine, u"420"_s},
    {Field::AnnoPubblicazione, u"01/01/2013"_s}, {Field::Note, u"\"Ricordo\" di Tokyo ?"_s}};

const Shown gattopardoOfLibraryThing = {{Field::Barcode, u"8807881144"_s},
    {Field::Titolo, u"Il Gattopardo"_s}, {Field::Autore, u"Tomasi di Lampedusa, Giuseppe"_s},
    {Field::AnnoPubblicazione, u"01/01/1958"_s}, {Field::Note, u"Il principe di Salina."_s},
    {Field::Formato, u"Paper Book"_s}, {Field::NPagine, u"330"_s}, {Field::Lingua, u"Italian"_s},
    {Field::Argomento, u"Sicilia -- Fiction"_s}, {Field::Prezzo, u"12,00"_s},
    {Field::Costo, u"8,50"_s}};

// A spreadsheet's own CSV under Italian settings: semicolons, windows-1252,
// regional dates and amounts, a note over two lines, a bad date and a bad
// page count.
const QByteArray spreadsheetItalian
    = "Codice;Titolo;Autore;Data pubblicazione;N.Pagine;Prezzo;Costo;note\r\n"
      "88-04-07245-8;La coscienza di Zeno;Svevo;15/03/1998;420;12,50;7;\"prima riga\r\nseconda "
      "riga\"\r\n"
      "A2;Citt\xE0 invisibili;Calvino;31/02/1998;170;9,90;;\r\n"
      "A3;Il barone rampante;Calvino;01/06/1957;tre;8,00;;\r\n"
      ";;;;;;;\r\n"
      "A4;Senilit\xE0;Svevo;;;;;costa 10 \x80\r\n";

const QByteArray spreadsheetEnglish
    = "Title,Author,Published,Pages,Price,Cost,Notes,Rating\n"
      "Gomorra,Roberto Saviano,2006-04-20,331,12.50,\"1,234.50\",,5\n"
      "\"Accabadora\",Michela Murgia,2009,166,$9.90,,\"\"\"bella\"\"\",4\n"
      ",,,,,,,3\n";

} // namespace

class ImportFileTest : public ::testing::TestWithParam<FileCase>
{
};

TEST_P(ImportFileTest, AddsItsBooksAndTellsOfItsRows)
{
    const FileCase& c = GetParam();
    const ImportPlan plan(c.bytes, italian);
    EXPECT_FALSE(plan.problem()) << plan.problem()->toStdString();
    EXPECT_EQ(plan.layout(), c.layout);
    const ImportResult result = plan.readAll(stamp);
    ASSERT_EQ(result.books.size(), c.books.size());
    for (std::size_t k = 0; k < c.books.size(); ++k) {
        SCOPED_TRACE(k);
        EXPECT_EQ(shownOf(result.books[k]), withDefaults(c.books[k]));
        EXPECT_EQ(ImportPlan::shownValue(result.books[k], Field::NumScad, italian), stamp);
    }
    EXPECT_EQ(result.lines, c.lines);
    EXPECT_EQ(result.unreadable, c.unreadable);
    EXPECT_EQ(linesOf(result.cut), c.cut);
    EXPECT_EQ(linesOf(result.replaced), c.replaced);
    EXPECT_EQ(result.empty, c.empty);
    EXPECT_EQ(result.unclosedQuotes, c.unclosedQuotes);
}

INSTANTIATE_TEST_SUITE_P(Files, ImportFileTest,
    ::testing::Values(FileCase {"goodreads", fixture("goodreads_library_export.csv"),
                          {CsvEncoding::Utf8, u',', true},
                          {rosaOfGoodreads, hitchhikerOfGoodreads, norwegianWoodOfGoodreads},
                          {2, 3, 4}, {}, {3}, {4}},
        FileCase {"librarything_tab_separated", fixture("librarything_export.tsv"),
            {CsvEncoding::Utf8, u'\t', true}, {gattopardoOfLibraryThing}, {2},
            // A date as the site writes an uncertain one: the row is told of.
            {{3, u"'c1979' is not a valid date"_s}}},
        FileCase {"librarything_in_utf16", utf16(fixture("librarything_export.tsv")),
            {CsvEncoding::Utf16, u'\t', true}, {gattopardoOfLibraryThing}, {2},
            {{3, u"'c1979' is not a valid date"_s}}},
        FileCase {"calibre", fixture("calibre_catalog.csv"), {CsvEncoding::Utf8, u',', true},
            {{{Field::Barcode, u"9788806219352"_s}, {Field::Titolo, u"Se questo \u00E8 un uomo"_s},
                 {Field::Autore, u"Primo Levi"_s}, {Field::Casaedi, u"Einaudi"_s},
                 {Field::AnnoPubblicazione, u"06/05/2014"_s}, {Field::Collana, u"Super ET"_s},
                 {Field::Lingua, u"ita"_s}, {Field::Formato, u"epub, pdf"_s},
                 {Field::Note, u"<p>Testimonianza di Auschwitz.</p>"_s}},
                {{Field::Titolo, u"La Storia"_s}, {Field::Autore, u"Elsa Morante"_s},
                    {Field::Casaedi, u"Einaudi"_s}, {Field::Lingua, u"ita"_s},
                    {Field::Formato, u"epub"_s}}},
            {2, 3}},
        FileCase {"spreadsheet_italian", spreadsheetItalian, {CsvEncoding::Windows1252, u';', true},
            {{{Field::Barcode, u"88-04-07245-8"_s}, {Field::Titolo, u"La coscienza di Zeno"_s},
                 {Field::Autore, u"Svevo"_s}, {Field::AnnoPubblicazione, u"15/03/1998"_s},
                 {Field::NPagine, u"420"_s}, {Field::Prezzo, u"12,50"_s}, {Field::Costo, u"7,00"_s},
                 {Field::Note, u"prima riga\r\nseconda riga"_s}},
                {{Field::Barcode, u"A4"_s}, {Field::Titolo, u"Senilit\u00E0"_s},
                    {Field::Autore, u"Svevo"_s}, {Field::Note, u"costa 10 \u20AC"_s}}},
            {2, 7},
            {{4, u"'31/02/1998' is not a valid date"_s},
                {5, u"'tre' is not a valid integer value for field 'npagine'"_s}}},
        FileCase {"spreadsheet_english", spreadsheetEnglish, {CsvEncoding::Utf8, u',', true},
            {{{Field::Titolo, u"Gomorra"_s}, {Field::Autore, u"Roberto Saviano"_s},
                 {Field::AnnoPubblicazione, u"20/04/2006"_s}, {Field::NPagine, u"331"_s},
                 {Field::Prezzo, u"12,50"_s}, {Field::Costo, u"1234,50"_s}},
                {{Field::Titolo, u"Accabadora"_s}, {Field::Autore, u"Michela Murgia"_s},
                    {Field::AnnoPubblicazione, u"01/01/2009"_s}, {Field::NPagine, u"166"_s},
                    {Field::Prezzo, u"9,90"_s}, {Field::Note, u"\"bella\""_s}}},
            {2, 3}, {}, {}, {}, {4}},
        FileCase {"unbalanced_quote_and_mixed_line_ends",
            "titolo;autore\r\nUNO;A\n\"DUE;B\rTRE;C\r\n", {CsvEncoding::Utf8, u';', true},
            {{{Field::Titolo, u"UNO"_s}, {Field::Autore, u"A"_s}},
                {{Field::Titolo, u"\"DUE"_s}, {Field::Autore, u"B"_s}},
                {{Field::Titolo, u"TRE"_s}, {Field::Autore, u"C"_s}}},
            {2, 3, 4}, {}, {}, {}, {}, {3}}),
    [](const testing::TestParamInfo<FileCase>& test) { return std::string(test.param.name); });

// The defaults of a book come first: a file that gives only titles adds
// books that are new records in every other field.
TEST(ImportPlan, NewRecordIsTheDefaultsOfANewBook)
{
    const RowImage book = ImportPlan::newRecord(stamp);
    EXPECT_EQ(shownOf(book), withDefaults({}));
    EXPECT_EQ(book.scalars.nulls, 0);
    EXPECT_EQ(book.text(Field::NumScad), "260224101500");
}

// Without a header nothing is mapped until the user says; the first row is
// a book.
TEST(ImportPlan, FileWithoutHeaderIsMappedByTheUser)
{
    ImportPlan plan("LA ROSA;ECO;1980\r\nZENO;SVEVO;1923\r\n", italian);
    EXPECT_FALSE(plan.layout().hasHeader);
    EXPECT_EQ(plan.columnNames(),
        (std::vector<QString> {u"Colonna 1"_s, u"Colonna 2"_s, u"Colonna 3"_s}));
    EXPECT_EQ(plan.sampleValues(), (std::vector<QString> {u"LA ROSA"_s, u"ECO"_s, u"1980"_s}));
    EXPECT_FALSE(plan.mapping().mapsAnything());
    EXPECT_EQ(plan.readAll(stamp).empty, (std::vector<int> {1, 2}));

    plan.setField(0, Field::Titolo);
    plan.setField(2, Field::AnnoPubblicazione);
    const ImportResult result = plan.readAll(stamp);
    ASSERT_EQ(result.books.size(), 2u);
    EXPECT_EQ(shownOf(result.books[1]),
        withDefaults({{Field::Titolo, u"ZENO"_s}, {Field::AnnoPubblicazione, u"01/01/1923"_s}}));

    // Saying the first row is a header makes it one, and guesses anew.
    plan.setHasHeader(true);
    EXPECT_EQ(plan.columnNames()[0], u"LA ROSA"_s);
    EXPECT_EQ(plan.readAll(stamp).empty, std::vector<int> {2});
}

TEST(ImportPlan, ChangingSeparatorAndEncodingReadsAnew)
{
    ImportPlan plan("Titolo,Autore\r\nCitt\xE0;X,Calvino\r\n", italian);
    EXPECT_EQ(plan.layout().separator, QChar(u','));
    EXPECT_EQ(plan.layout().encoding, CsvEncoding::Windows1252);
    plan.setSeparator(u';');
    EXPECT_EQ(plan.columnCount(), 2);
    EXPECT_EQ(plan.columnNames()[0], u"Titolo,Autore"_s);
    plan.setSeparator(u',');
    plan.setEncoding(CsvEncoding::Utf8);
    const std::vector<ImportRow> rows = plan.preview(5);
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(ImportPlan::shownValue(rows[0].book, Field::Titolo, italian), u"Citt?;X"_s);
    EXPECT_EQ(rows[0].replaced, std::vector<Field> {Field::Titolo});
}

// The preview shows the first rows as the import reads them, the rows it
// refuses among them.
TEST(ImportPlan, PreviewShowsTheFirstRowsAsTheyWillBeRead)
{
    const ImportPlan plan(spreadsheetItalian, italian);
    const std::vector<ImportRow> rows = plan.preview(3);
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0].line, 2);
    EXPECT_TRUE(rows[0].addsBook());
    EXPECT_EQ(ImportPlan::shownValue(rows[0].book, Field::Prezzo, italian), u"12,50"_s);
    EXPECT_EQ(rows[1].line, 4);
    EXPECT_EQ(rows[1].error, u"'31/02/1998' is not a valid date"_s);
    EXPECT_EQ(rows[2].error, u"'tre' is not a valid integer value for field 'npagine'"_s);
}

// Files that cannot be imported say why; nothing is read from them.
TEST(ImportPlan, FilesThatAreNoCatalogue)
{
    const struct
    {
        const char* name;
        QByteArray bytes;
        const char* problem;
    } cases[] = {
        {"empty", QByteArray(), "Il file e' vuoto."},
        {"mark_and_blank_lines", "\xEF\xBB\xBF\r\n  \r\n", "Il file non contiene righe."},
        {"binary", QByteArray("\x89PNG\r\n\x1A\n\0\0\0\rIHDR\0\0", 18), "byte nulli"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const ImportPlan plan(c.bytes, italian);
        ASSERT_TRUE(plan.problem());
        EXPECT_TRUE(plan.problem()->contains(QString::fromLatin1(c.problem)))
            << plan.problem()->toStdString();
    }
}

// A thousand columns: every one offered for mapping, none guessed.
TEST(ImportPlan, ThousandColumns)
{
    QByteArray bytes;
    for (int row = 0; row < 3; ++row) {
        for (int column = 0; column < 1000; ++column)
            bytes += (column ? ";" : "") + QByteArray::number(row * 1000 + column);
        bytes += "\r\n";
    }
    ImportPlan plan(bytes, italian);
    EXPECT_FALSE(plan.problem());
    EXPECT_EQ(plan.columnCount(), 1000);
    EXPECT_FALSE(plan.mapping().mapsAnything());
    plan.setField(999, Field::Titolo);
    const ImportResult result = plan.readAll(stamp);
    ASSERT_EQ(result.books.size(), 3u);
    EXPECT_EQ(ImportPlan::shownValue(result.books[2], Field::Titolo, italian), u"2999"_s);
}

// A field of 10 MB is read whole and cut to its field's size, which the
// import tells of.
TEST(ImportPlan, TenMegabyteField)
{
    const QByteArray note(10 << 20, 'x');
    const ImportPlan plan("titolo;note\r\nGRANDE;" + note + "\r\nPICCOLO;y\r\n", italian);
    const ImportResult result = plan.readAll(stamp);
    ASSERT_EQ(result.books.size(), 2u);
    EXPECT_EQ(result.books[0].text(Field::Note), QByteArray(500, 'x'));
    EXPECT_EQ(linesOf(result.cut), std::vector<int> {2});
    EXPECT_EQ(result.cut[0].text, u"testo tagliato alla lunghezza del campo in note"_s);
}

TEST(ImportPlan, ReadsTheDevice)
{
    QByteArray bytes = "titolo\r\nUNO\r\n";
    QBuffer buffer(&bytes);
    EXPECT_EQ(ImportPlan::readDevice(buffer), bytes);
}
