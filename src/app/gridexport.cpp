/*
 * Gathers the written columns from the view's layout, then streams a record of captions and one
 * record of display texts per book through a CsvWriter, telling the report how far it has gone.
 * writeFile runs the same writing inside an atomic file write.
 */
#include "app/gridexport.h"

#include "components/grid/bandedtableview.h"
#include "data/atomicfile.h"
#include "exchange/csvwriter.h"

namespace GridExport {

std::vector<int> columns(const BandedTableView& view)
{
    // The grouped columns come before the columns of the header lines, line by line of the bands.
    std::vector<int> result(view.groupedColumns());
    for (int line = 0; line < GridLayout::bandRowCount; ++line) {
        for (const PlacedColumn& placed : view.layout().headerLine(line))
            result.push_back(placed.column);
    }
    return result;
}

void write(QIODevice& device, const BandedTableView& view, const ProgressReport& report)
{
    const std::vector<int> written = columns(view);
    std::vector<Field> fields;
    std::vector<QString> values;
    for (const int column : written) {
        fields.push_back(view.layout().column(column).field);
        values.push_back(view.layout().column(column).shownCaption());
    }
    const CatalogueTable& table = view.table();
    CsvWriter writer(device, CsvWriter::separatorFor(table.regionalSettings()));
    writer.writeRecord(values);
    // Progress is reported at books 0, 8192, 16384 and so on. The final call after the flush
    // brings it to 100.
    const ProgressStage progress(report, 0, 100);
    const int books = view.dataRowCount();
    for (int index = 0; index < books; ++index) {
        const RowId book = view.dataRow(index);
        for (std::size_t k = 0; k < fields.size(); ++k)
            values[k] = table.displayText(book, fields[k]);
        writer.writeRecord(values);
        if (index % 8192 == 0)
            progress(index, books);
    }
    writer.flush();
    progress(books, books);
}

void writeFile(const QString& path, const BandedTableView& view, const ProgressReport& report)
{
    // The file at path is replaced only if the whole CSV gets written.
    writeFileAtomically(path, [&](QIODevice& device) { write(device, view, report); });
}

} // namespace GridExport
