#pragma once

#include "components/grid/bandedtableview.h"
#include "components/grid/gridgeometry.h"

#include <QAbstractScrollArea>
#include <QPixmap>
#include <QPoint>

#include <optional>

class FilterDropDown;
enum class SummaryPlace : unsigned char;
class GridFilter;
class GridFilterBar;
class QMenu;

// What the user picked in a column's filter drop-down.
struct ColumnFilterPick
{
    enum class Kind { All, Custom, Blanks, NonBlanks, Value };
    Kind kind = Kind::All;
    QString value;
};

// The banded grid: paints what its view state shows, only the rows on
// screen, and turns the user's mouse and keys into changes of the view (sort,
// group, expand, move and resize columns and bands, focus) or of the table
// (Delete removes the focused book at once). Assistive technology reads it
// as a table (BandedGridAccessible).
class BandedGrid : public QAbstractScrollArea
{
    Q_OBJECT

public:
    explicit BandedGrid(BandedTableView& view, QWidget* parent = nullptr);
    ~BandedGrid() override;

    BandedTableView& view() const { return m_view; }
    GridGeometry gridGeometry() const;
    int firstShownRow() const;
    // The height of a shown row on screen.
    int rowHeight(int index) const;
    // The shown row at a point of the viewport, -1 for none, and where a
    // shown row starts.
    int rowAt(QPoint point) const;
    int rowTop(int index) const;
    // Where the rows end: at the top of the grid's footer, which stays at
    // the bottom of the viewport while it is shown.
    int rowsBottom() const;

    // The text of a shown data row as it is copied: its values, TAB between
    // them, in the order of the columns.
    QString rowText(int index) const;

    // What a cell shows of a value too wide for it: a text cut with an
    // ellipsis, or, for a number or a date, whose digits cut off would read
    // as another value, a row of "#".
    enum class Overflow : unsigned char { Elide, Hashes };
    // The overflow of a column's values.
    static Overflow overflowOf(Field field);
    // The text of a cell as it is painted in a given width: on one line, and
    // marked as its overflow says where it does not fit.
    static QString fittedText(const QString& text, const QFontMetrics& metrics, int width,
        Qt::Alignment alignment, Overflow overflow = Overflow::Elide);

    // While a header or a band is dragged: its image, where it is drawn, and
    // the mark of where it would land (empty where nothing would happen).
    struct DragFeedback
    {
        QPixmap image;
        QPoint imageTopLeft;
        QRect mark;
    };
    DragFeedback dragFeedback() const;

    // A cell of a group footer or of the grid's footer on screen: its
    // place, its group (-1 in the grid's footer), its column.
    struct FooterCell
    {
        SummaryPlace place;
        int group;
        int column;
        QRect rect;
    };
    std::optional<FooterCell> footerCellAt(QPoint point) const;

    // Opens the filter drop-down of a column, as its button does.
    void openFilterDropDown(int column);

    // The context menus: of a column's header (also of a grouped column's
    // button in the group-by box), and of a column's cells in the group
    // footers or in the grid's footer. The mouse's right button opens them
    // there; the Menu key or Shift+F10 opens, for the focused column, the
    // header's menu on a book, the group footers' menu on a group row, and
    // with Ctrl held the grid footer's menu.
    void openHeaderMenu(int column, QPoint globalPos);
    void openFooterMenu(SummaryPlace place, int column, QPoint globalPos);

    // The column the keyboard works on: its cell in the focused row is
    // marked, and the menus opened by keyboard are its. Ctrl+Left and
    // Ctrl+Right move it among the shown columns, a click takes it there.
    int focusedColumn() const;
    void setFocusedColumn(int column);

    bool groupByBoxShown() const { return m_groupByBoxShown; }
    void setGroupByBoxShown(bool shown);

    // Best fit: a column takes the width its longest shown text needs, its
    // caption, sort mark and filter button, and its footers' texts, included.
    // The longest text is the one with the most characters (the grid's cell
    // fonts are fixed-pitch), measured once.
    int bestWidth(int column) const;
    void bestFit(int column);
    void bestFitAllColumns();
    // Shows only the books whose value in the column is repeated, as the
    // view does (BandedTableView::showRepeatedValues), with the focused book
    // in sight; showAllValues() shows every book again.
    void showRepeatedValues(int column);
    void showAllValues();
    GridFilterBar* filterBar() const { return m_filterBar; }
    // What the drop-downs and the filter dialogs do to the view's filter.
    GridFilter& filter() const { return *m_filter; }

signals:
    void columnFilterPicked(int column, const ColumnFilterPick& pick);
    // "Customize..." on the filter bar.
    void customizeFilterRequested();
    // Delete was pressed with no book focused (the focus on a group row, or
    // no book shown) while the catalogue holds books.
    void noBookFocused();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void changeEvent(QEvent* event) override;
    bool viewportEvent(QEvent* event) override;

private:
    enum class Drag { None, Column, Band, ResizeColumn, ResizeBand, GroupButton };

    // A cell of a book or a group footer on screen.
    struct CellAt
    {
        QRect rect;
        QString text;
        GridLook look;
        Qt::Alignment alignment;
        Overflow overflow;
    };
    std::optional<CellAt> cellAt(QPoint point) const;
    int columnAt(QPoint point, int top, int level, QRect* cell = nullptr) const;
    static QRect textRect(const QRect& cell);
    // Line breaks shown as spaces.
    static QString oneLine(QString text);

    GridGeometry::Metrics metrics() const;
    // The looks or the fonts changed: fonts and heights are measured anew.
    void looksChanged();
    void updateScrollBars();
    void updateFilterBar();
    void ensureShown(int index);
    void focusRow(int index);
    void focusRowToward(int index, int step);
    int pageTarget(int focused, int step) const;
    bool treeKey(int key, int focused, bool onGroup);
    int rowsRoom() const;
    int gridFooterHeight() const;
    int rowsThatFit(int from) const;
    int firstRowEndingAt(int last) const;
    int lastFirstRow() const;

    void paintGroupByBox(QPainter& painter, const GridGeometry& geometry) const;
    void paintHeaders(QPainter& painter, const GridGeometry& geometry) const;
    void paintRows(QPainter& painter, const GridGeometry& geometry) const;
    void paintDataRow(
        QPainter& painter, const GridGeometry& geometry, int index, int top, bool focused) const;
    void paintGroupRow(
        QPainter& painter, const GridGeometry& geometry, int index, int top, bool focused) const;
    void paintFooterRow(QPainter& painter, const GridGeometry& geometry, int index, int top) const;
    void paintGridFooter(QPainter& painter, const GridGeometry& geometry) const;
    Overflow footerOverflow(SummaryPlace place, int column) const;
    void paintIndicator(QPainter& painter, int top, int height, bool focused) const;
    void paintCell(QPainter& painter, const QRect& rect, const GridLook& look, const QString& text,
        Qt::Alignment alignment, bool focused, Overflow overflow = Overflow::Elide) const;
    template<typename PaintBand>
    void forEachBandLayer(QPainter& painter, const GridGeometry& geometry, PaintBand paint) const;
    template<typename CellOf>
    void paintLines(
        QPainter& painter, const GridGeometry& geometry, int top, int level, CellOf cellOf) const;

    QRect groupButtonRect(int index) const;
    int groupButtonAt(QPoint point) const;
    int groupIndexAt(QPoint point) const;
    QRect expanderRect(const GridGeometry& geometry, int level, int top) const;
    void finishDrag(QPoint point);
    void startDragImage(const QRect& rect, QPoint grip);
    QRect dropMark(QPoint point) const;
    void paintDragFeedback(QPainter& painter) const;
    void deleteFocusedBook();
    void openMenuByKeyboard(bool gridFooter);
    void moveFocusedColumn(int step);
    std::vector<int> shownColumns() const;
    // Runs a menu made for the moment, then drops it.
    void runMenu(QMenu* menu, QPoint globalPos);
    void copyFocusedRow();

    BandedTableView& m_view;
    GridFonts m_fonts;
    mutable std::optional<GridGeometry::Metrics> m_metrics;
    GridFilterBar* m_filterBar;
    GridFilter* m_filter;
    FilterDropDown* m_dropDown = nullptr;

    Drag m_drag = Drag::None;
    QPoint m_pressPoint;
    QPoint m_dragPoint;
    int m_dragItem = -1; // column or band
    int m_dragStartWidth = 0;
    bool m_dragMoved = false;
    QPixmap m_dragImage;
    QPoint m_dragGrip;
    int m_hoverColumn = -1;
    int m_focusedColumn = -1; // -1: the first shown column
    bool m_groupByBoxShown = true;
};
