#pragma once

#include <QDate>
#include <QJsonValue>
#include <QString>
#include <QStringView>

// Texts read from the answers of on-line catalogues, which are untrusted:
// whatever a value holds, what comes out is plain text of bounded length.
namespace AnswerText {

// The longest text kept of any value; the fields of a book are shorter.
inline constexpr int longestText = 500;
// The most authors kept of a book.
inline constexpr int mostAuthors = 10;

// Plain text of a value that may hold HTML: tags and comments removed,
// character references decoded, line breaks, tabs and other control
// characters as spaces, runs of spaces as one, no spaces at either end, at
// most longestText characters. Empty for a value that is not a string.
QString plainValue(const QJsonValue& value);
QString plain(QStringView text);

// A whole number of pages from a number or a text such as "xii, 159 p.";
// zero when there is none, or it is not a plausible count.
int pageCount(const QJsonValue& value);

// The date of a publication as catalogues write it: "1988-10-01", "1988-10",
// "1988", "October 1, 1988", "1 Oct. 1988", "March 2005", "c1994", "[1994?]".
// A month and year alone give the month's first day, a year alone its 1
// January; invalid when no year between 1000 and 2999 is found.
QDate publicationDate(QStringView text);

} // namespace AnswerText
