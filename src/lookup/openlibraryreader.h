#pragma once

#include "lookup/foundbook.h"

#include <QByteArrayView>
#include <QString>
#include <QStringView>

#include <optional>

// Readers of the answers of Open Library (openlibrary.org), each given the
// body of one reply. They never throw: a body that is not the answer expected
// reads as Unreadable.
namespace OpenLibraryReader {

// The name the answers give as their source.
QString sourceName();

// The books API asked for one ISBN with format=json and jscmd=data: an object
// with one member "ISBN:<isbn>" holding the book, or an empty object.
SourceAnswer readBooks(QByteArrayView body, QStringView isbn13);

// The edition record that /isbn/<isbn>.json leads to. Its authors are keys,
// whose names the author records give.
SourceAnswer readEdition(QByteArrayView body);

// Whether a text is the key of an author record ("/authors/OL123A"), and so
// safe to ask for as the path <key>.json.
bool isAuthorKey(QStringView key);

// The name in an author record; nothing for a body that holds none.
std::optional<QString> readAuthorName(QByteArrayView body);

} // namespace OpenLibraryReader
