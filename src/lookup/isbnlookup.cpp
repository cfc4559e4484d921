#include "lookup/isbnlookup.h"

#include "data/isbn.h"
#include "lookup/googlebooksreader.h"
#include "lookup/openlibraryreader.h"

#include <QHostAddress>
#include <QNetworkAccessManager>
#include <QNetworkProxyFactory>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QTimer>
#include <QUrlQuery>

#include <functional>
#include <vector>

using namespace Qt::Literals::StringLiterals;

namespace {

// The system's proxy for every address but the loopback, which no proxy can
// reach.
class ProxyExceptLoopback : public QNetworkProxyFactory
{
public:
    QList<QNetworkProxy> queryProxy(const QNetworkProxyQuery& query) override
    {
        const QString host = query.peerHostName();
        if (host.compare(u"localhost"_s, Qt::CaseInsensitive) == 0
            || QHostAddress(host).isLoopback())
            return {QNetworkProxy(QNetworkProxy::NoProxy)};
        return systemProxyForQuery(query);
    }
};

// The address of a request: the base address of a source, its path extended.
QUrl endpoint(const QUrl& base, const QString& path, const QUrlQuery& query = QUrlQuery())
{
    QUrl url = base;
    QString basePath = base.path();
    while (basePath.endsWith(u'/'))
        basePath.chop(1);
    url.setPath(basePath + path);
    url.setQuery(query);
    url.setFragment(QString());
    return url;
}

// What a request came to.
struct Response
{
    enum class Kind { Answered, Failed };
    Kind kind = Kind::Failed;
    int status = 0;
    QByteArray body;

    bool isOk() const { return kind == Kind::Answered && status == 200; }
};

// Whether a reply's error is only its HTTP status, with a whole reply.
bool isStatusOnly(QNetworkReply::NetworkError error)
{
    return error == QNetworkReply::NoError
        || (error >= QNetworkReply::ContentAccessDenied
            && error <= QNetworkReply::UnknownContentError)
        || (error >= QNetworkReply::InternalServerError
            && error <= QNetworkReply::UnknownServerError);
}

// One GET whose body is read as it comes and refused beyond a size. Reports
// once, unless dropped.
class BoundedGet : public QObject
{
public:
    using Done = std::function<void(const Response&)>;

    BoundedGet(
        QNetworkAccessManager& network, const QUrl& url, qint64 largest, Done done, QObject* parent)
        : QObject(parent)
        , m_largest(largest)
        , m_done(std::move(done))
    {
        QNetworkRequest request(url);
        // Only the address goes out: no cookies, no stored credentials, and a
        // language and agent that say nothing of the user.
        request.setHeader(QNetworkRequest::UserAgentHeader, u"Tomario/1.0"_s);
        request.setRawHeader("Accept", "application/json");
        request.setRawHeader("Accept-Language", "*");
        request.setAttribute(QNetworkRequest::CookieLoadControlAttribute, QNetworkRequest::Manual);
        request.setAttribute(QNetworkRequest::CookieSaveControlAttribute, QNetworkRequest::Manual);
        request.setAttribute(
            QNetworkRequest::AuthenticationReuseAttribute, QNetworkRequest::Manual);
        request.setAttribute(
            QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::SameOriginRedirectPolicy);
        request.setMaximumRedirectsAllowed(3);
        m_reply = network.get(request);
        connect(m_reply, &QNetworkReply::metaDataChanged, this, [this] { checkLength(); });
        connect(m_reply, &QNetworkReply::readyRead, this, [this] { read(); });
        connect(m_reply, &QNetworkReply::finished, this, [this] { finish(); });
    }

    ~BoundedGet() override { drop(); }

    // Stops the request; nothing is reported.
    void drop()
    {
        m_done = nullptr;
        if (!m_reply)
            return;
        m_reply->disconnect(this);
        m_reply->abort();
        m_reply->deleteLater();
        m_reply = nullptr;
    }

private:
    void checkLength()
    {
        const QVariant length = m_reply->header(QNetworkRequest::ContentLengthHeader);
        if (length.isValid() && length.toLongLong() > m_largest)
            report({});
    }

    void read()
    {
        m_body += m_reply->read(m_largest + 1 - m_body.size());
        if (m_body.size() > m_largest)
            report({});
    }

    void finish()
    {
        read();
        if (!m_reply)
            return;
        if (!isStatusOnly(m_reply->error())) {
            report({});
            return;
        }
        const int status = m_reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        report({Response::Kind::Answered, status, std::move(m_body)});
    }

    void report(const Response& response)
    {
        Done done = std::move(m_done);
        drop();
        if (done)
            done(response);
    }

    qint64 m_largest;
    Done m_done;
    QPointer<QNetworkReply> m_reply;
    QByteArray m_body;
};

} // namespace

// The search of one source for one ISBN, within the source's time limit.
class SourceSearch : public QObject
{
public:
    enum class End { Book, NoBook, Failed };
    using Done = std::function<void(End, const FoundBook&)>;

    SourceSearch(
        QNetworkAccessManager& network, const LookupSettings& settings, QUrl base, QString isbn13)
        : m_network(network)
        , m_settings(settings)
        , m_base(std::move(base))
        , m_isbn(std::move(isbn13))
    {
        m_deadline.setSingleShot(true);
        connect(&m_deadline, &QTimer::timeout, this, [this] { end(End::Failed); });
    }

    void start(Done done)
    {
        m_done = std::move(done);
        m_deadline.start(m_settings.timeoutMs);
        if (!LookupSettings::isUsable(m_base)) {
            end(End::Failed);
            return;
        }
        begin();
    }

    // Drops the requests under way; nothing is reported.
    void stop()
    {
        m_done = nullptr;
        end(End::Failed);
    }

protected:
    virtual void begin() = 0;

    const QUrl& base() const { return m_base; }
    const QString& isbn() const { return m_isbn; }

    void get(const QUrl& url, std::function<void(const Response&)> then)
    {
        m_gets.push_back(
            new BoundedGet(m_network, url, m_settings.largestBody, std::move(then), this));
    }

    void end(End how, const FoundBook& book = FoundBook())
    {
        m_deadline.stop();
        for (BoundedGet* get : m_gets) {
            get->drop();
            get->deleteLater();
        }
        m_gets.clear();
        if (Done done = std::move(m_done))
            done(how, book);
    }

    void endWith(const SourceAnswer& answer)
    {
        end(answer.kind == SourceAnswer::Kind::Book         ? End::Book
                : answer.kind == SourceAnswer::Kind::NoBook ? End::NoBook
                                                            : End::Failed,
            answer.book);
    }

private:
    QNetworkAccessManager& m_network;
    const LookupSettings& m_settings;
    QUrl m_base;
    QString m_isbn;
    QTimer m_deadline;
    std::vector<BoundedGet*> m_gets;
    Done m_done;
};

namespace {

// Open Library: the books API; when it has nothing, the edition record of
// the ISBN, whose authors are asked for by their keys.
class OpenLibrarySearch : public SourceSearch
{
public:
    using SourceSearch::SourceSearch;

private:
    void begin() override
    {
        QUrlQuery query;
        query.addQueryItem(u"bibkeys"_s, u"ISBN:"_s + isbn());
        query.addQueryItem(u"format"_s, u"json"_s);
        query.addQueryItem(u"jscmd"_s, u"data"_s);
        get(endpoint(base(), u"/api/books"_s, query), [this](const Response& response) {
            if (!response.isOk()) {
                end(End::Failed);
                return;
            }
            const SourceAnswer answer = OpenLibraryReader::readBooks(response.body, isbn());
            if (answer.kind == SourceAnswer::Kind::NoBook)
                askEdition();
            else
                endWith(answer);
        });
    }

    void askEdition()
    {
        get(endpoint(base(), u"/isbn/"_s + isbn() + u".json"_s), [this](const Response& response) {
            if (response.kind == Response::Kind::Answered && response.status == 404) {
                end(End::NoBook);
                return;
            }
            if (!response.isOk()) {
                end(End::Failed);
                return;
            }
            m_edition = OpenLibraryReader::readEdition(response.body);
            if (m_edition.kind != SourceAnswer::Kind::Book || m_edition.authorKeys.isEmpty())
                endWith(m_edition);
            else
                askAuthors();
        });
    }

    // The authors' names in the order of the record; an author whose record
    // does not answer is left out.
    void askAuthors()
    {
        m_names.assign(std::size_t(m_edition.authorKeys.size()), QString());
        m_pending = m_edition.authorKeys.size();
        for (qsizetype i = 0; i < m_edition.authorKeys.size(); ++i) {
            get(endpoint(base(), m_edition.authorKeys[i] + u".json"_s),
                [this, i](const Response& response) {
                    if (response.isOk())
                        m_names[std::size_t(i)]
                            = OpenLibraryReader::readAuthorName(response.body).value_or(QString());
                    if (--m_pending == 0)
                        endWithAuthors();
                });
        }
    }

    void endWithAuthors()
    {
        for (const QString& name : m_names) {
            if (!name.isEmpty())
                m_edition.book.authors << name;
        }
        endWith(m_edition);
    }

    SourceAnswer m_edition;
    std::vector<QString> m_names;
    qsizetype m_pending = 0;
};

class GoogleBooksSearch : public SourceSearch
{
public:
    using SourceSearch::SourceSearch;

private:
    void begin() override
    {
        QUrlQuery query;
        query.addQueryItem(u"q"_s, u"isbn:"_s + isbn());
        get(endpoint(base(), u"/books/v1/volumes"_s, query), [this](const Response& response) {
            if (!response.isOk()) {
                end(End::Failed);
                return;
            }
            endWith(GoogleBooksReader::readVolumes(response.body, isbn()));
        });
    }
};

// The sources in the order they are asked.
constexpr std::size_t sourceCount = 2;

std::unique_ptr<SourceSearch> makeSearch(std::size_t index, QNetworkAccessManager& network,
    const LookupSettings& settings, const QString& isbn13)
{
    if (index == 0)
        return std::make_unique<OpenLibrarySearch>(
            network, settings, settings.openLibraryUrl, isbn13);
    return std::make_unique<GoogleBooksSearch>(network, settings, settings.googleBooksUrl, isbn13);
}

} // namespace

// --- LookupJob

LookupJob::LookupJob(IsbnLookup& lookup, QString isbn13)
    : QObject(&lookup)
    , m_lookup(lookup)
    , m_isbn(std::move(isbn13))
{ }

LookupJob::~LookupJob() = default;

// The search may be the caller, deep in its own report: it is stopped here
// and deleted with the job.
void LookupJob::cancel()
{
    if (m_ended)
        return;
    m_ended = true;
    if (m_search)
        m_search->stop();
    disconnect(this, &LookupJob::finished, nullptr, nullptr);
    deleteLater();
}

void LookupJob::startNext()
{
    if (m_ended)
        return;
    if (m_next >= sourceCount) {
        finish({m_onlyNoBook ? LookupResult::Outcome::NotFound : LookupResult::Outcome::Unreachable,
            {}});
        return;
    }
    m_search = makeSearch(m_next++, *m_lookup.m_network, m_lookup.m_settings, m_isbn);
    m_search->start([this](SourceSearch::End end, const FoundBook& book) {
        if (end == SourceSearch::End::Book) {
            finish({LookupResult::Outcome::Found, book});
            return;
        }
        m_onlyNoBook = m_onlyNoBook && end == SourceSearch::End::NoBook;
        // The search that ended is dropped once it has returned.
        QMetaObject::invokeMethod(this, &LookupJob::startNext, Qt::QueuedConnection);
    });
}

void LookupJob::finish(const LookupResult& result)
{
    if (m_ended)
        return;
    m_ended = true;
    if (result.outcome != LookupResult::Outcome::Unreachable)
        m_lookup.remember(m_isbn, result);
    emit finished(result);
    deleteLater();
}

// --- IsbnLookup

IsbnLookup::IsbnLookup(LookupSettings settings, QObject* parent)
    : QObject(parent)
    , m_settings(std::move(settings))
    , m_network(std::make_unique<QNetworkAccessManager>())
{
    m_network->setProxyFactory(new ProxyExceptLoopback);
}

// The jobs go first: their requests belong to the network manager.
IsbnLookup::~IsbnLookup()
{
    qDeleteAll(findChildren<LookupJob*>(Qt::FindDirectChildrenOnly));
}

LookupJob* IsbnLookup::lookUp(QStringView isbn)
{
    const std::optional<QString> isbn13 = Isbn::toIsbn13(isbn);
    if (!m_settings.enabled || !isbn13)
        return nullptr;
    auto* job = new LookupJob(*this, *isbn13);
    const auto known = m_answers.constFind(*isbn13);
    if (known != m_answers.constEnd()) {
        QMetaObject::invokeMethod(
            job, [job, result = *known] { job->finish(result); }, Qt::QueuedConnection);
    } else {
        QMetaObject::invokeMethod(job, &LookupJob::startNext, Qt::QueuedConnection);
    }
    return job;
}

void IsbnLookup::remember(const QString& isbn13, const LookupResult& result)
{
    m_answers.insert(isbn13, result);
}
