#pragma once

#include <QDate>
#include <QString>
#include <QStringList>

// What an on-line catalogue says of a book, as it says it: texts cleaned of
// markup and line breaks and bounded in length, but in the source's own
// letters, language code and name order.
struct FoundBook
{
    // The catalogue that answered, by its name.
    QString source;
    QString title;
    QString subtitle;
    // The authors' names as the source writes them ("Umberto Eco").
    QStringList authors;
    QString publisher;
    // The day the source gives; its first day for a month or a year alone.
    // Invalid when the source gives no date it can read.
    QDate published;
    // Zero when unknown.
    int pages = 0;
    // The source's code of the language: "it", "en", or "ita", "eng".
    QString language;
    QString series;
    // The first subject the source gives.
    QString subject;

    bool operator==(const FoundBook&) const = default;
};

// How a source's answer reads: a book, a well-formed answer that it has none
// for the ISBN, or a body that is not the answer expected.
struct SourceAnswer
{
    enum class Kind { Book, NoBook, Unreadable };
    Kind kind = Kind::Unreadable;
    FoundBook book;
    // Authors a record names only by their keys ("/authors/OL123A"), whose
    // names are asked for apart.
    QStringList authorKeys;
};
