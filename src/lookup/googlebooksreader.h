#pragma once

#include "lookup/foundbook.h"

#include <QByteArrayView>
#include <QString>
#include <QStringView>

// Reader of the answers of the Google Books volumes API
// (/books/v1/volumes?q=isbn:<isbn>). It never throws: a body that is not the
// answer expected reads as Unreadable.
namespace GoogleBooksReader {

QString sourceName();

// The first volume of the answer that carries the ISBN among its identifiers
// (or, when no volume lists identifiers, the first volume); NoBook for an
// answer without volumes or none of that ISBN.
SourceAnswer readVolumes(QByteArrayView body, QStringView isbn13);

} // namespace GoogleBooksReader
