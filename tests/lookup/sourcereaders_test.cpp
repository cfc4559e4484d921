#include "lookup/googlebooksreader.h"
#include "lookup/openlibraryreader.h"

#include <QFile>

#include <gtest/gtest.h>

using namespace Qt::Literals::StringLiterals;

namespace {

// An answer in the published form of a source, from the readers' seed corpus.
QByteArray answer(const char* name)
{
    QFile file(QStringLiteral(TOMARIO_ANSWERS_DIR "/") + QString::fromLatin1(name));
    if (!file.open(QIODevice::ReadOnly))
        ADD_FAILURE() << "no answer " << name;
    return file.readAll();
}

using Kind = SourceAnswer::Kind;

FoundBook book(const char* source, const char16_t* title, const char16_t* subtitle,
    QStringList authors, const char16_t* publisher, QDate published, int pages,
    const char16_t* language, const char16_t* series, const char16_t* subject)
{
    return {QString::fromLatin1(source), QString::fromUtf16(title), QString::fromUtf16(subtitle),
        std::move(authors), QString::fromUtf16(publisher), published, pages,
        QString::fromUtf16(language), QString::fromUtf16(series), QString::fromUtf16(subject)};
}

TEST(OpenLibraryReader, BooksApiFullBook)
{
    const SourceAnswer read = OpenLibraryReader::readBooks(
        answer("open_library_books/full-book.json"), u"9788845292613");
    ASSERT_EQ(read.kind, Kind::Book);
    EXPECT_EQ(read.book,
        book("Open Library", u"Il nome della rosa", u"", {u"Umberto Eco"_s}, u"Bompiani",
            QDate(2012, 10, 1), 623, u"", u"", u"Fiction"));
    EXPECT_TRUE(read.authorKeys.isEmpty());
}

TEST(OpenLibraryReader, BooksApiMonthAndYearAndPagination)
{
    const SourceAnswer read = OpenLibraryReader::readBooks(
        answer("open_library_books/month-and-year.json"), u"9788804600008");
    ASSERT_EQ(read.kind, Kind::Book);
    EXPECT_EQ(read.book,
        book("Open Library", u"La coscienza di Zeno", u"", {u"Italo Svevo"_s}, u"Mondadori",
            QDate(2005, 3, 1), 480, u"", u"", u"Psicoanalisi"));
}

struct BodyCase
{
    const char* name;
    QByteArray body;
    Kind kind;
};

void PrintTo(const BodyCase& c, std::ostream* out)
{
    *out << c.name;
}

class OpenLibraryBooksBody : public testing::TestWithParam<BodyCase>
{
};

TEST_P(OpenLibraryBooksBody, ReadsAs)
{
    const SourceAnswer read = OpenLibraryReader::readBooks(GetParam().body, u"9788845292613");
    EXPECT_EQ(read.kind, GetParam().kind);
    // No book, nothing of one.
    if (read.kind != Kind::Book) {
        EXPECT_EQ(read.book, FoundBook());
    }
}

INSTANTIATE_TEST_SUITE_P(Bodies, OpenLibraryBooksBody,
    testing::Values(BodyCase {"emptyObject", "{}", Kind::NoBook},
        BodyCase {
            "bookWithoutTitle", R"({"ISBN:9788845292613": {"publishers": []}})", Kind::NoBook},
        BodyCase {"authorsWithoutTitle",
            R"({"ISBN:9788845292613": {"authors": [{"name": "Umberto Eco"}]}})", Kind::NoBook},
        BodyCase {"otherIsbnOnly", R"({"ISBN:9788804600008": {"title": "X"}})", Kind::Unreadable},
        BodyCase {"bookNotAnObject", R"({"ISBN:9788845292613": "Rosa"})", Kind::Unreadable},
        BodyCase {"array", "[]", Kind::Unreadable},
        BodyCase {"notJson", "<html>", Kind::Unreadable},
        BodyCase {"cutInTheMiddle", R"({"ISBN:9788845292613": {"title": "Il no)", Kind::Unreadable},
        BodyCase {"empty", "", Kind::Unreadable},
        BodyCase {"wrongKinds",
            R"({"ISBN:9788845292613": {"title": "Rosa", "authors": "Eco", "publishers": 3,
                "number_of_pages": "many", "subjects": {"name": "x"}, "publish_date": 1980}})",
            Kind::Book}));

TEST(OpenLibraryReader, ValuesOfTheWrongKindAreLeftOut)
{
    const SourceAnswer read = OpenLibraryReader::readBooks(
        R"({"ISBN:9788845292613": {"title": "Rosa", "authors": "Eco", "publishers": 3,
            "number_of_pages": "many", "subjects": {"name": "x"}, "publish_date": 1980}})",
        u"9788845292613");
    EXPECT_EQ(read.book, book("Open Library", u"Rosa", u"", {}, u"", QDate(), 0, u"", u"", u""));
}

TEST(OpenLibraryReader, TextsArePlainAndBounded)
{
    const QByteArray body = R"({"ISBN:9788845292613": {"title": "Il <b>nome</b>\ndella &amp; rosa",
        "authors": [{"name": "Umberto\u202e Eco"}, {"name": ""}, {"url": "x"}],
        "publishers": [{"name": ")"
        + QByteArray(5000, 'B') + R"("}]}})";
    const SourceAnswer read = OpenLibraryReader::readBooks(body, u"9788845292613");
    ASSERT_EQ(read.kind, Kind::Book);
    EXPECT_EQ(read.book.title, u"Il nome della & rosa"_s);
    EXPECT_EQ(read.book.authors, QStringList {u"Umberto Eco"_s});
    EXPECT_EQ(read.book.publisher.size(), 500);
}

TEST(OpenLibraryReader, EditionWithAuthorKeysLanguageAndSeries)
{
    const SourceAnswer read
        = OpenLibraryReader::readEdition(answer("open_library_edition/year-only.json"));
    ASSERT_EQ(read.kind, Kind::Book);
    EXPECT_EQ(read.book,
        book("Open Library", u"Il nome della rosa", u"", {}, u"Bompiani", QDate(1980, 1, 1), 503,
            u"ita", u"I grandi tascabili", u"Romanzi storici"));
    EXPECT_EQ(read.authorKeys, QStringList {u"/authors/OL19430A"_s});

    const SourceAnswer two
        = OpenLibraryReader::readEdition(answer("open_library_edition/two-authors.json"));
    ASSERT_EQ(two.kind, Kind::Book);
    EXPECT_EQ(two.book.subtitle, u"principi di programmazione e manuale di riferimento"_s);
    EXPECT_EQ(two.book.pages, 320);
    EXPECT_EQ(two.authorKeys, (QStringList {u"/authors/OL2653686A"_s, u"/authors/OL2653687A"_s}));
}

TEST(OpenLibraryReader, EditionKeysThatAreNoAuthorKeysAreNeverAsked)
{
    const SourceAnswer read = OpenLibraryReader::readEdition(R"({"title": "Rosa", "authors": [
        {"key": "/authors/OL1A"}, {"key": "/authors/OL1A"}, {"key": "/authors/../../admin"},
        {"key": "/authors/OL2A?x=1"}, {"key": "https://evil.example/authors/OL3A"},
        {"author": {"key": "/authors/OL4A"}}, {"name": "Anonimo"}]})");
    ASSERT_EQ(read.kind, Kind::Book);
    EXPECT_EQ(read.authorKeys, (QStringList {u"/authors/OL1A"_s, u"/authors/OL4A"_s}));
    EXPECT_EQ(read.book.authors, QStringList {u"Anonimo"_s});
    EXPECT_FALSE(OpenLibraryReader::isAuthorKey(u"/authors/OL12A/"));
    // A line break after the key is no part of a key.
    EXPECT_FALSE(OpenLibraryReader::isAuthorKey(u"/authors/OL12A\n"));
    EXPECT_FALSE(OpenLibraryReader::isAuthorKey(u"/books/OL12M"));
}

TEST(OpenLibraryReader, AuthorRecord)
{
    EXPECT_EQ(OpenLibraryReader::readAuthorName(answer("open_library_edition/author.json")),
        u"Umberto Eco"_s);
    EXPECT_EQ(OpenLibraryReader::readAuthorName(R"({"name": 3})"), std::nullopt);
    EXPECT_EQ(OpenLibraryReader::readAuthorName("[1]"), std::nullopt);
    EXPECT_EQ(OpenLibraryReader::readEdition("{}").kind, Kind::NoBook);
    EXPECT_EQ(OpenLibraryReader::readEdition("{").kind, Kind::Unreadable);
}

// A language code is two or three letters and nothing after them, not even a
// line break.
TEST(SourceReaders, LanguageCodesAreLettersAlone)
{
    const struct
    {
        QByteArray google;
        QByteArray openLibrary;
        const char16_t* code;
    } cases[] = {
        {R"("it")", R"([{"key": "/languages/ita"}])", u"it"},
        {R"("el\n")", R"([{"key": "/languages/ita\n"}])", u""},
        {R"("i t")", R"([{"key": "/languages/it a"}])", u""},
        {R"(3)", R"("/languages/ita")", u""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.google.toStdString());
        const SourceAnswer google = GoogleBooksReader::readVolumes(
            QByteArray(
                R"({"items": [{"volumeInfo": {"title": "T", "language": )" + c.google + "}}]}"),
            u"9788871921426");
        ASSERT_EQ(google.kind, Kind::Book);
        EXPECT_EQ(google.book.language, QString::fromUtf16(c.code));
        const SourceAnswer openLibrary = OpenLibraryReader::readEdition(
            QByteArray(R"({"title": "T", "languages": )" + c.openLibrary + "}"));
        ASSERT_EQ(openLibrary.kind, Kind::Book);
        const QString expected = c.code[0] ? u"ita"_s : QString();
        EXPECT_EQ(openLibrary.book.language, expected);
    }
}

TEST(GoogleBooksReader, TwoAuthorsAndSubtitle)
{
    const SourceAnswer read = GoogleBooksReader::readVolumes(
        answer("google_books/two-authors-subtitle.json"), u"9788871921426");
    ASSERT_EQ(read.kind, Kind::Book);
    EXPECT_EQ(read.book,
        book("Google Books", u"Il linguaggio C",
            u"Principi di programmazione e manuale di riferimento del linguaggio ANSI C",
            {u"Brian W. Kernighan"_s, u"Dennis M. Ritchie"_s}, u"Pearson Italia",
            QDate(2004, 6, 15), 320, u"it", u"", u"Computers"));
}

TEST(GoogleBooksReader, AccentsAndGreekKeptAsGiven)
{
    const SourceAnswer read = GoogleBooksReader::readVolumes(
        answer("google_books/accents-greek.json"), u"9788890000010");
    ASSERT_EQ(read.kind, Kind::Book);
    EXPECT_EQ(read.book,
        book("Google Books", u"Η Οδύσσεια", u"", {u"Όμηρος"_s}, u"Éditions Çà et Là",
            QDate(2005, 3, 1), 412, u"el", u"", u"Poesia épica"));
}

struct VolumesCase
{
    const char* name;
    QByteArray body;
    Kind kind;
    const char16_t* title = u"";
};

void PrintTo(const VolumesCase& c, std::ostream* out)
{
    *out << c.name;
}

class GoogleVolumes : public testing::TestWithParam<VolumesCase>
{
};

TEST_P(GoogleVolumes, ReadAs)
{
    const SourceAnswer read = GoogleBooksReader::readVolumes(GetParam().body, u"9788871921426");
    EXPECT_EQ(read.kind, GetParam().kind);
    EXPECT_EQ(read.book.title, QString::fromUtf16(GetParam().title));
}

INSTANTIATE_TEST_SUITE_P(Bodies, GoogleVolumes,
    testing::Values(VolumesCase {"noItems", answer("google_books/empty.json"), Kind::NoBook},
        VolumesCase {"onlyAnotherIsbn", answer("google_books/other-isbn.json"), Kind::NoBook},
        VolumesCase {"theIsbnAfterAnother",
            R"({"items": [{"volumeInfo": {"title": "Altro", "industryIdentifiers":
                [{"type": "ISBN_13", "identifier": "9788845292613"}]}},
              {"volumeInfo": {"title": "Questo", "industryIdentifiers":
                [{"type": "ISBN_10", "identifier": "88-7192-142-9"}]}}]})",
            Kind::Book, u"Questo"},
        VolumesCase {"noIdentifiersAtAll",
            R"({"items": [{"volumeInfo": {"title": "Senza codici"}}]})", Kind::Book,
            u"Senza codici"},
        VolumesCase {"otherIdentifiersOnly",
            R"({"items": [{"volumeInfo": {"title": "Altro", "industryIdentifiers":
                [{"type": "OTHER", "identifier": "UOM:39015"}]}}]})",
            Kind::Book, u"Altro"},
        VolumesCase {"withoutTitle",
            R"({"items": [{"volumeInfo": {"industryIdentifiers":
                [{"type": "ISBN_13", "identifier": "9788871921426"}]}}]})",
            Kind::NoBook},
        VolumesCase {"itemsNotAnArray", R"({"items": {}})", Kind::Unreadable},
        VolumesCase {"itemsOfWrongKinds", R"({"items": [1, "x", null]})", Kind::NoBook},
        VolumesCase {"notJson", "Service Unavailable", Kind::Unreadable},
        VolumesCase {"array", "[]", Kind::Unreadable}));

} // namespace
