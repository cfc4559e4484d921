// Feeds arbitrary bytes to the filter file reader. It either refuses them with
// an Error or reads a filter; a filter it reads writes back to a text that
// reads again to the same filter and writes again to the very same text.
#include "components/filter/filtercolumns.h"
#include "components/filter/filterfile.h"
#include "data/catalogtable.h"
#include "data/error.h"
#include "data/fields.h"

#include <cstdint>
#include <cstdlib>

namespace {

// Every stored field of the catalogue as a column, so that any column name
// the reader accepts leads on to the reading of its values.
FilterColumns everyColumn()
{
    static CatalogueTable table(RegionalSettings::italian());
    table.open();
    std::vector<std::pair<Field, QString>> captions;
    for (const FieldDef& def : allFields()) {
        if (def.isStored())
            captions.emplace_back(def.field, def.nameString());
    }
    return FilterColumns::forTable(table, captions);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const FilterColumns columns = everyColumn();
    FilterExpression filter;
    try {
        filter = FilterFile::read(
            QByteArrayView(reinterpret_cast<const char*>(data), qsizetype(size)), columns);
    } catch (const Error&) {
        return 0; // refused, as damaged text must be
    }
    const QByteArray written = FilterFile::write(filter);
    const FilterExpression back = FilterFile::read(written, columns); // must not throw
    if (!(back == filter) || FilterFile::write(back) != written)
        std::abort();
    return 0;
}
