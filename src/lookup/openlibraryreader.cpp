#include "lookup/openlibraryreader.h"

#include "lookup/answertext.h"
#include "lookup/jsonanswer.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QRegularExpression>

using namespace Qt::Literals::StringLiterals;

namespace {

// The code of a language record's key: "/languages/ita" gives "ita".
QString languageCode(const QJsonValue& languages)
{
    static const QRegularExpression key(u"^/languages/([a-z]{2,3})\\z"_s);
    const QJsonValue first = languages.toArray().at(0);
    const QRegularExpressionMatch match
        = key.match(first.isObject() ? first[u"key"_s].toString() : first.toString());
    return match.hasMatch() ? match.captured(1) : QString();
}

// What both forms of a book say alike; the title first, without which there
// is no book.
SourceAnswer readBook(const QJsonObject& record)
{
    SourceAnswer answer;
    FoundBook& book = answer.book;
    book.title = AnswerText::plainValue(record[u"title"_s]);
    if (book.title.isEmpty()) {
        answer.kind = SourceAnswer::Kind::NoBook;
        return answer;
    }
    book.source = OpenLibraryReader::sourceName();
    answer.kind = SourceAnswer::Kind::Book;
    book.subtitle = AnswerText::plainValue(record[u"subtitle"_s]);
    book.publisher = JsonAnswer::firstText(record[u"publishers"_s], u"name"_s);
    book.published = AnswerText::publicationDate(AnswerText::plainValue(record[u"publish_date"_s]));
    book.pages = AnswerText::pageCount(record[u"number_of_pages"_s]);
    if (book.pages == 0)
        book.pages = AnswerText::pageCount(record[u"pagination"_s]);
    book.language = languageCode(record[u"languages"_s]);
    book.series = record[u"series"_s].isString() ? AnswerText::plainValue(record[u"series"_s])
                                                 : JsonAnswer::firstText(record[u"series"_s]);
    book.subject = JsonAnswer::firstText(record[u"subjects"_s], u"name"_s);
    return answer;
}

SourceAnswer unreadable()
{
    return SourceAnswer {SourceAnswer::Kind::Unreadable, {}, {}};
}

} // namespace

namespace OpenLibraryReader {

QString sourceName()
{
    return u"Open Library"_s;
}

SourceAnswer readBooks(QByteArrayView body, QStringView isbn13)
{
    const std::optional<QJsonObject> root = JsonAnswer::object(body);
    if (!root)
        return unreadable();
    const QJsonValue record = root->value(u"ISBN:"_s + isbn13);
    if (record.isUndefined())
        return root->isEmpty() ? SourceAnswer {SourceAnswer::Kind::NoBook, {}, {}} : unreadable();
    if (!record.isObject())
        return unreadable();
    SourceAnswer answer = readBook(record.toObject());
    if (answer.kind == SourceAnswer::Kind::Book)
        answer.book.authors
            = JsonAnswer::texts(record[u"authors"_s], AnswerText::mostAuthors, u"name"_s);
    return answer;
}

SourceAnswer readEdition(QByteArrayView body)
{
    const std::optional<QJsonObject> root = JsonAnswer::object(body);
    if (!root)
        return unreadable();
    SourceAnswer answer = readBook(*root);
    if (answer.kind != SourceAnswer::Kind::Book)
        return answer;
    const QJsonArray authors = root->value(u"authors"_s).toArray();
    for (qsizetype i = 0; i < authors.size() && answer.authorKeys.size() < AnswerText::mostAuthors;
         ++i) {
        // An author given by name needs no record of its own.
        const QJsonValue author = authors.at(i);
        if (const QString name = AnswerText::plainValue(author[u"name"_s]); !name.isEmpty()) {
            answer.book.authors << name;
            continue;
        }
        const QString key = author[u"key"_s].isString() ? author[u"key"_s].toString()
                                                        : author[u"author"_s][u"key"_s].toString();
        if (isAuthorKey(key) && !answer.authorKeys.contains(key))
            answer.authorKeys << key;
    }
    return answer;
}

bool isAuthorKey(QStringView key)
{
    static const QRegularExpression pattern(u"^/authors/OL[0-9]{1,12}A\\z"_s);
    return pattern.match(key).hasMatch();
}

std::optional<QString> readAuthorName(QByteArrayView body)
{
    const std::optional<QJsonObject> root = JsonAnswer::object(body);
    if (!root)
        return std::nullopt;
    const QString name = AnswerText::plainValue(root->value(u"name"_s));
    if (name.isEmpty())
        return std::nullopt;
    return name;
}

} // namespace OpenLibraryReader
