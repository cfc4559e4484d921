#include "components/grid/bandedgrid.h"

#include "components/grid/bandedgridaccessible.h"
#include "components/grid/filterdropdown.h"
#include "components/grid/gridfilter.h"
#include "components/grid/gridfilterbar.h"
#include "components/grid/gridmenus.h"
#include "components/grid/gridsummaries.h"
#include "components/texts/componenttexts.h"

#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QPainter>
#include <QPainterPath>
#include <QScrollBar>
#include <QToolTip>

#include <algorithm>

namespace {

constexpr int textPadding = 3;

using RowKind = BandedTableView::Row::Kind;

void paintTriangle(QPainter& painter, const QRect& box, bool down, const QColor& color)
{
    const QPointF c = QRectF(box).center();
    QPainterPath path;
    if (down) {
        path.moveTo(c.x() - 3.5, c.y() - 2);
        path.lineTo(c.x() + 3.5, c.y() - 2);
        path.lineTo(c.x(), c.y() + 2);
    } else {
        path.moveTo(c.x() - 3.5, c.y() + 2);
        path.lineTo(c.x() + 3.5, c.y() + 2);
        path.lineTo(c.x(), c.y() - 2);
    }
    path.closeSubpath();
    painter.fillPath(path, color);
}

} // namespace

BandedGrid::BandedGrid(BandedTableView& view, QWidget* parent)
    : QAbstractScrollArea(parent)
    , m_view(view)
    , m_filterBar(new GridFilterBar(this))
    , m_filter(new GridFilter(*this))
{
    setFocusPolicy(Qt::StrongFocus);
    viewport()->setMouseTracking(true);
    viewport()->setAttribute(Qt::WA_OpaquePaintEvent);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_filterBar->hide();

    connect(&m_view, &BandedTableView::rowsChanged, this, [this] {
        updateScrollBars();
        viewport()->update();
    });
    connect(&m_view, &BandedTableView::filterChanged, this, &BandedGrid::updateFilterBar);
    connect(&m_view, &BandedTableView::searchChanged, this, &BandedGrid::updateFilterBar);
    connect(&m_view, &BandedTableView::layoutChanged, this, [this] {
        looksChanged();
        updateScrollBars();
        viewport()->update();
    });
    connect(&m_view, &BandedTableView::footersChanged, this, [this] {
        updateScrollBars();
        viewport()->update();
    });
    connect(&m_view, &BandedTableView::focusChanged, this, [this] {
        const int focused = m_view.focusedRow();
        if (focused >= 0 && isVisible())
            ensureShown(focused);
        viewport()->update();
    });
    connect(
        m_filterBar, &GridFilterBar::enabledToggled, &m_view, &BandedTableView::setFilterEnabled);
    connect(
        m_filterBar, &GridFilterBar::customizeClicked, this, &BandedGrid::customizeFilterRequested);
    connect(m_filterBar, &GridFilterBar::showAllClicked, this, &BandedGrid::showAllValues);
    updateScrollBars();
    // Made after the connections above: it tells assistive technology of a
    // change once the grid has followed it.
    new BandedGridAccessibility(*this);
}

BandedGrid::~BandedGrid() = default;

// The heights of the grid's parts follow from its looks; they are measured
// once and kept until a look changes.
GridGeometry::Metrics BandedGrid::metrics() const
{
    if (m_metrics)
        return *m_metrics;
    GridGeometry::Metrics m;
    const GridAppearance& appearance = m_view.appearance();
    auto height = [this](const GridLook& look) { return m_fonts.metrics(look).height(); };
    int cellHeight = height(appearance.content);
    int headerHeight = height(appearance.bandHeader);
    for (const GridColumn& column : m_view.layout().columns()) {
        cellHeight = std::max(cellHeight, height(column.contentLook));
        headerHeight = std::max(headerHeight, height(column.headerLook));
    }
    m.lineHeight = cellHeight + 4;
    m.bandHeaderHeight = height(appearance.bandHeader) + 6;
    m.columnHeaderHeight = headerHeight + 6;
    m.groupRowHeight = height(appearance.groupRow) + 8;
    m.groupByBoxHeight = m_groupByBoxShown ? height(appearance.bandHeader) * 2 + 14 : 0;
    m_metrics = m;
    return m;
}

void BandedGrid::looksChanged()
{
    m_metrics.reset();
    m_fonts = GridFonts();
}

GridGeometry BandedGrid::gridGeometry() const
{
    return GridGeometry(m_view.layout(), metrics(), horizontalScrollBar()->value());
}

int BandedGrid::firstShownRow() const
{
    return std::min(verticalScrollBar()->value(), std::max(0, m_view.rowCount() - 1));
}

int BandedGrid::rowHeight(int index) const
{
    const GridGeometry::Metrics m = metrics();
    return m_view.row(index).kind == RowKind::Group ? m.groupRowHeight : 2 * m.lineHeight;
}

int BandedGrid::rowsRoom() const
{
    return rowsBottom() - gridGeometry().rowsTop();
}

int BandedGrid::gridFooterHeight() const
{
    return m_view.gridFooterShown() ? 2 * metrics().lineHeight : 0;
}

// Where the rows end: at the grid's footer, which stays at the bottom.
int BandedGrid::rowsBottom() const
{
    return viewport()->height() - gridFooterHeight();
}

// How many rows from the given one fit on screen; at least one. Costs the
// rows on one screen, wherever they are.
int BandedGrid::rowsThatFit(int from) const
{
    const int room = rowsRoom();
    int used = 0, count = 0;
    for (int i = from; i < m_view.rowCount(); ++i) {
        used += rowHeight(i);
        if (used > room)
            break;
        ++count;
    }
    return std::max(count, 1);
}

// The first row of the screen whose last row is the given one: as many rows
// before it as fit, counted back from it.
int BandedGrid::firstRowEndingAt(int last) const
{
    const int room = rowsRoom();
    int used = rowHeight(last);
    int first = last;
    while (first > 0 && used + rowHeight(first - 1) <= room) {
        used += rowHeight(first - 1);
        --first;
    }
    return first;
}

// The first row from which the last rows fill the screen.
int BandedGrid::lastFirstRow() const
{
    return m_view.rowCount() == 0 ? 0 : firstRowEndingAt(m_view.rowCount() - 1);
}

void BandedGrid::updateScrollBars()
{
    const GridGeometry geometry = gridGeometry();
    verticalScrollBar()->setRange(0, lastFirstRow());
    verticalScrollBar()->setPageStep(rowsThatFit(firstShownRow()));
    verticalScrollBar()->setSingleStep(1);
    const int scrollable = geometry.contentWidth() - viewport()->width();
    horizontalScrollBar()->setRange(0, std::max(0, scrollable));
    horizontalScrollBar()->setPageStep(std::max(1, viewport()->width() - geometry.fixedWidth()));
    horizontalScrollBar()->setSingleStep(20);
}

void BandedGrid::updateFilterBar()
{
    const QString repeated = m_view.repeatedValuesText();
    if (!m_view.hasFilter() && !m_view.hasSearch() && repeated.isEmpty()) {
        m_filterBar->hide();
        setViewportMargins(0, 0, 0, 0);
        return;
    }
    if (m_view.hasFilter())
        m_filterBar->show(m_view.filterText(), m_view.isFilterEnabled());
    else
        m_filterBar->showWithoutFilter();
    m_filterBar->setSearch(m_view.hasSearch() ? m_view.searchText().simplified() : QString());
    m_filterBar->showRepeated(repeated);
    const int height = m_filterBar->sizeHint().height();
    setViewportMargins(0, 0, 0, height);
    const QRect area = viewport()->geometry();
    m_filterBar->setGeometry(area.left(), area.bottom() + 1, area.width(), height);
}

void BandedGrid::resizeEvent(QResizeEvent* event)
{
    QAbstractScrollArea::resizeEvent(event);
    updateFilterBar();
    updateScrollBars();
}

void BandedGrid::scrollContentsBy(int, int)
{
    viewport()->update();
}

// Scrolls as little as brings the row on screen: to its top when it lies
// above, else so that it is the last row shown. The cost is that of one
// screen of rows, however far the row is.
void BandedGrid::ensureShown(int index)
{
    const int first = firstShownRow();
    if (index < first) {
        verticalScrollBar()->setValue(index);
        return;
    }
    if (index < first + rowsThatFit(first))
        return;
    // The footers that close right after the row come on screen with it,
    // as far as the row stays there: Ctrl+End shows the grid's end.
    int last = index;
    while (last + 1 < m_view.rowCount() && !m_view.isFocusable(last + 1)
        && firstRowEndingAt(last + 1) <= index)
        ++last;
    verticalScrollBar()->setValue(firstRowEndingAt(last));
}

void BandedGrid::focusRow(int index)
{
    if (!m_view.isFocusable(index))
        return;
    m_view.setFocusedRow(index);
    ensureShown(index);
    viewport()->update();
}

// The first row from index on that can have the focus, stepping by step,
// else the nearest one the other way.
void BandedGrid::focusRowToward(int index, int step)
{
    int target = m_view.focusableRow(index, step);
    if (target < 0)
        target = m_view.focusableRow(index, -step);
    focusRow(target);
}

int BandedGrid::rowAt(QPoint point) const
{
    const GridGeometry geometry = gridGeometry();
    if (point.y() < geometry.rowsTop() || point.y() >= rowsBottom())
        return -1;
    int top = geometry.rowsTop();
    for (int i = firstShownRow(); i < m_view.rowCount(); ++i) {
        const int height = rowHeight(i);
        if (point.y() < top + height)
            return i;
        top += height;
        if (top > rowsBottom())
            break;
    }
    return -1;
}

int BandedGrid::rowTop(int index) const
{
    int top = gridGeometry().rowsTop();
    for (int i = firstShownRow(); i < index; ++i)
        top += rowHeight(i);
    return top;
}

QString BandedGrid::rowText(int index) const
{
    const BandedTableView::Row row = m_view.row(index);
    if (row.kind != RowKind::Data)
        return row.kind == RowKind::Group ? m_view.groupText(row.group) : QString();
    QStringList values;
    for (int line = 0; line < GridLayout::bandRowCount; ++line) {
        for (const PlacedColumn& placed : m_view.layout().headerLine(line))
            values << m_view.cellText(row.row, placed.column);
    }
    return values.join(u'\t');
}

// --- Painting

void BandedGrid::paintEvent(QPaintEvent*)
{
    QPainter painter(viewport());
    painter.fillRect(viewport()->rect(), palette().color(QPalette::Base));
    const GridGeometry geometry = gridGeometry();
    paintRows(painter, geometry);
    paintGridFooter(painter, geometry);
    paintHeaders(painter, geometry);
    paintGroupByBox(painter, geometry);
    paintDragFeedback(painter);
}

// --- Dragging a header or a band: its image follows the mouse, and a mark
// shows where it lands.

BandedGrid::DragFeedback BandedGrid::dragFeedback() const
{
    const bool dragsHeader
        = m_drag == Drag::Column || m_drag == Drag::GroupButton || m_drag == Drag::Band;
    if (!dragsHeader || !m_dragMoved)
        return {};
    DragFeedback feedback;
    feedback.image = m_dragImage;
    feedback.imageTopLeft = m_dragPoint - m_dragGrip;
    feedback.mark = dropMark(m_dragPoint);
    return feedback;
}

// Where a drop at the point would land, as a thin upright bar: between two
// buttons of the group-by box, between two column headers, or between two
// bands; empty where nothing would happen.
QRect BandedGrid::dropMark(QPoint point) const
{
    const GridGeometry geometry = gridGeometry();
    constexpr int markWidth = 3;
    auto bar = [](int x, int top, int height) {
        return QRect(x - markWidth / 2, top, markWidth, height);
    };
    if (m_drag == Drag::Band) {
        const std::vector<int>& order = m_view.layout().bandOrder();
        int x = geometry.bandHeaderRect(order.front()).left();
        for (const int b : order) {
            const QRect rect = geometry.bandHeaderRect(b);
            if (point.x() < rect.center().x())
                break;
            x = rect.right() + 1;
        }
        return bar(x, geometry.headerTop(), geometry.metrics().bandHeaderHeight);
    }
    if (point.y() < geometry.headerTop()) {
        const int index = groupIndexAt(point);
        const int count = int(m_view.groupedColumns().size());
        const int x = count == 0 ? 6
            : index < count      ? groupButtonRect(index).left() - 3
                                 : groupButtonRect(count - 1).right() + 4;
        return bar(x, 2, geometry.headerTop() - 4);
    }
    int band = 0, row = 0, position = 0;
    if (!geometry.dropPlace(point, band, row, position))
        return {};
    int x = geometry.bandHeaderRect(band).left();
    for (const int c : m_view.layout().rowColumns(band, row)) {
        const QRect header = geometry.columnHeaderRect(c);
        if (point.x() < header.center().x()) {
            x = header.left();
            break;
        }
        x = header.right() + 1;
    }
    return bar(x, geometry.columnHeaderTop(row), geometry.metrics().columnHeaderHeight);
}

void BandedGrid::paintDragFeedback(QPainter& painter) const
{
    const DragFeedback feedback = dragFeedback();
    if (feedback.image.isNull())
        return;
    painter.save();
    if (!feedback.mark.isEmpty()) {
        painter.fillRect(feedback.mark, palette().color(QPalette::Highlight));
        // Arrows above and below the bar point at the gap.
        const int x = feedback.mark.center().x();
        for (const auto& [y, dy] :
            {std::pair {feedback.mark.top(), -1}, std::pair {feedback.mark.bottom() + 1, 1}}) {
            QPainterPath arrow;
            arrow.moveTo(x - 5, y + 6 * dy);
            arrow.lineTo(x + 5, y + 6 * dy);
            arrow.lineTo(x, y);
            arrow.closeSubpath();
            painter.fillPath(arrow, palette().color(QPalette::Highlight));
        }
    }
    painter.setOpacity(0.7);
    painter.drawPixmap(feedback.imageTopLeft, feedback.image);
    painter.restore();
}

void BandedGrid::paintCell(QPainter& painter, const QRect& rect, const GridLook& look,
    const QString& text, Qt::Alignment alignment, bool focused, Overflow overflow) const
{
    const QPalette& colors = palette();
    const bool highlight = focused && hasFocus();
    painter.fillRect(
        rect, highlight ? colors.color(QPalette::Highlight) : look.background.resolve(colors));
    painter.setPen(colors.color(QPalette::Mid));
    painter.drawLine(rect.topRight(), rect.bottomRight());
    painter.drawLine(rect.bottomLeft(), rect.bottomRight());
    if (text.isEmpty())
        return;
    painter.save();
    painter.setClipRect(rect.adjusted(0, 0, -1, -1));
    painter.setFont(m_fonts.font(look));
    painter.setPen(highlight ? colors.color(QPalette::HighlightedText) : look.text.resolve(colors));
    const QRect inner = textRect(rect);
    painter.drawText(inner, int(alignment | Qt::AlignVCenter) | Qt::TextSingleLine,
        fittedText(text, m_fonts.metrics(look), inner.width(), alignment, overflow));
    painter.restore();
}

QRect BandedGrid::textRect(const QRect& cell)
{
    return cell.adjusted(textPadding, 0, -textPadding, -1);
}

BandedGrid::Overflow BandedGrid::overflowOf(Field field)
{
    return fieldDef(field).kind == FieldKind::Text ? Overflow::Elide : Overflow::Hashes;
}

// One line. A number too wide for its cell shows as "#" across the cell,
// as its digits cut off would read as another amount; a text is cut where
// the reader expects its continuation (on the left when right-aligned,
// else on the right) and the cut is marked.
QString BandedGrid::fittedText(const QString& text, const QFontMetrics& metrics, int width,
    Qt::Alignment alignment, Overflow overflow)
{
    QString line = oneLine(text);
    // elidedText() measures a little wider than the text draws, and would
    // cut a text that just fits.
    if (metrics.horizontalAdvance(line) <= width)
        return line;
    if (overflow == Overflow::Hashes)
        return QString(std::max(1, width / metrics.horizontalAdvance(u'#')), u'#');
    return metrics.elidedText(
        line, alignment & Qt::AlignRight ? Qt::ElideLeft : Qt::ElideRight, width);
}

QString BandedGrid::oneLine(QString text)
{
    return text.replace(u'\r', u' ').replace(u'\n', u' ');
}

// --- Tool tips: the whole text of a cell shown cut

// The column whose cell, in a row of two lines from top at a group level,
// holds a point; -1 for none. The scrolling bands pass under the fixed ones.
int BandedGrid::columnAt(QPoint point, int top, int level, QRect* cell) const
{
    const GridGeometry geometry = gridGeometry();
    const GridLayout& layout = m_view.layout();
    const int scrollLeft = geometry.metrics().indicatorWidth + geometry.fixedWidth();
    for (int line = 0; line < GridLayout::bandRowCount; ++line) {
        for (const PlacedColumn& placed : layout.headerLine(line)) {
            if (!layout.band(layout.column(placed.column).band).fixed && point.x() < scrollLeft)
                continue;
            const QRect rect = geometry.cellRect(placed.column, top, level);
            if (!rect.contains(point))
                continue;
            if (cell)
                *cell = rect;
            return placed.column;
        }
    }
    return -1;
}

std::optional<BandedGrid::FooterCell> BandedGrid::footerCellAt(QPoint point) const
{
    QRect rect;
    if (m_view.gridFooterShown() && point.y() >= rowsBottom()) {
        const int column = columnAt(point, rowsBottom(), 0, &rect);
        if (column < 0)
            return std::nullopt;
        return FooterCell {SummaryPlace::GridFooter, -1, column, rect};
    }
    const int index = rowAt(point);
    if (index < 0 || m_view.row(index).kind != RowKind::GroupFooter)
        return std::nullopt;
    const int column = columnAt(point, rowTop(index), m_view.row(index).level, &rect);
    if (column < 0)
        return std::nullopt;
    return FooterCell {SummaryPlace::GroupFooters, m_view.row(index).group, column, rect};
}

std::optional<BandedGrid::CellAt> BandedGrid::cellAt(QPoint point) const
{
    if (const std::optional<FooterCell> footer = footerCellAt(point)) {
        const GridColumn& column = m_view.layout().column(footer->column);
        const QString text = footer->place == SummaryPlace::GridFooter
            ? m_view.gridFooterText(footer->column)
            : m_view.footerText(footer->group, footer->column);
        return CellAt {footer->rect, text, column.footerLook, column.footerAlignment,
            footerOverflow(footer->place, footer->column)};
    }
    const int index = rowAt(point);
    if (index < 0 || m_view.row(index).kind != RowKind::Data)
        return std::nullopt;
    const BandedTableView::Row row = m_view.row(index);
    QRect rect;
    const int c = columnAt(point, rowTop(index), row.level, &rect);
    if (c < 0)
        return std::nullopt;
    const GridColumn& column = m_view.layout().column(c);
    return CellAt {rect, m_view.cellText(row.row, c), column.contentLook, column.alignment,
        overflowOf(column.field)};
}

bool BandedGrid::viewportEvent(QEvent* event)
{
    if (event->type() != QEvent::ToolTip)
        return QAbstractScrollArea::viewportEvent(event);
    const auto* help = static_cast<QHelpEvent*>(event);
    const std::optional<CellAt> cell = cellAt(help->pos());
    const bool cut = cell
        && fittedText(cell->text, m_fonts.metrics(cell->look), textRect(cell->rect).width(),
               cell->alignment, cell->overflow)
            != oneLine(cell->text);
    if (!cut) {
        QToolTip::hideText();
        return true;
    }
    QToolTip::showText(help->globalPos(), cell->text, viewport(), cell->rect);
    return true;
}

// Paints in two layers: the scrolling bands, clipped to their area, then the
// fixed bands over them.
template<typename PaintBand>
void BandedGrid::forEachBandLayer(
    QPainter& painter, const GridGeometry& geometry, PaintBand paint) const
{
    const int scrollLeft = geometry.metrics().indicatorWidth + geometry.fixedWidth();
    painter.save();
    painter.setClipRect(
        QRect(scrollLeft, 0, viewport()->width() - scrollLeft, viewport()->height()));
    paint(false);
    painter.restore();
    paint(true);
}

void BandedGrid::paintHeaders(QPainter& painter, const GridGeometry& geometry) const
{
    const GridLayout& layout = m_view.layout();
    const GridAppearance& appearance = m_view.appearance();
    forEachBandLayer(painter, geometry, [&](bool fixed) {
        for (const int band : layout.bandOrder()) {
            if (layout.band(band).fixed != fixed)
                continue;
            const GridBand& b = layout.band(band);
            paintCell(painter, geometry.bandHeaderRect(band), appearance.bandHeader, b.caption,
                b.headerAlignment, false);
            // The band's header rows, under columns that are grouped away too.
            painter.fillRect(
                QRect(geometry.bandHeaderRect(band).left(), geometry.columnHeaderTop(0), b.width,
                    geometry.rowsTop() - geometry.columnHeaderTop(0)),
                appearance.bandBackground.background.resolve(palette()));
        }
        for (int row = 0; row < GridLayout::bandRowCount; ++row) {
            for (const PlacedColumn& placed : layout.headerLine(row)) {
                const GridColumn& column = layout.column(placed.column);
                if (layout.band(column.band).fixed != fixed)
                    continue;
                const QRect rect = geometry.columnHeaderRect(placed.column);
                QRect textRect = rect;
                const SortOrder order = m_view.sortOrder(placed.column);
                if (order != SortOrder::None)
                    textRect.setRight(textRect.right() - 12);
                paintCell(painter, textRect.united(QRect(textRect.topLeft(), QSize(1, 1))),
                    column.headerLook, column.shownCaption(), column.headerAlignment, false);
                if (order != SortOrder::None) {
                    const QRect mark(rect.right() - 12 - geometry.metrics().filterButtonWidth,
                        rect.top(), 12, rect.height());
                    paintTriangle(painter, mark, order == SortOrder::Descending,
                        column.headerLook.text.resolve(palette()));
                }
                if (placed.column == m_hoverColumn) {
                    const QRect button = geometry.filterButtonRect(placed.column);
                    painter.fillRect(button, palette().color(QPalette::Button));
                    paintTriangle(painter, button, true, palette().color(QPalette::ButtonText));
                }
            }
        }
    });
    // The corner over the row indicators.
    painter.fillRect(QRect(0, geometry.headerTop(), geometry.metrics().indicatorWidth,
                         geometry.rowsTop() - geometry.headerTop()),
        appearance.indicator.background.resolve(palette()));
}

QRect BandedGrid::groupButtonRect(int index) const
{
    const GridGeometry::Metrics m = metrics();
    const QFontMetrics& font = m_fonts.metrics(m_view.appearance().bandHeader);
    const int height = font.height() + 6;
    int left = 6;
    for (int k = 0; k < index; ++k) {
        const GridColumn& column = m_view.layout().column(m_view.groupedColumns()[std::size_t(k)]);
        left += font.horizontalAdvance(column.shownCaption()) + 30;
    }
    const GridColumn& column = m_view.layout().column(m_view.groupedColumns()[std::size_t(index)]);
    const int top = 4 + (index % 2) * (m.groupByBoxHeight - height - 8);
    return {left, top, font.horizontalAdvance(column.shownCaption()) + 24, height};
}

// Where a column dropped at a point of the group-by box joins the grouping.
int BandedGrid::groupIndexAt(QPoint point) const
{
    int index = 0;
    while (index < int(m_view.groupedColumns().size())
        && groupButtonRect(index).center().x() < point.x())
        ++index;
    return index;
}

int BandedGrid::groupButtonAt(QPoint point) const
{
    if (!m_groupByBoxShown)
        return -1;
    for (int k = 0; k < int(m_view.groupedColumns().size()); ++k) {
        if (groupButtonRect(k).contains(point))
            return k;
    }
    return -1;
}

void BandedGrid::paintGroupByBox(QPainter& painter, const GridGeometry& geometry) const
{
    if (!m_groupByBoxShown)
        return;
    const QRect box(0, 0, viewport()->width(), geometry.headerTop());
    painter.fillRect(box, palette().color(QPalette::Dark));
    const GridLook& look = m_view.appearance().bandHeader;
    painter.setFont(m_fonts.font(look));
    if (m_view.groupedColumns().empty()) {
        painter.setPen(palette().color(QPalette::Light));
        painter.drawText(box.adjusted(8, 0, 0, 0), Qt::AlignVCenter | Qt::AlignLeft,
            componentText(u"Drag a column header here to group by that column"));
        return;
    }
    for (int k = 0; k < int(m_view.groupedColumns().size()); ++k) {
        const int column = m_view.groupedColumns()[std::size_t(k)];
        const QRect rect = groupButtonRect(k);
        if (k > 0) {
            const QRect previous = groupButtonRect(k - 1);
            painter.setPen(palette().color(QPalette::Light));
            painter.drawLine(
                previous.center().x(), previous.bottom(), previous.center().x(), rect.center().y());
            painter.drawLine(
                previous.center().x(), rect.center().y(), rect.left(), rect.center().y());
        }
        paintCell(painter, rect, m_view.layout().column(column).headerLook,
            m_view.layout().column(column).shownCaption(), Qt::AlignLeft, false);
        paintTriangle(painter, QRect(rect.right() - 14, rect.top(), 12, rect.height()),
            m_view.sortOrder(column) == SortOrder::Descending,
            m_view.layout().column(column).headerLook.text.resolve(palette()));
    }
}

QRect BandedGrid::expanderRect(const GridGeometry& geometry, int level, int top) const
{
    const int x = geometry.screenX(level * geometry.metrics().groupIndent, true) + 3;
    return {x, top + (geometry.metrics().groupRowHeight - 11) / 2, 11, 11};
}

void BandedGrid::paintIndicator(QPainter& painter, int top, int height, bool focused) const
{
    const QRect rect(0, top, metrics().indicatorWidth, height);
    painter.fillRect(rect, m_view.appearance().indicator.background.resolve(palette()));
    painter.setPen(palette().color(QPalette::Mid));
    painter.drawLine(rect.topRight(), rect.bottomRight());
    painter.drawLine(rect.bottomLeft(), rect.bottomRight());
    if (!focused)
        return;
    const QPointF c = QRectF(rect).center();
    QPainterPath arrow;
    arrow.moveTo(c.x() - 2, c.y() - 4);
    arrow.lineTo(c.x() + 2, c.y());
    arrow.lineTo(c.x() - 2, c.y() + 4);
    arrow.closeSubpath();
    painter.fillPath(arrow, m_view.appearance().indicator.text.resolve(palette()));
}

void BandedGrid::paintRows(QPainter& painter, const GridGeometry& geometry) const
{
    const int count = m_view.rowCount();
    if (count == 0) {
        painter.setPen(palette().color(QPalette::Text));
        painter.setFont(m_fonts.font(m_view.appearance().content));
        painter.drawText(
            QRect(0, geometry.rowsTop(), viewport()->width(), 3 * geometry.metrics().lineHeight),
            Qt::AlignCenter, componentText(u"<No data to display>"));
        return;
    }
    const int focused = m_view.focusedRow();
    int top = geometry.rowsTop();
    for (int i = firstShownRow(); i < count && top < rowsBottom(); ++i) {
        const int height = rowHeight(i);
        switch (m_view.row(i).kind) {
        case RowKind::Data:
            paintDataRow(painter, geometry, i, top, i == focused);
            break;
        case RowKind::Group:
            paintGroupRow(painter, geometry, i, top, i == focused);
            break;
        case RowKind::GroupFooter:
            paintFooterRow(painter, geometry, i, top);
            break;
        }
        paintIndicator(painter, top, height, i == focused);
        top += height;
    }
}

// The two lines of a book or of a group footer: the group indent, then a
// cell under each column header, painted with the given look and text.
template<typename CellOf>
void BandedGrid::paintLines(
    QPainter& painter, const GridGeometry& geometry, int top, int level, CellOf cellOf) const
{
    const GridLayout& layout = m_view.layout();
    forEachBandLayer(painter, geometry, [&](bool fixed) {
        if (fixed && level > 0) {
            painter.fillRect(
                QRect(geometry.screenX(0, true), top, level * geometry.metrics().groupIndent,
                    2 * geometry.metrics().lineHeight),
                m_view.appearance().groupRow.background.resolve(palette()));
        }
        for (int line = 0; line < GridLayout::bandRowCount; ++line) {
            for (const PlacedColumn& placed : layout.headerLine(line)) {
                if (layout.band(layout.column(placed.column).band).fixed == fixed)
                    cellOf(placed.column, geometry.cellRect(placed.column, top, level));
            }
        }
    });
}

void BandedGrid::paintDataRow(
    QPainter& painter, const GridGeometry& geometry, int index, int top, bool focused) const
{
    const BandedTableView::Row row = m_view.row(index);
    const int keyboardColumn = focused && hasFocus() ? focusedColumn() : -1;
    paintLines(painter, geometry, top, row.level, [&](int column, const QRect& rect) {
        const GridColumn& c = m_view.layout().column(column);
        paintCell(painter, rect, c.contentLook, m_view.cellText(row.row, column), c.alignment,
            focused, overflowOf(c.field));
        if (column == keyboardColumn) {
            painter.save();
            painter.setPen(QPen(palette().color(QPalette::HighlightedText), 1, Qt::DotLine));
            painter.drawRect(rect.adjusted(1, 1, -2, -2));
            painter.restore();
        }
    });
}

void BandedGrid::paintGroupRow(
    QPainter& painter, const GridGeometry& geometry, int index, int top, bool focused) const
{
    const BandedTableView::Row row = m_view.row(index);
    const GridLook& look = m_view.appearance().groupRow;
    const int left = geometry.screenX(0, true);
    const int indent = row.level * geometry.metrics().groupIndent;
    const QRect rect(
        left + indent, top, viewport()->width() - left - indent, geometry.metrics().groupRowHeight);
    if (row.level > 0) {
        painter.fillRect(QRect(left, top, indent, rect.height()),
            m_view.appearance().groupRow.background.resolve(palette()));
    }
    paintCell(painter, rect, look, QString(), Qt::AlignLeft, focused);
    const QRect expander = expanderRect(geometry, row.level, top);
    painter.setPen(look.text.resolve(palette()));
    painter.fillRect(expander, palette().color(QPalette::Base));
    painter.drawRect(expander.adjusted(0, 0, -1, -1));
    const QPoint c = expander.center();
    painter.drawLine(c.x() - 2, c.y(), c.x() + 2, c.y());
    if (!m_view.group(row.group).expanded)
        painter.drawLine(c.x(), c.y() - 2, c.x(), c.y() + 2);
    painter.setFont(m_fonts.font(look));
    const bool highlight = focused && hasFocus();
    painter.setPen(
        highlight ? palette().color(QPalette::HighlightedText) : look.text.resolve(palette()));
    painter.drawText(rect.adjusted(expander.width() + 8, 0, 0, 0), Qt::AlignVCenter | Qt::AlignLeft,
        m_view.groupText(row.group));
}

void BandedGrid::paintFooterRow(
    QPainter& painter, const GridGeometry& geometry, int index, int top) const
{
    const BandedTableView::Row row = m_view.row(index);
    paintLines(painter, geometry, top, row.level, [&](int column, const QRect& rect) {
        const GridColumn& c = m_view.layout().column(column);
        paintCell(painter, rect, c.footerLook, m_view.footerText(row.group, column),
            c.footerAlignment, false, footerOverflow(SummaryPlace::GroupFooters, column));
    });
}

// The grid's footer: a strip at the bottom, laid out as a group footer of
// the outermost level, over every shown book.
void BandedGrid::paintGridFooter(QPainter& painter, const GridGeometry& geometry) const
{
    if (!m_view.gridFooterShown())
        return;
    const int top = rowsBottom();
    painter.fillRect(QRect(0, top, viewport()->width(), gridFooterHeight()),
        m_view.appearance().footer.background.resolve(palette()));
    paintLines(painter, geometry, top, 0, [&](int column, const QRect& rect) {
        const GridColumn& c = m_view.layout().column(column);
        paintCell(painter, rect, c.footerLook, m_view.gridFooterText(column), c.footerAlignment,
            false, footerOverflow(SummaryPlace::GridFooter, column));
    });
    paintIndicator(painter, top, gridFooterHeight(), false);
    painter.setPen(palette().color(QPalette::Dark));
    painter.drawLine(0, top, viewport()->width(), top);
}

BandedGrid::Overflow BandedGrid::footerOverflow(SummaryPlace place, int column) const
{
    return m_view.summaries().isNumber(place, column) ? Overflow::Hashes : Overflow::Elide;
}

// --- Mouse

void BandedGrid::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return;
    setFocus(Qt::MouseFocusReason);
    const QPoint point = event->position().toPoint();
    const GridGeometry geometry = gridGeometry();
    m_pressPoint = m_dragPoint = point;
    m_dragMoved = false;
    m_drag = Drag::None;

    if (point.y() >= geometry.rowsTop()) {
        const int index = rowAt(point);
        if (index < 0)
            return;
        const BandedTableView::Row row = m_view.row(index);
        const QRect expander
            = expanderRect(geometry, row.level, rowTop(index)).adjusted(-3, -3, 3, 3);
        if (row.kind == RowKind::Group && expander.contains(point))
            m_view.setExpanded(row.group, !m_view.group(row.group).expanded);
        if (row.kind == RowKind::Data) {
            const int column = columnAt(point, rowTop(index), row.level);
            if (column >= 0)
                m_focusedColumn = column;
        }
        focusRow(std::min(index, m_view.rowCount() - 1)); // a footer takes no focus
        return;
    }
    const int button = groupButtonAt(point);
    if (button >= 0) {
        m_drag = Drag::GroupButton;
        m_dragItem = m_view.groupedColumns()[std::size_t(button)];
        startDragImage(groupButtonRect(button), point);
        return;
    }
    const GridGeometry::Hit hit = geometry.hitHeader(point);
    using Part = GridGeometry::Hit::Part;
    switch (hit.part) {
    case Part::ColumnEdge:
        m_drag = Drag::ResizeColumn;
        m_dragItem = hit.column;
        m_dragStartWidth = geometry.columnWidth(hit.column);
        break;
    case Part::BandEdge:
        m_drag = Drag::ResizeBand;
        m_dragItem = hit.band;
        m_dragStartWidth = m_view.layout().band(hit.band).width;
        break;
    case Part::FilterButton:
        openFilterDropDown(hit.column);
        break;
    case Part::ColumnHeader:
        m_drag = Drag::Column;
        m_dragItem = hit.column;
        startDragImage(geometry.columnHeaderRect(hit.column), point);
        break;
    case Part::BandHeader:
        m_drag = Drag::Band;
        m_dragItem = hit.band;
        startDragImage(geometry.bandHeaderRect(hit.band), point);
        break;
    case Part::GroupByBox:
    case Part::Nothing:
        break;
    }
}

void BandedGrid::mouseMoveEvent(QMouseEvent* event)
{
    const QPoint point = event->position().toPoint();
    const GridGeometry geometry = gridGeometry();
    if (m_drag == Drag::None) {
        const GridGeometry::Hit hit = geometry.hitHeader(point);
        using Part = GridGeometry::Hit::Part;
        const bool edge = hit.part == Part::ColumnEdge || hit.part == Part::BandEdge;
        viewport()->setCursor(edge ? Qt::SplitHCursor : Qt::ArrowCursor);
        const int hover
            = hit.part == Part::ColumnHeader || hit.part == Part::FilterButton ? hit.column : -1;
        if (hover != m_hoverColumn) {
            m_hoverColumn = hover;
            viewport()->update();
        }
        return;
    }
    m_dragPoint = point;
    if ((point - m_pressPoint).manhattanLength() >= QApplication::startDragDistance())
        m_dragMoved = true;
    if (m_dragMoved && !m_dragImage.isNull())
        viewport()->update();
    if (m_drag == Drag::ResizeColumn) {
        m_view.layout().resizeColumn(m_dragItem, m_dragStartWidth + point.x() - m_pressPoint.x());
        m_view.layoutEdited();
    } else if (m_drag == Drag::ResizeBand) {
        m_view.layout().resizeBand(m_dragItem, m_dragStartWidth + point.x() - m_pressPoint.x());
        m_view.layoutEdited();
    }
}

void BandedGrid::mouseReleaseEvent(QMouseEvent* event)
{
    if (m_drag != Drag::None)
        finishDrag(event->position().toPoint());
    m_drag = Drag::None;
    m_dragImage = QPixmap();
    viewport()->update();
}

// The image of what is dragged, taken as it stands on screen when the drag
// starts, and where the mouse holds it.
void BandedGrid::startDragImage(const QRect& rect, QPoint grip)
{
    m_dragImage = viewport()->grab(rect);
    m_dragGrip = grip - rect.topLeft();
}

// A header dropped in the group-by box groups by its column; a grouped
// column dropped on the headers leaves the grouping. A header dropped on the
// headers moves there; a click without moving sorts.
void BandedGrid::finishDrag(QPoint point)
{
    const GridGeometry geometry = gridGeometry();
    const bool inBox = point.y() < geometry.headerTop();
    int band = 0, row = 0, position = 0;
    switch (m_drag) {
    case Drag::Column:
        if (!m_dragMoved) {
            m_view.toggleSort(m_dragItem);
        } else if (inBox) {
            m_view.groupBy(m_dragItem, groupIndexAt(point));
        } else if (geometry.dropPlace(point, band, row, position)) {
            m_view.layout().moveColumn(m_dragItem, band, row, position);
            m_view.layoutEdited();
        }
        break;
    case Drag::GroupButton:
        if (!m_dragMoved) {
            m_view.toggleGroupOrder(m_dragItem);
        } else if (inBox) {
            const int index = groupIndexAt(point);
            const auto& grouped = m_view.groupedColumns();
            const int from
                = int(std::find(grouped.begin(), grouped.end(), m_dragItem) - grouped.begin());
            m_view.groupBy(m_dragItem, index > from ? index - 1 : index);
        } else {
            m_view.ungroup(m_dragItem);
            if (geometry.dropPlace(point, band, row, position)) {
                m_view.layout().moveColumn(m_dragItem, band, row, position);
                m_view.layoutEdited();
            }
        }
        break;
    case Drag::Band:
        if (m_dragMoved) {
            const std::vector<int>& order = m_view.layout().bandOrder();
            int to = 0;
            for (const int b : order) {
                if (geometry.bandHeaderRect(b).center().x() < point.x())
                    ++to;
            }
            const int from = int(std::find(order.begin(), order.end(), m_dragItem) - order.begin());
            m_view.layout().moveBand(m_dragItem, to > from ? to - 1 : to);
            m_view.layoutEdited();
        }
        break;
    case Drag::ResizeColumn:
    case Drag::ResizeBand:
    case Drag::None:
        break;
    }
    updateScrollBars();
    viewport()->update();
}

void BandedGrid::mouseDoubleClickEvent(QMouseEvent* event)
{
    // A double click on a book does nothing; on a header it is two clicks.
    if (event->position().y() < gridGeometry().rowsTop())
        mousePressEvent(event);
}

void BandedGrid::changeEvent(QEvent* event)
{
    QAbstractScrollArea::changeEvent(event);
    if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange) {
        looksChanged();
        updateScrollBars();
    }
}

void BandedGrid::leaveEvent(QEvent* event)
{
    QAbstractScrollArea::leaveEvent(event);
    if (m_hoverColumn >= 0) {
        m_hoverColumn = -1;
        viewport()->update();
    }
}

void BandedGrid::showRepeatedValues(int column)
{
    m_view.showRepeatedValues(column);
}

void BandedGrid::showAllValues()
{
    m_view.showAllValues();
}

void BandedGrid::openFilterDropDown(int column)
{
    if (!m_dropDown) {
        m_dropDown = new FilterDropDown(this);
        connect(m_dropDown, &FilterDropDown::picked, this, &BandedGrid::columnFilterPicked);
    }
    const QRect header = gridGeometry().columnHeaderRect(column);
    m_dropDown->open(column, m_view.distinctValues(column),
        QRect(viewport()->mapToGlobal(header.topLeft()), header.size()));
}

// --- Keys

// The keys move the focus over books and group rows, never onto a footer.
// On a group row Right and "+" expand it, Left and "-" collapse it, Enter
// toggles it; Left on a book goes to its group row, as in a tree.
void BandedGrid::keyPressEvent(QKeyEvent* event)
{
    const int focused = m_view.focusedRow();
    const bool control = event->modifiers() & Qt::ControlModifier;
    const int last = m_view.rowCount() - 1;
    const bool onGroup = focused >= 0 && m_view.row(focused).kind == RowKind::Group;
    switch (event->key()) {
    case Qt::Key_Down:
        focusRowToward(focused < 0 ? 0 : focused + 1, +1);
        break;
    case Qt::Key_Up:
        focusRowToward(focused < 0 ? 0 : std::max(focused - 1, 0), -1);
        break;
    case Qt::Key_PageDown:
    case Qt::Key_PageUp:
        focusRow(pageTarget(focused, event->key() == Qt::Key_PageDown ? +1 : -1));
        break;
    case Qt::Key_Home:
        focusRowToward(0, +1);
        break;
    case Qt::Key_End:
        focusRowToward(last, -1);
        break;
    case Qt::Key_Left:
    case Qt::Key_Right:
        if (control) {
            moveFocusedColumn(event->key() == Qt::Key_Left ? -1 : +1);
            break;
        }
        [[fallthrough]];
    case Qt::Key_Plus:
    case Qt::Key_Minus:
        if (!treeKey(event->key(), focused, onGroup))
            return QAbstractScrollArea::keyPressEvent(event);
        break;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (!onGroup)
            return QAbstractScrollArea::keyPressEvent(event);
        m_view.setExpanded(
            m_view.row(focused).group, !m_view.group(m_view.row(focused).group).expanded);
        break;
    case Qt::Key_Delete:
        deleteFocusedBook();
        break;
    case Qt::Key_Menu:
        openMenuByKeyboard(control);
        break;
    case Qt::Key_F10:
        if (!(event->modifiers() & Qt::ShiftModifier))
            return QAbstractScrollArea::keyPressEvent(event);
        openMenuByKeyboard(control);
        break;
    case Qt::Key_Insert:
        if (control)
            copyFocusedRow();
        break;
    case Qt::Key_C:
        if (control) {
            copyFocusedRow();
            break;
        }
        [[fallthrough]];
    default:
        QAbstractScrollArea::keyPressEvent(event);
        return;
    }
    event->accept();
}

// A screen of rows further in a direction: the focusable row nearest to
// that place on this side of it, else the next one beyond the focused row.
int BandedGrid::pageTarget(int focused, int step) const
{
    const int page = rowsThatFit(firstShownRow());
    const int place = std::clamp(focused + step * page, 0, std::max(m_view.rowCount() - 1, 0));
    const int target = m_view.focusableRow(place, -step);
    if (focused >= 0 && (target - focused) * step > 0)
        return target;
    const int beyond = m_view.focusableRow(focused + step, step);
    return beyond >= 0 ? beyond : focused;
}

// Left, Right, "+" and "-": whether they did something to the groups; else
// Left and Right scroll sideways.
bool BandedGrid::treeKey(int key, int focused, bool onGroup)
{
    const bool grouped = !m_view.groupedColumns().empty();
    const bool opens = key == Qt::Key_Right || key == Qt::Key_Plus;
    if (onGroup) {
        const int group = m_view.row(focused).group;
        const bool expanded = m_view.group(group).expanded;
        if (opens && expanded && key == Qt::Key_Right)
            focusRowToward(focused + 1, +1); // into the group
        else if (!opens && !expanded && key == Qt::Key_Left && m_view.parentRow(focused) >= 0)
            focusRow(m_view.parentRow(focused)); // out to the enclosing group
        else
            m_view.setExpanded(group, opens);
        return true;
    }
    if (grouped && key == Qt::Key_Left && focused >= 0) {
        focusRow(m_view.parentRow(focused));
        return true;
    }
    if (key == Qt::Key_Plus || key == Qt::Key_Minus)
        return false;
    horizontalScrollBar()->triggerAction(key == Qt::Key_Left
            ? QAbstractSlider::SliderSingleStepSub
            : QAbstractSlider::SliderSingleStepAdd);
    return true;
}

// The focused book leaves the catalogue at once, without a question.
void BandedGrid::deleteFocusedBook()
{
    const int focused = m_view.focusedRow();
    CatalogueTable& table = m_view.table();
    if (focused < 0 || m_view.row(focused).kind != RowKind::Data) {
        if (table.recordCount() > 0)
            emit noBookFocused();
        return;
    }
    table.moveToRow(m_view.row(focused).row);
    table.remove();
}

void BandedGrid::copyFocusedRow()
{
    const int focused = m_view.focusedRow();
    if (focused >= 0)
        QGuiApplication::clipboard()->setText(rowText(focused));
}

void BandedGrid::focusInEvent(QFocusEvent* event)
{
    QAbstractScrollArea::focusInEvent(event);
    viewport()->update();
}

void BandedGrid::focusOutEvent(QFocusEvent* event)
{
    QAbstractScrollArea::focusOutEvent(event);
    viewport()->update();
}

// --- Context menus

void BandedGrid::runMenu(QMenu* menu, QPoint globalPos)
{
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(globalPos);
}

void BandedGrid::openHeaderMenu(int column, QPoint globalPos)
{
    runMenu(GridMenus::makeHeaderMenu(*this, column, this), globalPos);
}

void BandedGrid::openFooterMenu(SummaryPlace place, int column, QPoint globalPos)
{
    runMenu(GridMenus::makeFooterMenu(*this, place, column, this), globalPos);
}

// The right button on a header or a grouped column's button opens the
// header's menu, on a footer cell the footer's.
void BandedGrid::contextMenuEvent(QContextMenuEvent* event)
{
    if (event->reason() == QContextMenuEvent::Keyboard) {
        openMenuByKeyboard(event->modifiers() & Qt::ControlModifier);
        return;
    }
    // The viewport's events come here with the viewport's positions.
    const QPoint point = viewport()->mapFromGlobal(event->globalPos());
    if (const std::optional<FooterCell> footer = footerCellAt(point)) {
        openFooterMenu(footer->place, footer->column, event->globalPos());
        return;
    }
    const int button = groupButtonAt(point);
    if (button >= 0) {
        openHeaderMenu(m_view.groupedColumns()[std::size_t(button)], event->globalPos());
        return;
    }
    const GridGeometry::Hit hit = gridGeometry().hitHeader(point);
    using Part = GridGeometry::Hit::Part;
    if (hit.part == Part::ColumnHeader || hit.part == Part::FilterButton
        || hit.part == Part::ColumnEdge)
        openHeaderMenu(hit.column, event->globalPos());
}

// By keyboard, the menus of the focused column, under its cell in the
// focused row, else under its header.
void BandedGrid::openMenuByKeyboard(bool gridFooter)
{
    const int column = focusedColumn();
    if (column < 0)
        return;
    const GridGeometry geometry = gridGeometry();
    const int focused = m_view.focusedRow();
    QPoint at = geometry.columnHeaderRect(column).bottomLeft();
    if (focused >= 0 && focused >= firstShownRow() && rowTop(focused) < rowsBottom()) {
        const QRect cell = geometry.cellRect(column, rowTop(focused), m_view.row(focused).level);
        at = QPoint(cell.left(), std::min(rowTop(focused) + rowHeight(focused), rowsBottom()));
    }
    const QPoint global = viewport()->mapToGlobal(at);
    if (gridFooter && m_view.gridFooterShown()) {
        openFooterMenu(SummaryPlace::GridFooter, column, global);
    } else if (focused >= 0 && m_view.row(focused).kind == RowKind::Group) {
        openFooterMenu(SummaryPlace::GroupFooters, column, global);
    } else {
        openHeaderMenu(column, global);
    }
}

// --- The keyboard's column

std::vector<int> BandedGrid::shownColumns() const
{
    std::vector<int> columns;
    for (int line = 0; line < GridLayout::bandRowCount; ++line) {
        for (const PlacedColumn& placed : m_view.layout().headerLine(line))
            columns.push_back(placed.column);
    }
    return columns;
}

int BandedGrid::focusedColumn() const
{
    const std::vector<int> columns = shownColumns();
    if (std::find(columns.begin(), columns.end(), m_focusedColumn) != columns.end())
        return m_focusedColumn;
    return columns.empty() ? -1 : columns.front();
}

void BandedGrid::setFocusedColumn(int column)
{
    m_focusedColumn = column;
    viewport()->update();
}

// To the next shown column in reading order (the first header line, then
// the second), brought on screen when its band scrolls.
void BandedGrid::moveFocusedColumn(int step)
{
    const std::vector<int> columns = shownColumns();
    if (columns.empty())
        return;
    const auto at = std::find(columns.begin(), columns.end(), focusedColumn());
    const int k = std::clamp(int(at - columns.begin()) + step, 0, int(columns.size()) - 1);
    m_focusedColumn = columns[std::size_t(k)];
    const GridGeometry geometry = gridGeometry();
    const GridLayout& layout = m_view.layout();
    if (!layout.band(layout.column(m_focusedColumn).band).fixed) {
        const QRect header = geometry.columnHeaderRect(m_focusedColumn);
        const int left = geometry.metrics().indicatorWidth + geometry.fixedWidth();
        QScrollBar* bar = horizontalScrollBar();
        if (header.left() < left)
            bar->setValue(bar->value() - (left - header.left()));
        else if (header.right() > viewport()->width())
            bar->setValue(bar->value()
                + std::min(header.right() - viewport()->width(), header.left() - left));
    }
    viewport()->update();
}

// --- The group-by box and best fit

void BandedGrid::setGroupByBoxShown(bool shown)
{
    if (m_groupByBoxShown == shown)
        return;
    m_groupByBoxShown = shown;
    m_metrics.reset();
    updateScrollBars();
    viewport()->update();
}

int BandedGrid::bestWidth(int column) const
{
    const GridGeometry geometry = gridGeometry();
    const GridColumn& c = m_view.layout().column(column);
    const int padding = 2 * textPadding + 2;
    // The header: its caption, beside the sort mark and the filter button.
    int width = m_fonts.metrics(c.headerLook).horizontalAdvance(c.shownCaption()) + padding + 12
        + geometry.metrics().filterButtonWidth;
    width = std::max(width,
        m_fonts.metrics(c.contentLook).horizontalAdvance(oneLine(m_view.longestText(column)))
            + padding);
    const QFontMetrics& footer = m_fonts.metrics(c.footerLook);
    if (m_view.gridFooterShown())
        width = std::max(width, footer.horizontalAdvance(m_view.gridFooterText(column)) + padding);
    if (m_view.groupFootersShown()
        && m_view.summaries().kind(SummaryPlace::GroupFooters, column) != SummaryKind::None) {
        for (int g = 0; g < m_view.groupCount(); ++g)
            width
                = std::max(width, footer.horizontalAdvance(m_view.footerText(g, column)) + padding);
    }
    // The first column of the first band gives way to the group indent.
    const QRect cell = geometry.cellRect(column, 0, m_view.layout().groupedCount());
    const int indent = cell.isNull() ? 0 : geometry.columnWidth(column) - cell.width();
    return width + indent;
}

void BandedGrid::bestFit(int column)
{
    m_view.layout().fitColumn(column, bestWidth(column));
    m_view.layoutEdited();
}

void BandedGrid::bestFitAllColumns()
{
    std::vector<int> widths(m_view.layout().columns().size(), 0);
    for (const int column : shownColumns())
        widths[std::size_t(column)] = bestWidth(column);
    m_view.layout().fitColumns(widths);
    m_view.layoutEdited();
}
