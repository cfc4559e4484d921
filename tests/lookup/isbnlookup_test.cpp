#include "localhttpserver.h"
#include "lookup/isbnlookup.h"
#include "lookup/openlibraryreader.h"
#include "onlinecatalogues.h"

#include <QSet>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>
#include <optional>

using namespace Qt::Literals::StringLiterals;

namespace {

using namespace OnlineCatalogues;
using Outcome = LookupResult::Outcome;
using Catalogues = OnlineCatalogues::Replies;

LookupSettings localSettings(const LocalHttpServer& server)
{
    LookupSettings settings;
    settings.openLibraryUrl = server.url();
    settings.googleBooksUrl = server.url();
    return settings;
}

// Looks an ISBN up and waits for the report.
std::optional<LookupResult> lookUp(IsbnLookup& lookup, QStringView isbn, int waitMs = 8000)
{
    LookupJob* job = lookup.lookUp(isbn);
    if (!job)
        return std::nullopt;
    QObject guard;
    std::optional<LookupResult> result;
    QObject::connect(job, &LookupJob::finished, &guard, [&](const LookupResult& r) { result = r; });
    if (!QTest::qWaitFor([&] { return result.has_value(); }, waitMs))
        ADD_FAILURE() << "no report within " << waitMs << " ms";
    return result;
}

QList<QByteArray> paths(const LocalHttpServer& server)
{
    QList<QByteArray> asked;
    for (const auto& request : server.requests())
        asked << request.path;
    return asked;
}

struct SourceCase
{
    const char* name;
    const char16_t* isbn;
    Catalogues catalogues;
    Outcome outcome;
    const char* source = "";
    const char16_t* title = u"";
    QStringList authors = {};
    QList<QByteArray> asked = {};
};

void PrintTo(const SourceCase& c, std::ostream* out)
{
    *out << c.name;
}

class SourcesInTurn : public testing::TestWithParam<SourceCase>
{
};

TEST_P(SourcesInTurn, UntilOneHasTheBook)
{
    const SourceCase& c = GetParam();
    LocalHttpServer server([&c](const auto& request) { return c.catalogues.answer(request); });
    IsbnLookup lookup(localSettings(server));
    const std::optional<LookupResult> result = lookUp(lookup, c.isbn);
    ASSERT_TRUE(result.has_value());
    EXPECT_EQ(result->outcome, c.outcome);
    EXPECT_EQ(result->book.source, QString::fromLatin1(c.source));
    EXPECT_EQ(result->book.title, QString::fromUtf16(c.title));
    EXPECT_EQ(result->book.authors, c.authors);
    EXPECT_EQ(paths(server), c.asked);
}

const QByteArray booksPath = "/api/books";
const QByteArray volumesPath = "/books/v1/volumes";

INSTANTIATE_TEST_SUITE_P(Answers, SourcesInTurn,
    testing::Values(
        SourceCase {"openLibraryHasIt", u"9788845292613",
            {.books = json(answer("open_library_books/full-book.json"))}, Outcome::Found,
            "Open Library", u"Il nome della rosa", {u"Umberto Eco"_s}, {booksPath}},
        SourceCase {"editionRecordAfterAnEmptyAnswer", u"9788845207051",
            {.books = json("{}"),
                .isbn = redirectTo("/books/OL7M.json"),
                .edition = json(answer("open_library_edition/year-only.json")),
                .author = json(answer("open_library_edition/author.json"))},
            Outcome::Found, "Open Library", u"Il nome della rosa", {u"Umberto Eco"_s},
            {booksPath, "/isbn/9788845207051.json", "/books/OL7M.json", "/authors/OL19430A.json"}},
        SourceCase {"authorRecordFailing", u"9788845207051",
            {.books = json("{}"),
                .isbn = json(answer("open_library_edition/year-only.json")),
                .author = status(500)},
            Outcome::Found, "Open Library", u"Il nome della rosa", {},
            {booksPath, "/isbn/9788845207051.json", "/authors/OL19430A.json"}},
        SourceCase {"redirectToAnotherOriginNotFollowed", u"9788845207051",
            {.books = json("{}"),
                .isbn = redirectTo("http://localhost:1/books/OL7M.json"),
                .volumes = json(answer("google_books/empty.json"))},
            Outcome::Unreachable, "", u"", {},
            {booksPath, "/isbn/9788845207051.json", volumesPath}},
        SourceCase {"googleAfterOpenLibraryHasNone", u"9788871921426",
            {.books = json("{}"),
                .volumes = json(answer("google_books/two-authors-subtitle.json"))},
            Outcome::Found, "Google Books", u"Il linguaggio C",
            {u"Brian W. Kernighan"_s, u"Dennis M. Ritchie"_s},
            {booksPath, "/isbn/9788871921426.json", volumesPath}},
        SourceCase {"noneHasIt", u"9788806212346",
            {.books = json("{}"), .volumes = json(answer("google_books/empty.json"))},
            Outcome::NotFound, "", u"", {}, {booksPath, "/isbn/9788806212346.json", volumesPath}},
        SourceCase {"openLibraryServerError", u"9788871921426",
            {.books = status(500),
                .volumes = json(answer("google_books/two-authors-subtitle.json"))},
            Outcome::Found, "Google Books", u"Il linguaggio C",
            {u"Brian W. Kernighan"_s, u"Dennis M. Ritchie"_s}, {booksPath, volumesPath}},
        SourceCase {"openLibraryNotJson", u"9788871921426",
            {.books = json("<html>Bad gateway</html>"),
                .volumes = json(answer("google_books/two-authors-subtitle.json"))},
            Outcome::Found, "Google Books", u"Il linguaggio C",
            {u"Brian W. Kernighan"_s, u"Dennis M. Ritchie"_s}, {booksPath, volumesPath}},
        SourceCase {"notFoundAsHttpStatus", u"9791220000109",
            {.books = status(404), .volumes = status(404)}, Outcome::Unreachable, "", u"", {},
            {booksPath, volumesPath}},
        SourceCase {"oneFailsTheOtherHasNone", u"9791220000109",
            {.books = status(500), .volumes = json(answer("google_books/empty.json"))},
            Outcome::Unreachable, "", u"", {}, {booksPath, volumesPath}},
        SourceCase {"bodiesCutInTheMiddle", u"9788845292613",
            {.books = json(answer("open_library_books/full-book.json"), Delivery::CutInTheMiddle),
                .volumes
                = json(answer("google_books/two-authors-subtitle.json"), Delivery::CutInTheMiddle)},
            Outcome::Unreachable, "", u"", {}, {booksPath, volumesPath}},
        SourceCase {"twoMegabytesWithAndWithoutLength", u"9788845292613",
            {.books = json(twoMegabytes()),
                .volumes = json(twoMegabytes(), Delivery::WithoutLength)},
            Outcome::Unreachable, "", u"", {}, {booksPath, volumesPath}},
        SourceCase {"wholeAnswerWithoutLength", u"9788845292613",
            {.books = json(answer("open_library_books/full-book.json"), Delivery::WithoutLength)},
            Outcome::Found, "Open Library", u"Il nome della rosa", {u"Umberto Eco"_s},
            {booksPath}}));

// Exactly the ISBN goes out, in the form of each request; the same whichever
// form of the ISBN the code has.
TEST(IsbnLookup, RequestsCarryTheIsbnAndNothingElse)
{
    Catalogues catalogues {.books = json("{}"), .volumes = json(answer("google_books/empty.json"))};
    catalogues.books->headers.append(
        std::pair {QByteArray("Set-Cookie"), QByteArray("visitor=1; Path=/")});
    LocalHttpServer server([&](const auto& request) { return catalogues.answer(request); });
    const QList<QByteArray> targets
        = {"/api/books?bibkeys=ISBN:9788845292613&format=json&jscmd=data",
            "/isbn/9788845292613.json", "/books/v1/volumes?q=isbn:9788845292613"};
    const QSet<QByteArray> allowed
        = {"host", "user-agent", "accept", "accept-language", "accept-encoding", "connection"};
    for (const char16_t* code : {u"9788845292613", u"88-452-9261-4", u"978 88 452 9261 3"}) {
        SCOPED_TRACE(QString::fromUtf16(code).toStdString());
        server.clearRequests();
        // Each lookup has its own memory of answers, so every one asks.
        IsbnLookup lookup(localSettings(server));
        ASSERT_TRUE(lookUp(lookup, code).has_value());
        QList<QByteArray> asked;
        for (const auto& request : server.requests()) {
            asked << request.target;
            EXPECT_EQ(request.method, "GET");
            for (const QByteArray& name : request.headerNames())
                EXPECT_TRUE(allowed.contains(name)) << name.toStdString();
            EXPECT_EQ(request.header("user-agent"), "Tomario/1.0");
            EXPECT_EQ(request.header("accept-language"), "*");
        }
        EXPECT_EQ(asked, targets);
    }
}

TEST(IsbnLookup, BaseAddressesWithAPath)
{
    Catalogues catalogues {.books = json("{}"), .volumes = json(answer("google_books/empty.json"))};
    LocalHttpServer server([&](const auto& request) { return catalogues.answer(request); });
    LookupSettings settings = localSettings(server);
    settings.openLibraryUrl.setPath(u"/mirror/ol/"_s);
    settings.googleBooksUrl.setPath(u"/google"_s);
    IsbnLookup lookup(settings);
    ASSERT_TRUE(lookUp(lookup, u"9788845292613").has_value());
    EXPECT_EQ(paths(server),
        (QList<QByteArray> {"/mirror/ol/api/books", "/mirror/ol/isbn/9788845292613.json",
            "/google/books/v1/volumes"}));
}

// A book, or none, is asked once a session; a failure is asked again.
TEST(IsbnLookup, AnswersAreKept)
{
    Catalogues catalogues {.books = json(answer("open_library_books/full-book.json")),
        .volumes = json(answer("google_books/empty.json"))};
    LocalHttpServer server([&](const auto& request) { return catalogues.answer(request); });
    IsbnLookup lookup(localSettings(server));

    ASSERT_EQ(lookUp(lookup, u"9788845292613")->outcome, Outcome::Found);
    const std::optional<LookupResult> again = lookUp(lookup, u"8845292614");
    ASSERT_TRUE(again.has_value());
    EXPECT_EQ(again->outcome, Outcome::Found);
    EXPECT_EQ(again->book.title, u"Il nome della rosa"_s);
    EXPECT_EQ(server.requests().size(), 1);

    catalogues.books = json("{}");
    ASSERT_EQ(lookUp(lookup, u"9788806212346")->outcome, Outcome::NotFound);
    const qsizetype afterNone = server.requests().size();
    ASSERT_EQ(lookUp(lookup, u"9788806212346")->outcome, Outcome::NotFound);
    EXPECT_EQ(server.requests().size(), afterNone);

    catalogues.books = status(500);
    ASSERT_EQ(lookUp(lookup, u"9788804600008")->outcome, Outcome::Unreachable);
    const qsizetype afterFailure = server.requests().size();
    catalogues.books = json(answer("open_library_books/month-and-year.json"));
    EXPECT_EQ(lookUp(lookup, u"9788804600008")->outcome, Outcome::Found);
    EXPECT_EQ(server.requests().size(), afterFailure + 1);
}

TEST(IsbnLookup, SwitchedOffOrNoIsbnSendsNothing)
{
    LocalHttpServer server([](const auto&) { return json("{}"); });
    LookupSettings off = localSettings(server);
    off.enabled = false;
    IsbnLookup switchedOff(off);
    EXPECT_EQ(switchedOff.lookUp(u"9788845292613"), nullptr);

    IsbnLookup on(localSettings(server));
    EXPECT_EQ(on.lookUp(u"9788845292614"), nullptr); // wrong check digit
    EXPECT_EQ(on.lookUp(u"A001"), nullptr);
    QTest::qWait(50);
    EXPECT_TRUE(server.requests().isEmpty());
}

// A source that never answers is left after its time; one whose address is
// no HTTP address, or refuses the connection, at once.
TEST(IsbnLookup, SourcesThatDoNotAnswer)
{
    Catalogues catalogues {.books = json("", Delivery::Never),
        .volumes = json(answer("google_books/two-authors-subtitle.json"))};
    LocalHttpServer server([&](const auto& request) { return catalogues.answer(request); });
    LookupSettings settings = localSettings(server);
    settings.timeoutMs = 300;
    IsbnLookup lookup(settings);
    std::optional<LookupResult> result = lookUp(lookup, u"9788871921426");
    ASSERT_TRUE(result.has_value());
    EXPECT_EQ(result->book.source, u"Google Books"_s);

    LookupSettings unusable = localSettings(server);
    unusable.openLibraryUrl = QUrl(u"ftp://127.0.0.1/"_s);
    server.clearRequests();
    IsbnLookup skipping(unusable);
    result = lookUp(skipping, u"9788871921426");
    ASSERT_TRUE(result.has_value());
    EXPECT_EQ(result->book.source, u"Google Books"_s);
    EXPECT_EQ(paths(server), QList<QByteArray> {volumesPath});

    LookupSettings refused;
    refused.openLibraryUrl = QUrl(u"http://127.0.0.1:%1"_s.arg(LocalHttpServer::closedPort()));
    refused.googleBooksUrl = refused.openLibraryUrl;
    IsbnLookup nowhere(refused);
    result = lookUp(nowhere, u"9788871921426");
    ASSERT_TRUE(result.has_value());
    EXPECT_EQ(result->outcome, Outcome::Unreachable);
}

TEST(IsbnLookup, CancelledJobSaysNothing)
{
    Catalogues catalogues {
        .books = json(answer("open_library_books/full-book.json"), Delivery::Held)};
    LocalHttpServer server([&](const auto& request) { return catalogues.answer(request); });
    IsbnLookup lookup(localSettings(server));
    QPointer<LookupJob> job = lookup.lookUp(u"9788845292613");
    ASSERT_TRUE(job);
    bool reported = false;
    QObject::connect(job, &LookupJob::finished, [&] { reported = true; });
    ASSERT_TRUE(QTest::qWaitFor([&] { return !server.requests().isEmpty(); }));
    job->cancel();
    server.releaseHeld();
    QTest::qWait(100);
    EXPECT_FALSE(reported);
    EXPECT_TRUE(job.isNull());
    // What the cancelled job did not hear is not kept either.
    catalogues.books->delivery = Delivery::Whole;
    EXPECT_EQ(lookUp(lookup, u"9788845292613")->outcome, Outcome::Found);
    EXPECT_EQ(server.requests().size(), 2);
}

TEST(IsbnLookup, EndsWithJobsUnderWay)
{
    LocalHttpServer server([](const auto&) { return json("", Delivery::Never); });
    auto lookup = std::make_unique<IsbnLookup>(localSettings(server));
    QPointer<LookupJob> job = lookup->lookUp(u"9788845292613");
    ASSERT_TRUE(QTest::qWaitFor([&] { return !server.requests().isEmpty(); }));
    lookup.reset();
    EXPECT_TRUE(job.isNull());
}

// The system's proxy, from the environment here, carries the requests to
// other hosts.
TEST(IsbnLookup, ThroughTheSystemProxy)
{
    Catalogues catalogues {.books = json(answer("open_library_books/full-book.json"))};
    LocalHttpServer proxy([&](const auto& request) { return catalogues.answer(request); });
    const QByteArray saved = qgetenv("http_proxy");
    qputenv("http_proxy", proxy.url().toString().toLatin1());
    qunsetenv("no_proxy");
    LookupSettings settings;
    settings.openLibraryUrl = QUrl(u"http://catalogo.invalid"_s);
    settings.googleBooksUrl = settings.openLibraryUrl;
    IsbnLookup lookup(settings);
    const std::optional<LookupResult> result = lookUp(lookup, u"9788845292613");
    if (saved.isEmpty())
        qunsetenv("http_proxy");
    else
        qputenv("http_proxy", saved);
    ASSERT_TRUE(result.has_value());
    EXPECT_EQ(result->outcome, Outcome::Found);
    ASSERT_EQ(proxy.requests().size(), 1);
    EXPECT_EQ(proxy.requests().front().target,
        "http://catalogo.invalid/api/books?bibkeys=ISBN:9788845292613&format=json&jscmd=data");
}

} // namespace
