#pragma once

#include "data/progress.h"

#include <QString>

#include <vector>

class BandedTableView;
class QIODevice;

// The CSV of what a banded grid shows, for spreadsheets: a header of the
// captions, then every book the grid shows in its order (the books of
// collapsed groups too, as the HTML listing expands them; no group rows),
// each with the display texts of its columns: the grouped columns first,
// outermost first, as they head the groups, then the shown columns in their
// order on screen, line by line of the bands. The separator suits the
// regional decimal separator (CsvWriter).
namespace GridExport {

// The columns written, in their order.
std::vector<int> columns(const BandedTableView& view);

// Writes the CSV to the device; the report is told how far it has gone.
void write(QIODevice& device, const BandedTableView& view, const ProgressReport& report = {});

// Writes it to the file at path, replacing it whole or not at all.
void writeFile(const QString& path, const BandedTableView& view, const ProgressReport& report = {});

} // namespace GridExport
