/*
 * Presents the banded grid to assistive technology as a table. A factory installed at startup
 * gives each BandedGrid a BandedGridAccessible, whose children are numbered with the headers first
 * (row -1), then the cells row by row, then the filter bar when it is shown. While the grid's
 * footer is shown, the last row stands for it. Header and cell interfaces are made on first
 * request, registered with QAccessible, and kept by a row-and-column key until a model change
 * other than DataChanged, or the table's destructor, forgets them. BandedGridAccessibility turns
 * the view's signals and the grid's focus-in into table-model and focus events.
 */
#include "components/grid/bandedgridaccessible.h"

#include "components/grid/bandedgrid.h"
#include "components/grid/gridfilterbar.h"
#include "components/grid/gridsummaries.h"
#include "components/texts/componenttexts.h"

#include <QCoreApplication>

#include <algorithm>

namespace {

using Row = BandedTableView::Row;
using RowKind = Row::Kind;

// What the grid's cells and headers share: they belong to the grid's table,
// have no children and take no text.
class GridLeafAccessible : public QAccessibleInterface
{
public:
    explicit GridLeafAccessible(BandedGridAccessible& table)
        : m_table(table)
    { }

    // A leaf has no QObject of its own; Qt knows it by its registered id, and indexOfChild relies
    // on this null to tell a leaf from the filter bar.
    QObject* object() const override { return nullptr; }
    QWindow* window() const override { return m_table.window(); }
    // indexOfChild accepts a child only when its parent is this table, and that check is what
    // justifies its static casts to the two leaf classes.
    QAccessibleInterface* parent() const override { return &m_table; }
    QAccessibleInterface* child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }
    // The grid's cells and headers cannot be edited through assistive technology, so a text that
    // is set is ignored.
    void setText(QAccessible::Text, const QString&) override { }

protected:
    BandedGridAccessible& m_table;
};

// A footer cell as a reader speaks it: the summary's kind, the column and
// the value ("Somma Prezzo: 1234,50"); nothing without a summary.
QString footerDescription(
    const BandedTableView& view, SummaryPlace place, int column, const QString& shown)
{
    // The summary kind set for this place and column decides whether there is anything to say;
    // with no summary, the shown text is not read at all.
    const SummaryKind kind = view.summaries().kind(place, column);
    if (kind == SummaryKind::None)
        return QString();
    return componentText(GridSummaries::kindName(kind)) + u' '
        + view.layout().column(column).shownCaption() + u": " + shown;
}

// A cell of a shown row: a book's value under a column, or a footer's cell,
// of a group or of the grid (the last row while the grid's footer is shown).
// A group row is painted as one strip: its first cell reads the group's
// text and stands for the strip, its other cells are empty and not shown, so
// that a reader speaking the row says the group once.
class GridCellAccessible : public GridLeafAccessible, public QAccessibleTableCellInterface
{
public:
    GridCellAccessible(BandedGridAccessible& table, int row, int column)
        : GridLeafAccessible(table)
        , m_row(row)
        , m_column(column)
    { }

    // A kept cell can outlive the rows or columns it was made for once the view shrinks; it then
    // reports itself invalid until the table forgets it.
    bool isValid() const override
    {
        return m_table.isValid() && m_row < m_table.rowCount() && m_column < m_table.columnCount();
    }
    QRect rect() const override { return m_table.cellRect(m_row, m_column); }
    QAccessible::Role role() const override { return QAccessible::Cell; }

    QString text(QAccessible::Text type) const override
    {
        if (type != QAccessible::Name)
            return QString();
        const BandedTableView& view = m_table.grid().view();
        // The grid footer's index equals the view's row count, one past the view's own rows, so it
        // must be caught before view.row is asked.
        if (m_table.isGridFooterRow(m_row)) {
            return footerDescription(view, SummaryPlace::GridFooter, layoutColumn(),
                view.gridFooterText(layoutColumn()));
        }
        const Row row = view.row(m_row);
        switch (row.kind) {
        case RowKind::Data:
            return view.cellText(row.row, layoutColumn());
        case RowKind::Group:
            return m_column == 0 ? view.groupText(row.group) : QString();
        case RowKind::GroupFooter:
            return footerDescription(view, SummaryPlace::GroupFooters, layoutColumn(),
                view.footerText(row.group, layoutColumn()));
        }
        // Reached only for a row kind that the switch does not list.
        return QString();
    }

    QAccessible::State state() const override
    {
        const BandedGrid& grid = m_table.grid();
        // The grid footer row is given the group-footer kind, so the checks below treat it as a
        // footer: not selectable, no expander, always shown.
        const Row row = m_table.isGridFooterRow(m_row) ? Row {RowKind::GroupFooter, 0, NoRow, -1}
                                                       : grid.view().row(m_row);
        QAccessible::State state;
        state.focusable = true;
        // Only the first cell of the focused row is focused, matching focusChanged, which tells
        // that cell as the row.
        state.focused = grid.hasFocus() && m_column == 0 && m_row == m_table.focusedRow();
        state.selectable = row.kind == RowKind::Data;
        state.selected = m_table.isSelectedRow(m_row);
        state.readOnly = true;
        // The other cells of a group row lie inside the group's painted strip, so they are
        // reported as invisible.
        state.invisible = !grid.isVisible() || (row.kind == RowKind::Group && m_column > 0);
        // rowTop gives -1 for a row above the first shown one or at or below the rows' bottom.
        state.offscreen = !m_table.isRowOnScreen(m_row);
        if (row.kind == RowKind::Group && m_column == 0) {
            const bool expanded = grid.view().group(row.group).expanded;
            state.expandable = true;
            state.expanded = expanded;
            state.collapsed = !expanded;
        }
        return state;
    }

    // Only the table-cell interface is offered; every other type yields null.
    void* interface_cast(QAccessible::InterfaceType type) override
    {
        if (type == QAccessible::TableCellInterface)
            return static_cast<QAccessibleTableCellInterface*>(this);
        return nullptr;
    }

    bool isSelected() const override { return m_table.isSelectedRow(m_row); }
    QList<QAccessibleInterface*> columnHeaderCells() const override
    {
        return {m_table.headerAt(m_column)};
    }
    QList<QAccessibleInterface*> rowHeaderCells() const override { return {}; }
    int columnIndex() const override { return m_column; }
    int rowIndex() const override { return m_row; }
    int columnExtent() const override { return 1; }
    int rowExtent() const override { return 1; }
    QAccessibleInterface* table() const override { return &m_table; }

private:
    // Maps this cell's shown index to a layout column. The shown columns are listed header line by
    // header line, so index 2 is the third column in that order.
    int layoutColumn() const { return m_table.shownColumns()[std::size_t(m_column)]; }

    int m_row;
    int m_column;
};

// The header of a shown column: its caption.
class GridHeaderAccessible : public GridLeafAccessible
{
public:
    GridHeaderAccessible(BandedGridAccessible& table, int column)
        : GridLeafAccessible(table)
        , m_column(column)
    { }

    int column() const { return m_column; }

    bool isValid() const override { return m_table.isValid() && m_column < m_table.columnCount(); }
    QRect rect() const override { return m_table.headerRect(m_column); }
    QAccessible::Role role() const override { return QAccessible::ColumnHeader; }

    QString text(QAccessible::Text type) const override
    {
        return type == QAccessible::Name ? m_table.columnDescription(m_column) : QString();
    }

    QAccessible::State state() const override
    {
        QAccessible::State state;
        state.invisible = !m_table.grid().isVisible();
        // An empty rect means the header lies outside the viewport or fully under the fixed bands.
        state.offscreen = rect().isEmpty();
        return state;
    }

private:
    int m_column;
};

// Only a BandedGrid gets this interface; for any other object null lets Qt use its other factories
// or its default.
QAccessibleInterface* makeGridInterface(const QString&, QObject* object)
{
    if (auto* grid = qobject_cast<BandedGrid*>(object))
        return new BandedGridAccessible(grid);
    return nullptr;
}

// From the program's start, so that no grid is ever described otherwise.
void installGridInterface()
{
    QAccessible::installFactory(makeGridInterface);
}
// Runs the install when the QCoreApplication is constructed, before any grid exists.
Q_COREAPP_STARTUP_FUNCTION(installGridInterface)

} // namespace

BandedGridAccessible::BandedGridAccessible(BandedGrid* grid)
    : QAccessibleWidget(grid, QAccessible::Table)
{ }

BandedGridAccessible::~BandedGridAccessible()
{
    // Deletes every registered header and cell, so that none of them outlives the table it refers
    // to.
    forgetChildren();
}

BandedGrid& BandedGridAccessible::grid() const
{
    // The widget is the grid given to the constructor; makeGridInterface creates this class only
    // for a BandedGrid.
    return *static_cast<BandedGrid*>(widget());
}

void* BandedGridAccessible::interface_cast(QAccessible::InterfaceType type)
{
    if (type == QAccessible::TableInterface)
        return static_cast<QAccessibleTableInterface*>(this);
    return QAccessibleWidget::interface_cast(type);
}

// --- Children: the headers, the cells row by row, the filter bar

QString BandedGridAccessible::text(QAccessible::Text type) const
{
    // rowCount includes the grid footer row, so while the footer is shown the table never counts
    // as empty here.
    if (type == QAccessible::Description && rowCount() == 0)
        return componentText(u"<No data to display>");
    return QAccessibleWidget::text(type);
}

int BandedGridAccessible::childCount() const
{
    // One header row plus the table's rows, times the columns, plus the filter bar. For example, 3
    // book rows with the footer shown (rowCount 4), 5 columns and the bar shown give (4+1)*5+1 =
    // 26: headers 0–4, cells 5–24, bar 25.
    return (rowCount() + 1) * columnCount() + (isFilterBarShown() ? 1 : 0);
}

QAccessibleInterface* BandedGridAccessible::child(int index) const
{
    if (index < 0)
        return nullptr;
    // The bar's index is -1 while it is hidden, so it never matches a non-negative index.
    if (index == filterBarIndex())
        return QAccessible::queryAccessibleInterface(grid().filterBar());
    const int columns = columnCount();
    // index / columns - 1 is the row, from -1 (headers) to rowCount - 1; index 7 with 5 columns is
    // row 0, column 2. The zero-column check also keeps the division safe.
    if (columns == 0 || index / columns > rowCount())
        return nullptr;
    return kept(index / columns - 1, index % columns);
}

int BandedGridAccessible::indexOfChild(const QAccessibleInterface* child) const
{
    if (!child)
        return -1;
    // Only the filter bar has an object; a leaf's is null, so this test never picks a cell or a
    // header.
    if (child->object() && child->object() == grid().filterBar())
        return filterBarIndex();
    if (child->parent() != this)
        return -1;
    // The headers fill the first columnCount indexes, so a header's index is its column.
    if (child->role() == QAccessible::ColumnHeader)
        return static_cast<const GridHeaderAccessible*>(child)->column();
    const auto* cell = static_cast<const GridCellAccessible*>(child);
    return (cell->rowIndex() + 1) * columnCount() + cell->columnIndex();
}

// x and y are screen coordinates, as Qt passes them; the filter bar is tried first, then the point
// is mapped into the viewport.
QAccessibleInterface* BandedGridAccessible::childAt(int x, int y) const
{
    const QPoint point(x, y);
    if (isFilterBarShown()) {
        const QWidget* bar = grid().filterBar();
        if (QRect(bar->mapToGlobal(QPoint(0, 0)), bar->size()).contains(point))
            return child(filterBarIndex());
    }
    const QPoint local = grid().viewport()->mapFromGlobal(point);
    if (!grid().viewport()->rect().contains(local))
        return nullptr;
    const int columns = columnCount();
    int row = grid().rowAt(local);
    // rowAt gives -1 below the rows; below rowsBottom the point is on the grid footer, whose row
    // index is the view's row count.
    if (row < 0 && grid().view().gridFooterShown() && local.y() >= grid().rowsBottom())
        row = grid().view().rowCount();
    for (int column = 0; column < columns; ++column) {
        // With no row under the point, only the headers can contain it; a point in the group-by
        // box matches neither and yields null.
        if (row < 0 && headerRect(column).contains(point))
            return headerAt(column);
        if (row >= 0 && cellRect(row, column).contains(point))
            return kept(row, column);
    }
    return nullptr;
}

QAccessibleInterface* BandedGridAccessible::focusChild() const
{
    const int row = focusedRow();
    // A cell is focused only while the grid itself has keyboard focus.
    if (!grid().hasFocus() || row < 0 || columnCount() == 0)
        return nullptr;
    return cellAt(row, 0);
}

BandedGridAccessible::Key BandedGridAccessible::keyOf(int row, int column)
{
    // The row is shifted up by one, so the header row -1 becomes 0 and every key is non-negative;
    // the column takes the low 32 bits. Row 2, column 3 gives (3 << 32) | 3.
    return Key(row + 1) << 32 | Key(column);
}

QAccessibleInterface* BandedGridAccessible::kept(int row, int column) const
{
    // The first child made after a forget records the shown columns, which keepsItsColumns later
    // compares against.
    if (m_children.isEmpty())
        m_keptColumns = shownColumns();
    const Key key = keyOf(row, column);
    if (const auto found = m_children.constFind(key); found != m_children.constEnd())
        return QAccessible::accessibleInterface(*found);
    // kept is const but makes children, which hold a mutable reference to the table.
    auto* self = const_cast<BandedGridAccessible*>(this);
    QAccessibleInterface* made = row < 0
        ? static_cast<QAccessibleInterface*>(new GridHeaderAccessible(*self, column))
        : new GridCellAccessible(*self, row, column);
    // The registered id is kept, so that forgetChildren can delete the interface through
    // QAccessible.
    m_children.insert(key, QAccessible::registerAccessibleInterface(made));
    return made;
}

void BandedGridAccessible::forgetChildren()
{
    for (const QAccessible::Id id : std::as_const(m_children))
        QAccessible::deleteAccessibleInterface(id);
    m_children.clear();
    m_keptColumns.clear();
}

bool BandedGridAccessible::isFilterBarShown() const
{
    // The grid may have no filter bar, or it may be hidden.
    return grid().filterBar() && !grid().filterBar()->isHidden();
}

int BandedGridAccessible::filterBarIndex() const
{
    // One past the last cell, after every header and cell child.
    return isFilterBarShown() ? (rowCount() + 1) * columnCount() : -1;
}

// --- The table

int BandedGridAccessible::rowCount() const
{
    // One extra row for the grid footer while it is shown.
    return grid().view().rowCount() + (grid().view().gridFooterShown() ? 1 : 0);
}

bool BandedGridAccessible::isGridFooterRow(int row) const
{
    return grid().view().gridFooterShown() && row == grid().view().rowCount();
}

bool BandedGridAccessible::keepsItsColumns() const
{
    // True when the shown columns, in order, are the same as when the first kept child was made;
    // after a forget the record is empty.
    return m_keptColumns == shownColumns();
}

int BandedGridAccessible::columnCount() const
{
    // Rebuilt from the layout on every call, so each caller sees the current columns.
    return int(shownColumns().size());
}

std::vector<int> BandedGridAccessible::shownColumns() const
{
    std::vector<int> columns;
    // This order, band row by band row and then across each line, defines the table's column
    // indexes.
    for (int line = 0; line < GridLayout::bandRowCount; ++line) {
        for (const PlacedColumn& placed : grid().view().layout().headerLine(line))
            columns.push_back(placed.column);
    }
    return columns;
}

QAccessibleInterface* BandedGridAccessible::cellAt(int row, int column) const
{
    if (row < 0 || row >= rowCount() || column < 0 || column >= columnCount())
        return nullptr;
    return kept(row, column);
}

QAccessibleInterface* BandedGridAccessible::headerAt(int column) const
{
    if (column < 0 || column >= columnCount())
        return nullptr;
    return kept(-1, column);
}

QString BandedGridAccessible::columnDescription(int column) const
{
    const std::vector<int> columns = shownColumns();
    if (column < 0 || column >= int(columns.size()))
        return QString();
    return grid().view().layout().column(columns[std::size_t(column)]).shownCaption();
}

int BandedGridAccessible::focusedRow() const
{
    return grid().view().focusedRow();
}

bool BandedGridAccessible::isSelectedRow(int row) const
{
    // Selection follows focus: only the focused row, and only when it is a book's row.
    return row >= 0 && row == focusedRow() && !isGridFooterRow(row)
        && grid().view().row(row).kind == RowKind::Data;
}

int BandedGridAccessible::selectedRowCount() const
{
    return isSelectedRow(focusedRow()) ? 1 : 0;
}

QList<int> BandedGridAccessible::selectedRows() const
{
    if (!isSelectedRow(focusedRow()))
        return {};
    return {focusedRow()};
}

bool BandedGridAccessible::isRowSelected(int row) const
{
    return isSelectedRow(row);
}

int BandedGridAccessible::selectedCellCount() const
{
    // A selected row counts as all of its cells selected.
    return selectedRowCount() * columnCount();
}

QList<QAccessibleInterface*> BandedGridAccessible::selectedCells() const
{
    QList<QAccessibleInterface*> cells;
    if (!isSelectedRow(focusedRow()))
        return cells;
    for (int column = 0; column < columnCount(); ++column)
        cells.append(cellAt(focusedRow(), column));
    return cells;
}

bool BandedGridAccessible::selectRow(int row)
{
    // Only the view's book rows can be selected; the grid footer's index equals the view's row
    // count, so the bound check excludes it. Selecting a row means focusing it in the view.
    if (row < 0 || row >= grid().view().rowCount() || grid().view().row(row).kind != RowKind::Data)
        return false;
    grid().view().setFocusedRow(row);
    return true;
}

// The cells read the view when asked, so changed values need nothing; rows
// or columns that moved make the kept cells stand for other ones.
void BandedGridAccessible::modelChange(QAccessibleTableModelChangeEvent* event)
{
    // A reset, or rows or columns inserted or removed, drops every kept child, so later requests
    // make fresh ones.
    if (event->modelChangeType() != QAccessibleTableModelChangeEvent::DataChanged)
        forgetChildren();
}

// --- Where things stand on screen

int BandedGridAccessible::rowTop(int row) const
{
    // Sums the heights of the rows from the first shown one, in viewport coordinates, stopping at
    // the rows' bottom. With the rows starting at 40, row 10 shown first and rows 20 high, row 12
    // starts at 80 if that lies above the bottom; otherwise the result is -1.
    const BandedGrid& g = grid();
    // The grid footer sits just below the rows, at rowsBottom.
    if (isGridFooterRow(row))
        return g.rowsBottom();
    const int bottom = g.rowsBottom();
    int top = g.gridGeometry().rowsTop();
    for (int i = g.firstShownRow(); i < row && top < bottom; ++i)
        top += g.rowHeight(i);
    return row >= g.firstShownRow() && top < bottom ? top : -1;
}

bool BandedGridAccessible::isRowOnScreen(int row) const
{
    return grid().isVisible() && rowTop(row) >= 0;
}

// The part of a cell or header not hidden under the fixed bands, which the
// scrolling bands pass under.
QRect BandedGridAccessible::visiblePart(QRect rect, int layoutColumn) const
{
    const GridLayout& layout = grid().view().layout();
    // A column in a fixed band never passes under the fixed bands, so it is returned whole.
    if (layout.band(layout.column(layoutColumn).band).fixed)
        return rect;
    const GridGeometry geometry = grid().gridGeometry();
    // Scrolled cells are cut at the end of the indicator and the fixed bands. With an indicator 12
    // wide and fixed bands 200 wide, a cell spanning 150–300 becomes 212–300.
    const int scrollLeft = geometry.metrics().indicatorWidth + geometry.fixedWidth();
    rect.setLeft(std::max(rect.left(), scrollLeft));
    return rect;
}

QRect BandedGridAccessible::cellRect(int row, int column) const
{
    const int top = rowTop(row);
    if (top < 0 || !grid().isVisible())
        return {};
    const GridGeometry geometry = grid().gridGeometry();
    const Row shown
        = isGridFooterRow(row) ? Row {RowKind::GroupFooter, 0, NoRow, -1} : grid().view().row(row);
    const QWidget* viewport = grid().viewport();
    QRect rect;
    // A group row is one strip from its indented left edge to the viewport's right edge; only its
    // first cell has a rect.
    if (shown.kind == RowKind::Group) {
        if (column > 0)
            return {};
        const int left = geometry.screenX(shown.level * geometry.metrics().groupIndent, true);
        rect = QRect(left, top, viewport->width() - left, geometry.metrics().groupRowHeight);
    } else {
        const int layoutColumn = shownColumns()[std::size_t(column)];
        rect = visiblePart(geometry.cellRect(layoutColumn, top, shown.level), layoutColumn);
    }
    // Clipped to the viewport; what remains is returned in screen coordinates, and an empty part
    // gives a null rect.
    rect &= viewport->rect();
    return rect.isEmpty() ? QRect() : QRect(viewport->mapToGlobal(rect.topLeft()), rect.size());
}

QRect BandedGridAccessible::headerRect(int column) const
{
    if (!grid().isVisible())
        return {};
    const int layoutColumn = shownColumns()[std::size_t(column)];
    const QWidget* viewport = grid().viewport();
    const QRect rect
        = visiblePart(grid().gridGeometry().columnHeaderRect(layoutColumn), layoutColumn)
        & viewport->rect();
    return rect.isEmpty() ? QRect() : QRect(viewport->mapToGlobal(rect.topLeft()), rect.size());
}

// --- Telling assistive technology

BandedGridAccessibility::BandedGridAccessibility(BandedGrid& grid)
    : QObject(&grid)
    , m_grid(grid)
{
    // Changes of rows and of footers always reset the table, while a layout change resets it only
    // when the shown columns differ.
    const BandedTableView& view = grid.view();
    connect(&view, &BandedTableView::rowsChanged, this, &BandedGridAccessibility::rowsChanged);
    connect(&view, &BandedTableView::layoutChanged, this, &BandedGridAccessibility::columnsChanged);
    connect(&view, &BandedTableView::footersChanged, this, &BandedGridAccessibility::rowsChanged);
    connect(&view, &BandedTableView::focusChanged, this, &BandedGridAccessibility::focusChanged);
    // Watches the grid's focus-in, which needs a focus notice queued after Qt's own.
    grid.installEventFilter(this);
}

bool BandedGridAccessibility::isListened() const
{
    // Nothing is sent while no assistive technology is listening.
    return QAccessible::isActive();
}

void BandedGridAccessibility::tell(QAccessibleEvent& event)
{
    QAccessible::updateAccessibility(&event);
}

// Null for a grid that something asked about while it was being made, before
// it was a banded grid: QAccessible keeps the plainer interface it made then.
BandedGridAccessible* BandedGridAccessibility::table() const
{
    // Null when the interface Qt cached for the grid is not a BandedGridAccessible.
    return dynamic_cast<BandedGridAccessible*>(QAccessible::queryAccessibleInterface(&m_grid));
}

// Qt tells that the grid itself took the focus after the grid has had its
// focus-in event; the focused cell is told after that, else a reader would
// be left on the table.
bool BandedGridAccessibility::eventFilter(QObject* watched, QEvent* event)
{
    // Queued, so that focusChanged runs after Qt has told about the grid itself. Returning false
    // lets the event go on to the grid.
    if (watched == &m_grid && event->type() == QEvent::FocusIn && isListened())
        QMetaObject::invokeMethod(
            this, &BandedGridAccessibility::focusChanged, Qt::QueuedConnection);
    return false;
}

// Qt drops the cells the table kept when it passes this on.
void BandedGridAccessibility::rowsChanged()
{
    if (!isListened())
        return;
    // Qt passes this to the table's modelChange, which forgets every kept child.
    QAccessibleTableModelChangeEvent event(&m_grid, QAccessibleTableModelChangeEvent::ModelReset);
    tell(event);
}

void BandedGridAccessibility::columnsChanged()
{
    const BandedGridAccessible* grid = isListened() ? table() : nullptr;
    // A layout change that leaves the shown columns and their order as they were sends nothing.
    if (grid && !grid->keepsItsColumns())
        rowsChanged();
}

// The focused row is told as its first cell, which stands for the row.
void BandedGridAccessibility::focusChanged()
{
    if (!isListened() || !m_grid.hasFocus())
        return;
    const BandedGridAccessible* grid = table();
    const int row = grid ? grid->focusedRow() : -1;
    const int columns = grid ? grid->columnCount() : 0;
    // No event is sent when no row is focused or no column is shown.
    if (row < 0 || columns == 0)
        return;
    QAccessibleEvent event(&m_grid, QAccessible::Focus);
    // The child index of the focused row's first cell, by child()'s numbering: row 0 with 5
    // columns is child 5.
    event.setChild((row + 1) * columns);
    tell(event);
}
