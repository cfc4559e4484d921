// Feeds arbitrary bytes to the reader of Open Library's books API, as the
// answer for an ISBN the bytes name. Whatever it reads is a book with a title
// and plain, bounded texts, or no book.
#include "foundbookchecks.h"
#include "lookup/openlibraryreader.h"

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArrayView body(reinterpret_cast<const char*>(data), qsizetype(size));
    FoundBookChecks::check(OpenLibraryReader::readBooks(body, FoundBookChecks::isbnIn(body)));
    return 0;
}
