#include "components/grid/gridmenus.h"

#include "components/grid/bandedgrid.h"
#include "components/grid/bandedtableview.h"
#include "components/grid/gridfilter.h"
#include "components/grid/gridsummaries.h"
#include "components/texts/componenttexts.h"

#include <QActionGroup>
#include <QMenu>

#include <algorithm>
#include <array>

using namespace Qt::Literals::StringLiterals;

namespace {

using Target = HeaderMenuTarget;

BandedTableView& view(const Target& t)
{
    return t.grid.view();
}

bool isGrouped(const Target& t)
{
    return view(t).layout().isGrouped(t.column);
}

Qt::Alignment horizontalAlignment(const Target& t)
{
    return view(t).layout().column(t.column).alignment & Qt::AlignHorizontal_Mask;
}

void align(const Target& t, Qt::Alignment alignment)
{
    view(t).layout().setAlignment(t.column, alignment);
    view(t).layoutEdited();
}

bool showsRepeatedValues(const Target& t)
{
    return view(t).repeatedValuesColumn() == t.column;
}

void toggleRepeatedValues(const Target& t)
{
    if (showsRepeatedValues(t))
        t.grid.showAllValues();
    else
        t.grid.showRepeatedValues(t.column);
}

// The header's context menu, entry by entry. "Togli questa colonna" and
// "Aggiungi una colonna" are shown disabled: the user cannot hide columns.
const HeaderMenuEntry headerMenu[] = {
    {u"Sort Ascending", nullptr, false,
        [](const Target& t) { view(t).sortBy(t.column, SortOrder::Ascending); }, nullptr,
        [](const Target& t) { return view(t).sortOrder(t.column) == SortOrder::Ascending; }},
    {u"Sort Descending", nullptr, false,
        [](const Target& t) { view(t).sortBy(t.column, SortOrder::Descending); }, nullptr,
        [](const Target& t) { return view(t).sortOrder(t.column) == SortOrder::Descending; }},
    {u"Clear Sorting", nullptr, false,
        [](const Target& t) { view(t).sortBy(t.column, SortOrder::None); },
        [](const Target& t) {
            return !isGrouped(t) && view(t).sortOrder(t.column) != SortOrder::None;
        },
        nullptr},
    {u"Group By This Field", nullptr, true, [](const Target& t) { view(t).groupBy(t.column); },
        [](const Target& t) { return !isGrouped(t); }, nullptr},
    {u"Remove from grouping", nullptr, false, [](const Target& t) { view(t).ungroup(t.column); },
        isGrouped, nullptr},
    {u"Group By Box", nullptr, false,
        [](const Target& t) { t.grid.setGroupByBoxShown(!t.grid.groupByBoxShown()); }, nullptr,
        [](const Target& t) { return t.grid.groupByBoxShown(); }},
    {u"Align Left", u"Alignment", true, [](const Target& t) { align(t, Qt::AlignLeft); }, nullptr,
        [](const Target& t) { return horizontalAlignment(t) == Qt::AlignLeft; }},
    {u"Align Right", u"Alignment", false, [](const Target& t) { align(t, Qt::AlignRight); },
        nullptr, [](const Target& t) { return horizontalAlignment(t) == Qt::AlignRight; }},
    {u"Align Center", u"Alignment", false, [](const Target& t) { align(t, Qt::AlignHCenter); },
        nullptr, [](const Target& t) { return horizontalAlignment(t) == Qt::AlignHCenter; }},
    {u"Remove This Column", nullptr, false, nullptr, nullptr, nullptr},
    {u"Field Chooser", nullptr, false, nullptr, nullptr, nullptr},
    {u"Best Fit", nullptr, true, [](const Target& t) { t.grid.bestFit(t.column); },
        [](const Target& t) { return !isGrouped(t); }, nullptr},
    {u"Best Fit (all columns)", nullptr, false, [](const Target& t) { t.grid.bestFitAllColumns(); },
        nullptr, nullptr},
    {u"Footer", nullptr, true,
        [](const Target& t) { view(t).setGridFooterShown(!view(t).gridFooterShown()); }, nullptr,
        [](const Target& t) { return view(t).gridFooterShown(); }},
    {u"Group Footers", nullptr, false,
        [](const Target& t) { view(t).setGroupFootersShown(!view(t).groupFootersShown()); },
        nullptr, [](const Target& t) { return view(t).groupFootersShown(); }},
    // A command of this program's own, in its own words.
    {u"Mostra i valori ripetuti", nullptr, true, toggleRepeatedValues, nullptr,
        showsRepeatedValues},
    {u"Customize...", nullptr, false, [](const Target& t) { t.grid.filter().editFilter(); },
        nullptr, nullptr},
};

// The footer's context menu: the summary of the column, one of these.
constexpr std::array footerKinds = {SummaryKind::None, SummaryKind::Sum, SummaryKind::Min,
    SummaryKind::Max, SummaryKind::Count, SummaryKind::Average};

QMenu* submenuOf(QMenu* menu, const char16_t* english)
{
    const QString title = componentText(english);
    for (QAction* action : menu->actions()) {
        if (action->menu() && action->menu()->title() == title)
            return action->menu();
    }
    return nullptr;
}

} // namespace

namespace GridMenus {

std::span<const HeaderMenuEntry> headerEntries()
{
    return headerMenu;
}

QMenu* makeHeaderMenu(BandedGrid& grid, int column, QWidget* parent)
{
    auto* menu = new QMenu(parent);
    menu->setObjectName(u"HeaderMenu"_s);
    const Target target {grid, column};
    for (const HeaderMenuEntry& entry : headerMenu) {
        QMenu* into = menu;
        if (entry.submenu) {
            into = submenuOf(menu, entry.submenu);
            if (!into) {
                if (entry.separatorBefore)
                    menu->addSeparator();
                into = menu->addMenu(componentText(entry.submenu));
            }
        } else if (entry.separatorBefore) {
            menu->addSeparator();
        }
        QAction* action = into->addAction(componentText(entry.text));
        action->setEnabled(entry.run && (!entry.enabled || entry.enabled(target)));
        if (entry.checked) {
            action->setCheckable(true);
            action->setChecked(entry.checked(target));
        }
        if (entry.run) {
            QObject::connect(action, &QAction::triggered, &grid, [&grid, column, run = entry.run] {
                run({grid, column});
            });
        }
    }
    return menu;
}

QMenu* makeFooterMenu(BandedGrid& grid, SummaryPlace place, int column, QWidget* parent)
{
    auto* menu = new QMenu(parent);
    menu->setObjectName(u"FooterMenu"_s);
    auto* kinds = new QActionGroup(menu);
    GridSummaries& summaries = grid.view().summaries();
    const Field field = grid.view().layout().column(column).field;
    for (const SummaryKind kind : footerKinds) {
        QAction* action = menu->addAction(componentText(GridSummaries::kindName(kind)));
        action->setCheckable(true);
        action->setChecked(summaries.kind(place, column) == kind);
        action->setEnabled(GridSummaries::allows(field, kind));
        kinds->addAction(action);
        QObject::connect(action, &QAction::triggered, &summaries,
            [&summaries, place, column, kind] { summaries.setKind(place, column, kind); });
    }
    return menu;
}

} // namespace GridMenus
