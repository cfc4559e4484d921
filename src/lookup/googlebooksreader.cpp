#include "lookup/googlebooksreader.h"

#include "data/isbn.h"
#include "lookup/answertext.h"
#include "lookup/jsonanswer.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QRegularExpression>

using namespace Qt::Literals::StringLiterals;

namespace {

enum class Carries { Isbn, OtherIsbns, NoIsbns };

// Whether a volume lists the ISBN among its identifiers, in either form.
Carries carries(const QJsonObject& volumeInfo, QStringView isbn13)
{
    const QJsonArray identifiers = volumeInfo[u"industryIdentifiers"_s].toArray();
    bool any = false;
    for (const auto& identifier : identifiers) {
        const QString type = identifier[u"type"_s].toString();
        if (type != u"ISBN_13"_s && type != u"ISBN_10"_s)
            continue;
        any = true;
        const QString code = identifier[u"identifier"_s].toString().left(20);
        if (Isbn::toIsbn13(code) == isbn13)
            return Carries::Isbn;
    }
    return any ? Carries::OtherIsbns : Carries::NoIsbns;
}

QString languageCode(const QJsonValue& language)
{
    static const QRegularExpression code(u"^[a-z]{2,3}\\z"_s);
    const QString text = language.toString().left(8).toLower();
    return code.match(text).hasMatch() ? text : QString();
}

FoundBook bookOf(const QJsonObject& info)
{
    FoundBook book;
    book.source = GoogleBooksReader::sourceName();
    book.title = AnswerText::plainValue(info[u"title"_s]);
    book.subtitle = AnswerText::plainValue(info[u"subtitle"_s]);
    book.authors = JsonAnswer::texts(info[u"authors"_s], AnswerText::mostAuthors);
    book.publisher = AnswerText::plainValue(info[u"publisher"_s]);
    book.published = AnswerText::publicationDate(AnswerText::plainValue(info[u"publishedDate"_s]));
    book.pages = AnswerText::pageCount(info[u"pageCount"_s]);
    book.language = languageCode(info[u"language"_s]);
    book.subject = JsonAnswer::firstText(info[u"categories"_s]);
    return book;
}

} // namespace

namespace GoogleBooksReader {

QString sourceName()
{
    return u"Google Books"_s;
}

SourceAnswer readVolumes(QByteArrayView body, QStringView isbn13)
{
    const std::optional<QJsonObject> root = JsonAnswer::object(body);
    const QJsonValue items = root ? root->value(u"items"_s) : QJsonValue();
    if (!root || (!items.isUndefined() && !items.isArray()))
        return {SourceAnswer::Kind::Unreadable, {}, {}};
    // The first volume that is this book, else the first that lists no ISBNs
    // at all; one that lists other ISBNs is another book.
    constexpr qsizetype mostVolumes = 40;
    const QJsonArray volumes = items.toArray();
    std::optional<QJsonObject> chosen;
    for (qsizetype i = 0; i < std::min(volumes.size(), mostVolumes); ++i) {
        const QJsonObject info = volumes.at(i)[u"volumeInfo"_s].toObject();
        const Carries carried = carries(info, isbn13);
        if (carried == Carries::Isbn) {
            chosen = info;
            break;
        }
        if (carried == Carries::NoIsbns && !chosen)
            chosen = info;
    }
    if (!chosen)
        return {SourceAnswer::Kind::NoBook, {}, {}};
    SourceAnswer answer {SourceAnswer::Kind::Book, bookOf(*chosen), {}};
    if (answer.book.title.isEmpty())
        return {SourceAnswer::Kind::NoBook, {}, {}};
    return answer;
}

} // namespace GoogleBooksReader
