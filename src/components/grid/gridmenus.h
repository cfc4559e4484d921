#pragma once

#include <span>

class BandedGrid;
class QMenu;
class QWidget;
enum class SummaryPlace : unsigned char;

// What a header menu entry acts on: the grid, and the column whose header
// (or group-by button) the menu was opened on.
struct HeaderMenuTarget
{
    BandedGrid& grid;
    int column;
};

// One entry of a column header's context menu. The menu is built from the
// table of these entries, in its order, so an entry is one row of it.
struct HeaderMenuEntry
{
    // The component's English text, shown through the component texts; an
    // entry the component texts do not know shows its text as it stands.
    const char16_t* text;
    // The English text of the submenu the entry stands in; none for the
    // menu itself.
    const char16_t* submenu;
    bool separatorBefore;
    // What the entry does; none for an entry shown disabled.
    void (*run)(const HeaderMenuTarget& target);
    // Whether it can act now; none for always.
    bool (*enabled)(const HeaderMenuTarget& target);
    // Whether it shows a check mark, and whether it is checked now; none
    // for an entry without one.
    bool (*checked)(const HeaderMenuTarget& target);
};

namespace GridMenus {

// The entries of the header's context menu.
std::span<const HeaderMenuEntry> headerEntries();

// The context menu of a column's header; of a column's cells in the group
// footers or in the grid's footer. Made afresh, with the state of the
// moment; the caller owns it.
QMenu* makeHeaderMenu(BandedGrid& grid, int column, QWidget* parent);
QMenu* makeFooterMenu(BandedGrid& grid, SummaryPlace place, int column, QWidget* parent);

} // namespace GridMenus
