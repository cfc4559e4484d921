// Feeds arbitrary bytes to the readers of Open Library's edition and author
// records. An edition read is a book with a title, plain bounded texts and
// only keys of author records that are safe to ask for; an author's name is
// plain text.
#include "foundbookchecks.h"
#include "lookup/openlibraryreader.h"

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArrayView body(reinterpret_cast<const char*>(data), qsizetype(size));
    FoundBookChecks::check(OpenLibraryReader::readEdition(body));
    if (const std::optional<QString> name = OpenLibraryReader::readAuthorName(body)) {
        FoundBookChecks::require(!name->isEmpty());
        FoundBookChecks::checkText(*name);
    }
    return 0;
}
