#pragma once

#include "components/grid/bandedtableview.h"
#include "components/grid/gridsummaries.h"

// The summaries pictured in docs/: the count of titles and the sum of prices
// in every group footer and in the grid footer, shown; or none, as at the
// start.
inline void showExampleSummaries(BandedTableView& view, bool shown = true)
{
    for (const SummaryPlace place : {SummaryPlace::GroupFooters, SummaryPlace::GridFooter}) {
        view.summaries().setKind(place, view.layout().columnOf(Field::Titolo),
            shown ? SummaryKind::Count : SummaryKind::None);
        view.summaries().setKind(place, view.layout().columnOf(Field::Prezzo),
            shown ? SummaryKind::Sum : SummaryKind::None);
    }
    view.setGridFooterShown(shown);
}
