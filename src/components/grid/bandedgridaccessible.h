#pragma once

#include <QAccessibleWidget>
#include <QHash>
#include <QObject>

#include <vector>

class BandedGrid;

// The banded grid as screen readers and accessibility-based tests read it: a
// table whose rows are the rows its view shows (books, group rows, group
// footers), then the grid's footer while it is shown, and whose columns are
// the shown columns, those of the first header line, then those of the
// second. Its children are the column headers, then the cells row by row,
// then the filter bar while it is shown. A footer cell reads its summary
// with its kind ("Somma Prezzo: 1234,50").
// A group row reads "Caption : value" in its first cell, which stands for the
// whole strip the grid paints; its other cells are empty and not shown.
//
// Cells are made only when asked for and are kept by row and column until
// the rows or the columns change, so a catalogue of any size costs nothing
// while no assistive technology asks, and then only what it asks for.
class BandedGridAccessible : public QAccessibleWidget, public QAccessibleTableInterface
{
public:
    explicit BandedGridAccessible(BandedGrid* grid);
    ~BandedGridAccessible() override;

    BandedGrid& grid() const;
    // Whether the shown columns are still those the kept cells were made
    // for: moving or resizing a column changes nothing a reader sees unless
    // the shown columns or their order changed.
    bool keepsItsColumns() const;

    // --- QAccessibleInterface
    void* interface_cast(QAccessible::InterfaceType type) override;
    // A grid that shows no row is described by the text it shows instead.
    QString text(QAccessible::Text type) const override;
    int childCount() const override;
    QAccessibleInterface* child(int index) const override;
    int indexOfChild(const QAccessibleInterface* child) const override;
    QAccessibleInterface* childAt(int x, int y) const override;
    QAccessibleInterface* focusChild() const override;

    // --- QAccessibleTableInterface
    QAccessibleInterface* caption() const override { return nullptr; }
    QAccessibleInterface* summary() const override { return nullptr; }
    QAccessibleInterface* cellAt(int row, int column) const override;
    int selectedCellCount() const override;
    QList<QAccessibleInterface*> selectedCells() const override;
    QString columnDescription(int column) const override;
    QString rowDescription(int) const override { return QString(); }
    int selectedColumnCount() const override { return 0; }
    int selectedRowCount() const override;
    int columnCount() const override;
    int rowCount() const override;
    QList<int> selectedColumns() const override { return {}; }
    QList<int> selectedRows() const override;
    bool isColumnSelected(int) const override { return false; }
    bool isRowSelected(int row) const override;
    // Selecting a book focuses it, as a click does; the one selected book
    // cannot be unselected, nor can columns be selected.
    bool selectRow(int row) override;
    bool selectColumn(int) override { return false; }
    bool unselectRow(int) override { return false; }
    bool unselectColumn(int) override { return false; }
    void modelChange(QAccessibleTableModelChangeEvent* event) override;

    // --- For the cells and headers
    // The grid's columns, as indices into its layout, in table order.
    std::vector<int> shownColumns() const;
    QAccessibleInterface* headerAt(int column) const;
    // The shown row that has the focus and whether it holds the selected
    // book: the grid selects the focused book and nothing else.
    int focusedRow() const;
    bool isSelectedRow(int row) const;
    // Where a cell or a header stands on screen, in global coordinates;
    // empty while it is scrolled away or hidden.
    QRect cellRect(int row, int column) const;
    QRect headerRect(int column) const;
    bool isRowOnScreen(int row) const;
    // The last row of the table while the grid's footer is shown.
    bool isGridFooterRow(int row) const;

private:
    // Cells and headers are kept by (row + 1, column), headers at row -1.
    using Key = quint64;
    static Key keyOf(int row, int column);
    QAccessibleInterface* kept(int row, int column) const;
    void forgetChildren();
    bool isFilterBarShown() const;
    int filterBarIndex() const;
    // The top of a shown row on the viewport, -1 while it is not on screen;
    // costs at most the rows of one screen.
    int rowTop(int row) const;
    QRect visiblePart(QRect rect, int layoutColumn) const;

    mutable QHash<Key, QAccessible::Id> m_children;
    // The columns the kept cells were made for.
    mutable std::vector<int> m_keptColumns;
};

// Tells assistive technology what changes in a banded grid: that its rows or
// its shown columns changed, and which cell has the focus when the focused
// row moves or the grid takes the keyboard focus. While no assistive
// technology is active it does nothing at all. The grid owns it.
class BandedGridAccessibility : public QObject
{
    Q_OBJECT

public:
    explicit BandedGridAccessibility(BandedGrid& grid);

protected:
    // Whether an assistive technology listens, and telling it; a test may
    // stand in for it here.
    virtual bool isListened() const;
    virtual void tell(QAccessibleEvent& event);

    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    BandedGridAccessible* table() const;
    void rowsChanged();
    void columnsChanged();
    void focusChanged();

    BandedGrid& m_grid;
};
