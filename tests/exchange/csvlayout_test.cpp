// The guesses the import makes of a file: its encoding, its separator,
// whether it has a header, and which field each column goes to.
#include "exchange/columnguess.h"
#include "exchange/csvlayout.h"

#include <gtest/gtest.h>

using namespace Qt::Literals::StringLiterals;

TEST(CsvText, GuessesTheEncoding)
{
    const struct
    {
        const char* name;
        QByteArray bytes;
        CsvEncoding encoding;
    } cases[] = {
        {"utf8_mark", "\xEF\xBB\xBFtitolo\r\n", CsvEncoding::Utf8},
        {"utf8_without_mark", "titolo\r\nCitt\xC3\xA0\r\n", CsvEncoding::Utf8},
        {"ascii", "title\r\nRosa\r\n", CsvEncoding::Utf8},
        {"windows1252", "titolo\r\nCitt\xE0\r\n", CsvEncoding::Windows1252},
        {"windows1252_quotes", "\x93virgolette\x94\r\n", CsvEncoding::Windows1252},
        {"utf16_little_endian", QByteArray("\xFF\xFEt\0i\0", 6), CsvEncoding::Utf16},
        {"utf16_big_endian", QByteArray("\xFE\xFF\0t\0i", 6), CsvEncoding::Utf16},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(CsvText::guessEncoding(c.bytes), c.encoding);
    }
}

TEST(CsvText, DecodesWithoutTheMark)
{
    EXPECT_EQ(CsvText::decode("\xEF\xBB\xBF\x43itt\xC3\xA0", CsvEncoding::Utf8), u"Citt\u00E0"_s);
    EXPECT_EQ(CsvText::decode("Citt\xE0 \x80", CsvEncoding::Windows1252), u"Citt\u00E0 \u20AC"_s);
    EXPECT_EQ(
        CsvText::decode(QByteArray("\xFF\xFEz\0\xE0\0", 6), CsvEncoding::Utf16), u"z\u00E0"_s);
    EXPECT_EQ(
        CsvText::decode(QByteArray("\xFE\xFF\0z\0\xE0", 6), CsvEncoding::Utf16), u"z\u00E0"_s);
    // Bytes that are no UTF-8 are not lost without a trace.
    EXPECT_EQ(CsvText::decode("a\xE0z", CsvEncoding::Utf8), u"a\uFFFDz"_s);
}

TEST(CsvText, TellsBinaryFromText)
{
    EXPECT_TRUE(
        CsvText::notText(QByteArray("\x89PNG\r\n\x1A\n\0\0\0\rIHDR", 16), CsvEncoding::Utf8));
    EXPECT_TRUE(CsvText::notText(QByteArray(200, '\x01'), CsvEncoding::Windows1252));
    EXPECT_FALSE(CsvText::notText("a;b\tc\r\nd;e\r\n", CsvEncoding::Utf8));
    EXPECT_FALSE(CsvText::notText(QByteArray("\xFF\xFEz\0", 4), CsvEncoding::Utf16));
}

TEST(CsvGuess, FindsTheSeparator)
{
    const struct
    {
        const char* name;
        QString text;
        QChar separator;
    } cases[] = {
        {"semicolons", u"Titolo;Autore;Prezzo\r\nLA ROSA;ECO;12,50\r\n"_s, u';'},
        {"commas_with_quoted_semicolons",
            u"Title,Author,Notes\r\nRosa,Eco,\"a; b; c\"\r\nZeno,Svevo,\"d; e\"\r\n"_s, u','},
        {"tabs_with_commas_in_values", u"Title\tAuthor\r\nRosa, La\tEco, Umberto\r\n"_s, u'\t'},
        {"declared", u"sep=,\r\na;b;c\r\n"_s, u','},
        {"quoted_line_breaks", u"a,b\r\n\"x\r\n;y\",z\r\nc,d\r\n"_s, u','},
        {"one_column_takes_the_fallback", u"Titolo\r\nLA ROSA\r\n"_s, u';'},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(CsvGuess::separator(c.text, u';'), c.separator);
    }
    EXPECT_EQ(CsvGuess::separator(u"Title\r\nRosa\r\n", u','), QChar(u','));
}

TEST(CsvGuess, FindsTheHeader)
{
    const struct
    {
        const char* name;
        QByteArray bytes;
        bool header;
    } cases[] = {
        {"known_names", "Codice;Titolo\r\n123;LA ROSA\r\n", true},
        {"unknown_names_over_numbers", "Numero;Nome\r\n12;LA ROSA\r\n", true},
        {"a_book_first", "9788804123456;LA ROSA;12,50\r\n9788804123457;ZENO;9,00\r\n", false},
        {"texts_only", "LA ROSA;ECO\r\nZENO;SVEVO\r\n", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(CsvGuess::layoutOf(c.bytes, u';').hasHeader, c.header);
    }
}

TEST(ColumnGuess, NamesOfTheFields)
{
    const struct
    {
        const char* name;
        std::optional<Field> field;
    } cases[] = {
        {"barcode", Field::Barcode},
        {"Codice", Field::Barcode},
        {"ISBN", Field::Barcode},
        {"ISBN-13", Field::Barcode},
        {"Titolo", Field::Titolo},
        {"Title", Field::Titolo},
        {"AUTORE", Field::Autore},
        {"Author", Field::Autore},
        {"Casa editrice", Field::Casaedi},
        {"Publisher", Field::Casaedi},
        {"Subject", Field::Argomento},
        {"Data pubblicazione", Field::AnnoPubblicazione},
        {"Data di pubblicazione", Field::AnnoPubblicazione},
        {"Published", Field::AnnoPubblicazione},
        {"Year Published", Field::AnnoPubblicazione},
        {"Collana", Field::Collana},
        {"Series", Field::Collana},
        {"N.Pagine", Field::NPagine},
        {"Numero pagine", Field::NPagine},
        {"Pages", Field::NPagine},
        {"Number of Pages", Field::NPagine},
        {"Lingua", Field::Lingua},
        {"Language", Field::Lingua},
        {"Formato", Field::Formato},
        {"Format", Field::Formato},
        {"Prezzo", Field::Prezzo},
        {"Price", Field::Prezzo},
        {"Costo", Field::Costo},
        {"Cost", Field::Costo},
        {"note", Field::Note},
        {"Notes", Field::Note},
        {"Descrizione", Field::Note},
        {"NumScad", std::nullopt},
        {"Book Id", std::nullopt},
        {"My Rating", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto guess = ColumnGuess::fieldFor(QString::fromUtf8(c.name));
        ASSERT_EQ(guess.has_value(), c.field.has_value());
        if (guess) {
            EXPECT_EQ(guess->field, *c.field);
        }
    }
}

// Each field takes its best-named column; the code takes every code column,
// the ISBN-13 first, and the notes every note column.
TEST(ColumnGuess, MappingOfAReadingSitesHeader)
{
    const std::vector<QString> header = {u"Book Id"_s, u"Title"_s, u"Author"_s, u"Author l-f"_s,
        u"ISBN"_s, u"ISBN13"_s, u"Publisher"_s, u"Binding"_s, u"Number of Pages"_s,
        u"Year Published"_s, u"Original Publication Year"_s, u"My Review"_s, u"Private Notes"_s};
    const ImportMapping mapping = ColumnGuess::fromHeader(header);
    ASSERT_EQ(mapping.columns.size(), header.size());
    EXPECT_EQ(mapping.columnsOf(Field::Barcode), (std::vector<int> {5, 4}));
    EXPECT_EQ(mapping.columnsOf(Field::Titolo), std::vector<int> {1});
    EXPECT_EQ(mapping.columnsOf(Field::Autore), std::vector<int> {2});
    EXPECT_EQ(mapping.columnsOf(Field::Casaedi), std::vector<int> {6});
    EXPECT_EQ(mapping.columnsOf(Field::Formato), std::vector<int> {7});
    EXPECT_EQ(mapping.columnsOf(Field::NPagine), std::vector<int> {8});
    EXPECT_EQ(mapping.columnsOf(Field::AnnoPubblicazione), std::vector<int> {9});
    EXPECT_EQ(mapping.columnsOf(Field::Note), (std::vector<int> {11, 12}));
    EXPECT_FALSE(mapping.columns[0].field);
    EXPECT_FALSE(mapping.columns[3].field);
    EXPECT_FALSE(mapping.columns[10].field);
}
