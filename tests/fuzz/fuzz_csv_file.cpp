// Feeds arbitrary bytes to the CSV import. Besides not crashing or hanging,
// every book it plans keeps its texts within their fields' sizes, every row
// of the file is a book, a row told of or a row without values, and the
// records it read, written out again as CSV, read back the same.
#include "data/fields.h"
#include "exchange/csvreader.h"
#include "exchange/csvwriter.h"
#include "exchange/importplan.h"

#include <QBuffer>

#include <cstdint>
#include <cstdlib>

namespace {

void check(bool holds)
{
    if (!holds)
        std::abort();
}

void writtenRecordsReadBack(const QString& text, QChar separator)
{
    std::vector<std::vector<QString>> records;
    CsvReader reader(text, separator);
    CsvRecord record;
    while (reader.next(record) && records.size() < 200) {
        // As UTF-8 holds them: a lone surrogate becomes U+FFFD.
        for (QString& field : record.fields)
            field = QString::fromUtf8(field.toUtf8());
        records.push_back(record.fields);
    }
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    CsvWriter writer(buffer, separator);
    for (const auto& fields : records)
        writer.writeRecord(fields);
    writer.flush();
    const QString written = QString::fromUtf8(bytes.sliced(3));
    CsvReader again(written, separator);
    // A first record written as "sep=X" is taken for the separator's line.
    std::size_t k = CsvReader::declaredSeparator(written) ? 1 : 0;
    while (again.next(record)) {
        check(k < records.size() && record.fields == records[k]);
        ++k;
    }
    check(k == records.size());
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    ImportPlan plan(bytes, RegionalSettings::italian());
    if (plan.problem())
        return 0;
    for (int column = 0; column < plan.columnCount() && column < 14; ++column)
        plan.setField(column, importableFields()[std::size_t(column) % importableFields().size()]);
    const std::vector<ImportRow> preview = plan.preview(20);
    const ImportResult result = plan.readAll(QStringLiteral("260224101500"));
    check(result.books.size() == result.lines.size());
    check(preview.size() <= 20);
    for (const RowImage& book : result.books) {
        for (const FieldDef& def : allFields()) {
            if (def.kind == FieldKind::Text)
                check(book.text(def.field).size() <= def.size);
        }
    }
    const QString text = CsvText::decode(bytes, plan.layout().encoding);
    writtenRecordsReadBack(text, plan.layout().separator);
    return 0;
}
