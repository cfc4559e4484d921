#pragma once

#include "data/progress.h"
#include "listings/html/cellstyle.h"
#include "listings/html/listingtable.h"

#include <QString>

class BandedTableView;

// The page of what a banded grid shows, as a table of styled cells: a row of
// band headers, the two rows of column headers, two rows for each book, one
// for each group row and two for the footer that closes each group (while
// the grid shows group footers), and two for the grid's footer when it is
// shown, laid out as a footer of the outermost level. Footer cells hold what
// the grid shows in them. Column boundaries come from the bands and the
// column headers as the grid lays them out, split at the group indents.
struct HtmlListing
{
    ListingTable table;
    StyleRegistry registry;
};

// Expands every group row of the view (they stay expanded), then lays out
// what it shows. Colours of the desktop scheme are those of the application's
// palette at the moment of the call. Throws "Incorrect union of cells" when
// the first column of a header line in the first band is no wider than the
// group indent. The report is told how many of the shown rows are laid out.
HtmlListing buildHtmlListing(BandedTableView& view, const ProgressReport& report = {});

// Writes that page to path, replacing any file of that name; the page's
// title is the path. Nothing is written when the listing cannot be built.
// The report is told how far the whole has gone.
void WriteHtmlListing(
    const QString& path, BandedTableView& view, const ProgressReport& report = {});
