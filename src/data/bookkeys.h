#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QStringView>

#include <cstdint>

// The keys under which two books count as the same book, on the texts as
// the catalogue holds them (bytes of its code page):
// - the code: letters without regard to case, spaces and hyphens left out,
//   and an ISBN-10 and the ISBN-13 made from it as one code (as Isbn says);
// - title and author: letters without regard to case and accents, runs of
//   blanks as one blank, blanks at either end left out.
namespace BookKeys {

// Empty for a code of only spaces and hyphens: such a code names no book.
QByteArray code(QByteArrayView bytes);
// The text as a typed one is stored: in the code page, "?" for what it
// cannot hold.
QByteArray code(QStringView text);

QByteArray folded(QByteArrayView bytes);
QByteArray folded(QStringView text);

// Title and author together; empty when the title folds to nothing.
QByteArray titleAndAuthor(QByteArrayView title, QByteArrayView author);
QByteArray titleAndAuthor(QStringView title, QStringView author);

// A hash of a key, never 0 (0 stands for no key).
uint64_t hash(QByteArrayView key);

// The hashes of the keys of a book's texts, 0 for no key: the same as
// hash(code(bytes)) and hash(titleAndAuthor(title, author)), without making
// the keys, for indexing a million books quickly.
uint64_t codeHash(QByteArrayView bytes);
uint64_t titleAndAuthorHash(QByteArrayView title, QByteArrayView author);

} // namespace BookKeys
