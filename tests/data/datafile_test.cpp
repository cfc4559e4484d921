#include "catalogfixture.h"
#include "data/error.h"
#include "testenvironment.h"

#include <QFile>
#include <QSignalSpy>

#include <csignal>
#include <sys/resource.h>

using namespace Qt::Literals::StringLiterals;

using TestEnvironment::readFile;
using TestEnvironment::writeFile;

namespace {

const QByteArray header = TestEnvironment::dataFileHeader();

QString errorOf(const std::function<void()>& action)
{
    try {
        action();
    } catch (const Error& error) {
        return error.message();
    }
    return QString();
}

} // namespace

class DataFileTest : public CatalogueFixture
{
protected:
    QString path(const char* name = "Librdata.dat") const
    {
        return dir.filePath(QString::fromLatin1(name));
    }
    // Loads bytes as a data file; returns the error message, if any.
    QString load(const QByteArray& bytes)
    {
        writeFile(path(), bytes);
        return errorOf([&] { table.LoadDataFile(path()); });
    }
    QByteArray save()
    {
        table.SaveDataFile(path("saved.dat"));
        return readFile(path("saved.dat"));
    }
    QString text(int position, Field field) const
    {
        return table.displayText(table.rowAt(position), field);
    }
};

// The example of the file format: one book, 116 + 108 bytes.
TEST_F(DataFileTest, WritesTheWorkedExampleByteForByte)
{
    addBook({{Field::Barcode, u"A001"_s}, {Field::Titolo, u"Manuale di cucina"_s},
        {Field::Casaedi, u"Editrice Esempio"_s}, {Field::Argomento, u"Cucina"_s},
        {Field::AnnoPubblicazione, u"15/03/1998"_s}, {Field::NPagine, u"320"_s},
        {Field::Lingua, u"ITALIANO"_s}, {Field::Formato, u"CARTACEO"_s}, {Field::Prezzo, u"12,5"_s},
        {Field::Costo, u"0"_s}});
    // Each column's bytes with the TAB (or, last, the CR LF) that follows.
    const QByteArray row
        = QByteArray::fromHex("41 30 30 31 09"
                              "4D 61 6E 75 61 6C 65 20 64 69 20 63 75 63 69 6E 61 09"
                              "09"
                              "45 64 69 74 72 69 63 65 20 45 73 65 6D 70 69 6F 09"
                              "43 75 63 69 6E 61 09"
                              "31 35 2F 30 33 2F 31 39 39 38 09"
                              "09"
                              "33 32 30 09"
                              "49 54 41 4C 49 41 4E 4F 09"
                              "43 41 52 54 41 43 45 4F 09"
                              "31 32 2C 35 30 09"
                              "30 2C 30 30 09"
                              "09"
                              "30 35 30 34 31 32 31 38 33 30 30 35 0D 0A");
    ASSERT_EQ(header.size(), 116);
    ASSERT_EQ(row.size(), 108);
    EXPECT_EQ(save(), header + row);
}

TEST_F(DataFileTest, LoadsAndWritesBackByteIdentical)
{
    // Accented and Windows-only characters, empty values, equal titles.
    QByteArray file = header;
    file += "B1\tCitt\xE0 \x93nuova\x94\tAut\xF2re\t\t\t01/02/2003\t\t12\tITALIANO\tCARTACEO\t"
            "9,90\t0,00\tNote \x80 \x85\t030201120000\r\n";
    file += "\tCitt\xE0 \x93nuova\x94\t\t\t\t01/01/1900\t\t0\t\t\t0,00\t0,00\t\t030201120001\r\n";
    file += "B3\tZeta\t\t\t\t31/12/9999\t\t-7\t\t\t-1234567,89\t1,00\t\t030201120002\r\n";
    EXPECT_EQ(load(file), QString());
    EXPECT_EQ(table.recordCount(), 3);
    EXPECT_EQ(save(), file);
}

TEST_F(DataFileTest, ReadsEveryKindOfLineEnd)
{
    const struct
    {
        const char* name;
        QByteArray body;
        QStringList titles;
    } cases[] = {
        {"CR LF", "\tA\r\n\tB\r\n", {u"A"_s, u"B"_s}},
        {"LF", "\tA\n\tB\n", {u"A"_s, u"B"_s}},
        {"CR", "\tA\r\tB\r", {u"A"_s, u"B"_s}},
        {"no end", "\tA\r\n\tB", {u"A"_s, u"B"_s}},
        {"LF CR", "\tA\n\r\tB", {QString(), u"A"_s, u"B"_s}},
        {"blank line", "\tA\r\n\r\n\tB\r\n", {QString(), u"A"_s, u"B"_s}},
        {"NUL", QByteArray("\tA\r\n\tB\0\tC\r\n", 11), {u"A"_s, u"B"_s}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(load("barcode\ttitolo\r\n" + c.body), QString());
        QStringList titles;
        for (int i = 0; i < table.recordCount(); ++i)
            titles << text(i, Field::Titolo);
        EXPECT_EQ(titles, c.titles);
    }
}

TEST_F(DataFileTest, SplitsValuesAtTabs)
{
    EXPECT_EQ(load("titolo\tautore\tcasaedi\r\nT1\tA1\t\r\nT2\t\tC2\r\n\tA3\r\n"), QString());
    ASSERT_EQ(table.recordCount(), 3);
    // The row without a title comes first.
    EXPECT_EQ(text(0, Field::Autore), u"A3"_s);
    EXPECT_EQ(text(1, Field::Autore), u"A1"_s);
    EXPECT_EQ(text(1, Field::Casaedi), QString());
    EXPECT_EQ(text(2, Field::Autore), QString());
    EXPECT_EQ(text(2, Field::Casaedi), u"C2"_s);
}

TEST_F(DataFileTest, MatchesColumnsByNameWithoutCase)
{
    EXPECT_EQ(load("NUMSCAD\tTitolo\tRecId\tISBN\tprezzo\tPREZZO\r\n"
                   "111\tUNO\t99\t978\t1,00\t\r\n"
                   "222\tDUE\t98\t979\t2,00\t3,00\r\n"),
        QString());
    EXPECT_EQ(text(0, Field::Titolo), u"DUE"_s);
    EXPECT_EQ(text(0, Field::NumScad), u"222"_s);
    EXPECT_EQ(text(0, Field::Prezzo), u"3,00"_s); // the later non-empty value
    EXPECT_EQ(text(1, Field::Prezzo), u"1,00"_s);
    // RecId is the table's own; ISBN is no field and is not written back.
    EXPECT_EQ(std::get<qint32>(table.value(table.rowAt(1), Field::RecId)), 1);
    EXPECT_TRUE(save().startsWith(header));
}

TEST_F(DataFileTest, EmptyValuesAndMissingColumnsGetTheDefaults)
{
    EXPECT_EQ(
        load("titolo\tannopubblicazione\tnpagine\tprezzo\tcosto\r\nX\t\t\t\t\r\nY\r\n"), QString());
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(text(i, Field::AnnoPubblicazione), u"01/01/1900"_s);
        EXPECT_EQ(text(i, Field::NPagine), u"0"_s);
        EXPECT_EQ(text(i, Field::Prezzo), u"0,00"_s);
        EXPECT_EQ(text(i, Field::NumScad), u"050412183005"_s);
        EXPECT_FALSE(table.isNull(table.rowAt(i), Field::Autore));
    }
}

TEST_F(DataFileTest, EqualTitlesKeepTheirFileOrder)
{
    EXPECT_EQ(load("barcode\ttitolo\r\n1\tB\r\n2\tA\r\n3\tB\r\n4\tA\r\n5\tB\r\n"), QString());
    QStringList codes;
    for (int i = 0; i < table.recordCount(); ++i)
        codes << text(i, Field::Barcode);
    EXPECT_EQ(codes.join(u','), u"2,4,1,3,5"_s);
    EXPECT_EQ(table.currentPosition(), 0);
}

// A large file tells how far its load has gone, in steps that only grow,
// until it is done.
TEST_F(DataFileTest, ALoadTellsHowFarItHasGone)
{
    QByteArray bytes = header;
    for (int i = 0; i < 100000; ++i)
        bytes += "A" + QByteArray::number(i) + "\tTitolo " + QByteArray::number(99999 - i) + "\r\n";
    std::vector<int> told;
    EXPECT_EQ(table.loadFromBytes(bytes, [&](int percent) { told.push_back(percent); }), QString());
    EXPECT_EQ(table.recordCount(), 100000);
    ASSERT_GE(told.size(), 4u);
    EXPECT_TRUE(std::is_sorted(told.begin(), told.end()));
    EXPECT_GE(told.front(), 0);
    EXPECT_EQ(told.back(), 100);
}

TEST_F(DataFileTest, FileWithoutLinesLeavesTheTableAlone)
{
    addBook(u"KEPT"_s);
    EXPECT_EQ(load(QByteArray()), QString());
    EXPECT_EQ(table.recordCount(), 1);
    EXPECT_EQ(load(QByteArray("\0barcode\r\n", 10)), QString());
    EXPECT_EQ(table.recordCount(), 1);
    EXPECT_EQ(load(header), QString()); // the header alone: an empty catalogue
    EXPECT_EQ(table.recordCount(), 0);
}

TEST_F(DataFileTest, FailuresStopTheLoadWithTheirMessage)
{
    const struct
    {
        QByteArray line;
        const char16_t* message;
    } cases[] = {
        {"A\tA\t\t\t\t\t\t\t\t\t\t\t\t\tEXTRA\r\n", u"List index out of bounds (14)"},
        {"A\tA\t\t\t\t12/31/2005\r\n", u"'12/31/2005' is not a valid date"},
        {"A\tA\t\t\t\t31/02/2001\r\n", u"'31/02/2001' is not a valid date"},
        {"A\tA\t\t\t\t\t\t\t\t\t12.50\r\n",
            u"'12.50' is not a valid floating point value for field 'prezzo'"},
        {"A\tA\t\t\t\t\t\t\t\t\t1.234,00\r\n",
            u"'1.234,00' is not a valid floating point value for field 'prezzo'"},
        {"A\tA\t\t\t\t\t\t99999999999\r\n",
            u"'99999999999' is not a valid integer value for field 'npagine'"},
        {"A\tA\t\t\t\t\t\tdodici\r\n",
            u"'dodici' is not a valid integer value for field 'npagine'"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line.toStdString());
        QSignalSpy reset(&table, &CatalogueTable::rowsReset);
        const QByteArray file = header + "B1\tBEFORE\r\n" + c.line + "B3\tAFTER\r\n";
        EXPECT_EQ(load(file), QString::fromUtf16(c.message));
        // The rows stored before the failing line stay; the views hear of them.
        ASSERT_EQ(table.recordCount(), 1);
        EXPECT_EQ(text(0, Field::Titolo), u"BEFORE"_s);
        EXPECT_EQ(table.state(), CatalogueTable::State::Browse);
        EXPECT_EQ(reset.size(), 1);
    }
}

// Files that the rules above read without an error, yet not whole: the load
// says what was left unread. A byte-order mark and spaces around the names of
// the header are ignored, and said too, since the file is rewritten without.
TEST_F(DataFileTest, SaysWhatALoadLeftUnread)
{
    const QString noTitle
        = u"La prima riga del file non contiene la colonna \"titolo\": forse il file non ha "
          "l'intestazione con i nomi delle colonne."_s;
    const QString headerForm
        = u"L'intestazione del file contiene un contrassegno UTF-8 iniziale o spazi intorno ai "
          "nomi delle colonne: i valori sono stati letti, ma il file sara' riscritto nella forma "
          "consueta."_s;
    const struct
    {
        const char* name;
        QByteArray file;
        QString unread;
        std::vector<const char*> books; // code and title of each book, in the table's order
    } cases[] = {
        {"whole file", header + "A\tT\r\n", QString(), {"A|T"}},
        {"NUL in a row", QByteArray("titolo\r\nA\r\nB\0C\r\nD\r\n", 19),
            u"Il file contiene un byte nullo alla riga 3: le righe seguenti non "
            "sono state lette."_s,
            {"|A", "|B"}},
        {"NUL at the start of a line", QByteArray("titolo\r\nA\r\0B", 13),
            u"Il file contiene un byte nullo alla riga 3: le righe seguenti non "
            "sono state lette."_s,
            {"|A"}},
        {"NUL in the header", QByteArray("\0titolo\r\nA\r\n", 12),
            u"Il file contiene un byte nullo alla riga 1: le righe seguenti non "
            "sono state lette."_s,
            {}},
        {"NUL as the last byte", QByteArray("titolo\r\nA\r\n\0", 12), QString(), {"|A"}},
        {"column of no field with values", "titolo\tISBN\tRecId\r\nA\t978\t\r\nB\r\n",
            u"La colonna 2 (\"ISBN\") non corrisponde a nessun campo del catalogo: "
            "i suoi valori non sono stati letti."_s,
            {"|A", "|B"}},
        {"columns of no field with values", "titolo\tISBN\t\tRecId\r\nA\t978\t1\t7\r\n",
            u"Le colonne 2 (\"ISBN\"), 3 (\"\") e 4 (\"RecId\") non corrispondono a "
            "nessun campo del catalogo: i loro valori non sono stati letti."_s,
            {"|A"}},
        {"column of no field without values", "titolo\tISBN\r\nA\t\r\nB\r\n", QString(),
            {"|A", "|B"}},
        {"no titolo", "barcode\tautore\r\nX\tY\r\n", noTitle, {"X|"}},
        {"no header", "A001\tManuale\r\nA002\tAltro\r\n",
            noTitle
                + u"\nLe colonne 1 (\"A001\") e 2 (\"Manuale\") non "
                  "corrispondono a nessun campo del catalogo: i loro valori non "
                  "sono stati letti."_s,
            {"|"}},
        {"byte-order mark", "\xEF\xBB\xBF" + header + "A\tT\r\n", headerForm, {"A|T"}},
        {"spaces around names", "barcode\t titolo \r\nA\tT\r\n", headerForm, {"A|T"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        table.close();
        table.open();
        writeFile(path(), c.file);
        QString unread;
        EXPECT_EQ(errorOf([&] { unread = table.LoadDataFile(path()); }), QString());
        EXPECT_EQ(unread, c.unread);
        QStringList books;
        for (int i = 0; i < table.recordCount(); ++i)
            books << text(i, Field::Barcode) + u'|' + text(i, Field::Titolo);
        QStringList expected;
        for (const char* book : c.books)
            expected << QString::fromLatin1(book);
        EXPECT_EQ(books, expected);
    }
    // Many such columns are named in part.
    QByteArray wide = "titolo";
    QByteArray values = "T";
    for (int k = 1; k <= 300; ++k) {
        wide += "\tX" + QByteArray::number(k);
        values += "\tv";
    }
    const QString unread = table.loadFromBytes(wide + "\r\n" + values + "\r\n");
    EXPECT_TRUE(unread.startsWith(u"Le colonne 2 (\"X1\"), 3 (\"X2\")"_s)) << unread.toStdString();
    EXPECT_TRUE(unread.contains(u"e altre 295 non corrispondono"_s)) << unread.toStdString();
}

TEST_F(DataFileTest, TrailingTabAddsNoValue)
{
    const QByteArray fourteen = "A\tA\t\t\t\t\t\t\t\t\t\t\t\t0\t\r\n";
    EXPECT_EQ(load(header + fourteen), QString());
    EXPECT_EQ(table.recordCount(), 1);
}

TEST_F(DataFileTest, UnreadableFileLeavesTheTableAlone)
{
    addBook(u"KEPT"_s);
    QDir(dir.path()).mkdir(u"folder.dat"_s);
    const QString folder = path("folder.dat");
    const QString message = errorOf([&] { table.LoadDataFile(folder); });
    const QString prefix = u"Cannot open file \"%1\". "_s.arg(folder);
    EXPECT_TRUE(message.startsWith(prefix) && message.size() > prefix.size())
        << message.toStdString();
    EXPECT_EQ(errorOf([&] { table.LoadDataFile(path("missing.dat")); }),
        u"Cannot open file \"%1\". No such file or directory"_s.arg(path("missing.dat")));
    EXPECT_EQ(table.recordCount(), 1);
}

TEST_F(DataFileTest, FileWithoutReadPermission)
{
    if (geteuid() == 0)
        GTEST_SKIP() << "root reads every file";
    addBook(u"KEPT"_s);
    writeFile(path(), header);
    QFile::setPermissions(path(), QFileDevice::WriteOwner);
    EXPECT_EQ(errorOf([&] { table.LoadDataFile(path()); }),
        u"Cannot open file \"%1\". Permission denied"_s.arg(path()));
    EXPECT_EQ(table.recordCount(), 1);
}

TEST_F(DataFileTest, SavesAnEmptyTableAsTheHeaderAlone)
{
    EXPECT_EQ(save(), header);
}

TEST_F(DataFileTest, AmountsAreWrittenRoundedToTwoDecimals)
{
    addBook({{Field::Titolo, u"X"_s}, {Field::Prezzo, u"9,999"_s}, {Field::Costo, u"0,125"_s}});
    EXPECT_TRUE(save().contains("\t10,00\t0,13\t"));
    EXPECT_EQ(load(save()), QString());
    EXPECT_EQ(std::get<double>(table.value(Field::Prezzo)), 10.0);
}

TEST_F(DataFileTest, NullValuesAreWrittenEmpty)
{
    table.append();
    for (const FieldDef& def : allFields()) {
        if (def.isStored())
            table.clear(def.field);
    }
    table.post();
    EXPECT_EQ(save(), header + QByteArray(13, '\t') + "\r\n");
}

// Values that would split or shift their row are written with spaces.
TEST_F(DataFileTest, TabsAndLineBreaksInsideValuesNeverBreakTheRow)
{
    addBook({{Field::Titolo, u"Tab\there"_s},
        {Field::Note, u"riga 1\r\nriga 2\nriga 3\rriga 4\n\rfine"_s},
        {Field::Autore, QString::fromUtf16(u"nul\u0000x", 5)}});
    const QByteArray saved = save();
    EXPECT_TRUE(saved.contains("\tTab here\tnul x\t")) << saved.toStdString();
    EXPECT_TRUE(saved.contains("\triga 1 riga 2 riga 3 riga 4  fine\t"));
    EXPECT_EQ(saved.count("\r\n"), 2);
    EXPECT_EQ(load(saved), QString());
    EXPECT_EQ(table.recordCount(), 1);
    EXPECT_EQ(table.displayText(Field::NumScad), u"050412183005"_s);
}

TEST_F(DataFileTest, SaveKeepsTheCurrentRowAndStoresAChangedPendingRow)
{
    addBook(u"A"_s);
    const RowId b = addBook(u"B"_s);
    table.append();
    table.setText(Field::Titolo, u"C"_s);
    save();
    EXPECT_EQ(table.recordCount(), 3);
    table.moveToRow(b);
    save();
    EXPECT_EQ(table.currentRow(), b);
}

// A write that fails part-way leaves the file as it was.
TEST_F(DataFileTest, FailedWriteLeavesThePreviousFile)
{
    const QByteArray previous = header + "OLD\tOLD\r\n";
    writeFile(path(), previous);
    for (int i = 0; i < 2000; ++i)
        addBook(u"Book %1"_s.arg(i));

    QString message;
    TestEnvironment::withFileSizeLimit(
        4096, [&] { message = errorOf([&] { table.SaveDataFile(path()); }); });

    EXPECT_EQ(message, u"Stream write error"_s);
    EXPECT_EQ(readFile(path()), previous);
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList {u"Librdata.dat"_s});
}

TEST_F(DataFileTest, FileThatCannotBeCreated)
{
    const QString target = dir.filePath(u"missing/Librdata.dat"_s);
    const QString message = errorOf([&] { table.SaveDataFile(target); });
    EXPECT_TRUE(message.startsWith(u"Cannot create file \"%1\". "_s.arg(target)))
        << message.toStdString();
    EXPECT_FALSE(message.endsWith(u'.'));
}
