#pragma once

// What every reader of an on-line catalogue's answer must give, whatever the
// bytes: a book only with a title, and texts that are plain, short and whole
// characters. A check that fails aborts, which the fuzzer reports.
#include "lookup/answertext.h"
#include "lookup/bookfields.h"
#include "lookup/foundbook.h"
#include "lookup/openlibraryreader.h"

#include <QByteArrayView>
#include <QRegularExpression>

#include <cstdlib>

namespace FoundBookChecks {

inline void require(bool holds)
{
    if (!holds)
        std::abort();
}

inline void checkText(const QString& text)
{
    require(text.size() <= AnswerText::longestText);
    require(text.trimmed() == text);
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        require(c.unicode() >= 0x20 && (c.unicode() < 0x7F || c.unicode() > 0x9F));
        require(c.unicode() != 0x2028 && c.unicode() != 0x2029);
        if (c.isHighSurrogate())
            require(i + 1 < text.size() && text[++i].isLowSurrogate());
        else
            require(!c.isLowSurrogate());
    }
}

inline void check(const SourceAnswer& answer)
{
    const FoundBook& book = answer.book;
    if (answer.kind != SourceAnswer::Kind::Book) {
        require(book.title.isEmpty() && book.authors.isEmpty() && answer.authorKeys.isEmpty());
        return;
    }
    require(!book.title.isEmpty());
    for (const QString& text :
        {book.title, book.subtitle, book.publisher, book.series, book.subject, book.language})
        checkText(text);
    require(book.authors.size() <= AnswerText::mostAuthors);
    for (const QString& author : book.authors) {
        require(!author.isEmpty());
        checkText(author);
    }
    require(answer.authorKeys.size() <= AnswerText::mostAuthors);
    for (const QString& key : answer.authorKeys)
        require(OpenLibraryReader::isAuthorKey(key));
    require(book.pages >= 0 && book.pages <= 100000);
    require(!book.published.isValid()
        || (book.published.year() >= 1000 && book.published.year() <= 2999));
    using namespace Qt::Literals::StringLiterals;
    static const QRegularExpression code(u"^([a-z]{2,3})?\\z"_s);
    require(code.match(book.language).hasMatch());
    // What the entry dialog makes of it.
    const BookFields fields = BookFields::of(book);
    require(!fields.titolo.isEmpty());
}

// The first ISBN-13 in the bytes, so that the fuzzer can reach the answer of
// a given ISBN; a fixed one when there is none.
inline QString isbnIn(QByteArrayView bytes)
{
    using namespace Qt::Literals::StringLiterals;
    static const QRegularExpression isbn(u"97[89][0-9]{10}"_s);
    const QRegularExpressionMatch match
        = isbn.match(QString::fromLatin1(bytes.first(std::min<qsizetype>(bytes.size(), 4096))));
    return match.hasMatch() ? match.captured() : u"9788845292613"_s;
}

} // namespace FoundBookChecks
