#pragma once

#include "lookup/foundbook.h"
#include "lookup/lookupsettings.h"

#include <QHash>
#include <QObject>
#include <QString>
#include <QStringView>

#include <memory>

class IsbnLookup;
class QNetworkAccessManager;
class SourceSearch;

// How a look-up ended: with a book; with no book, every source having
// answered that it has none; or with no answer to go by (no network, a
// refused connection, a timeout, an HTTP error, a body too long or not the
// answer expected).
struct LookupResult
{
    enum class Outcome { Found, NotFound, Unreachable };
    Outcome outcome = Outcome::Unreachable;
    FoundBook book;
};

// One look-up of an ISBN, running in the event loop: the sources are asked in
// turn until one answers with a book. It reports once and then deletes
// itself; a cancelled job reports nothing.
class LookupJob : public QObject
{
    Q_OBJECT

public:
    ~LookupJob() override;

    // The ISBN-13 looked up.
    const QString& isbn() const { return m_isbn; }
    // Drops the requests under way; nothing is reported.
    void cancel();

signals:
    void finished(const LookupResult& result);

private:
    friend class IsbnLookup;
    LookupJob(IsbnLookup& lookup, QString isbn13);

    void startNext();
    void finish(const LookupResult& result);

    IsbnLookup& m_lookup;
    QString m_isbn;
    std::size_t m_next = 0;
    // Cancelled or reported: nothing more is done or said.
    bool m_ended = false;
    // Whether every source asked so far answered that it has no such book.
    bool m_onlyNoBook = true;
    std::unique_ptr<SourceSearch> m_search;
};

// Looks books up by their ISBN in the on-line catalogues: first Open Library
// (its books API, then the edition record of the ISBN), then Google Books.
// Nothing but the ISBN is sent: no cookies, no language of the user, no
// credentials. The system's proxy is used, but never for the loopback.
// Answers, a book or none, are kept for the life of the object, so each ISBN
// is asked once; failures are not kept. The requests never block: replies are
// handled as they come, each source within its time limit.
class IsbnLookup : public QObject
{
    Q_OBJECT

public:
    explicit IsbnLookup(LookupSettings settings, QObject* parent = nullptr);
    ~IsbnLookup() override;

    const LookupSettings& settings() const { return m_settings; }
    bool isEnabled() const { return m_settings.enabled; }

    // Starts looking up a code that is a valid ISBN, in either form, as its
    // ISBN-13. Nothing starts, and nothing is sent, when the look-up is
    // switched off or the code is no valid ISBN.
    LookupJob* lookUp(QStringView isbn);

private:
    friend class LookupJob;
    void remember(const QString& isbn13, const LookupResult& result);

    LookupSettings m_settings;
    std::unique_ptr<QNetworkAccessManager> m_network;
    QHash<QString, LookupResult> m_answers;
};
