#include "app/statisticscharts.h"

#include "components/grid/bandedtableview.h"
#include "components/texts/componenttexts.h"
#include "statistics/statisticstext.h"

#include <QApplication>
#include <QBarCategoryAxis>
#include <QBarSeries>
#include <QBarSet>
#include <QFontMetricsF>
#include <QGraphicsSimpleTextItem>
#include <QHorizontalBarSeries>
#include <QLegend>
#include <QValueAxis>

#include <algorithm>
#include <cmath>

using namespace Qt::Literals::StringLiterals;

namespace {

// Between a bar's end and its labels, and between labels in a row.
constexpr double labelGap = 6;

} // namespace

ChartLook ChartLook::ofGrid(const BandedTableView& view)
{
    const QPalette palette = QApplication::palette();
    const GridColumn& column = view.layout().column(view.layout().columnOf(Field::Lingua));
    ChartLook look;
    look.titleFont = column.headerLook.font();
    look.titleColor = column.headerLook.text.resolve(palette);
    // The headers' face, not bold: the cells' fixed-width face would make
    // long values too wide beside their bars.
    look.labelFont = column.headerLook.font();
    look.labelFont.setBold(false);
    look.labelColor = column.contentLook.text.resolve(palette);
    look.background = column.contentLook.background.resolve(palette);
    look.bars = look.titleColor;
    look.secondBars = view.appearance().footer.text.resolve(palette);
    return look;
}

QString groupCaption(const ValueGroup& group)
{
    return group.blank ? componentText(u"(Blanks)") : group.text;
}

// --- StatisticsChart

StatisticsChart::StatisticsChart(const ChartLook& look, const RegionalSettings& settings)
    : m_look(look)
    , m_settings(settings)
{
    setAnimationOptions(QChart::NoAnimation);
    setBackgroundBrush(look.background);
    setBackgroundRoundness(0);
    setDropShadowEnabled(false);
    setTitleFont(look.titleFont);
    setTitleBrush(look.titleColor);
    setMargins(QMargins(6, 4, 6, 4));
    legend()->setVisible(false);
    legend()->setFont(look.labelFont);
    legend()->setLabelColor(look.labelColor);
    connect(this, &QChart::plotAreaChanged, this, &StatisticsChart::placeLabels);
}

void StatisticsChart::addSeries(QAbstractBarSeries* series, Qt::Orientation orientation)
{
    m_series = series;
    m_orientation = orientation;
    series->setBarWidth(0.7);
    QChart::addSeries(series);
    m_categories = new QBarCategoryAxis(this);
    m_values = new QValueAxis(this);
    for (QAbstractAxis* axis :
        {static_cast<QAbstractAxis*>(m_categories), static_cast<QAbstractAxis*>(m_values)}) {
        axis->setLabelsFont(m_look.labelFont);
        axis->setLabelsBrush(m_look.labelColor);
        axis->setGridLineVisible(axis == m_values);
    }
    // The chart writes the categories itself, whatever room each has: the
    // axis would cut them to dots where it finds too little.
    m_categories->setLabelsVisible(false);
    m_values->setTickType(QValueAxis::TicksDynamic);
    m_values->setTickAnchor(0);
    m_values->setLabelFormat(u"%.0f"_s);
    const bool horizontal = orientation == Qt::Horizontal;
    addAxis(m_categories, horizontal ? Qt::AlignLeft : Qt::AlignBottom);
    addAxis(m_values, horizontal ? Qt::AlignBottom : Qt::AlignLeft);
    series->attachAxis(m_categories);
    series->attachAxis(m_values);
    // Tick labels of the value axis as the regional settings write numbers.
    setLocalizeNumbers(true);
    setLocale(m_settings.collationLocale());
}

QBarSet* StatisticsChart::addSet(const QString& name, const QColor& color)
{
    auto* set = new QBarSet(name, this);
    set->setColor(color);
    set->setBorderColor(color);
    m_series->append(set);
    m_sets.push_back(set);
    m_labels.emplace_back();
    return set;
}

int StatisticsChart::barCount() const
{
    return m_categories ? int(m_categories->count()) : 0;
}

// Horizontal bars stand from the bottom up: the first bar is given last, to
// stand on top.
int StatisticsChart::slotOf(int bar) const
{
    return m_orientation == Qt::Horizontal ? barCount() - 1 - bar : bar;
}

namespace {

QGraphicsSimpleTextItem* newLabel(QGraphicsItem* chart, const ChartLook& look, const QColor& color)
{
    auto* item = new QGraphicsSimpleTextItem(chart);
    item->setFont(look.labelFont);
    item->setBrush(color);
    item->setZValue(10);
    return item;
}

void resizeLabels(std::vector<QGraphicsSimpleTextItem*>& items, std::size_t count,
    QGraphicsItem* chart, const ChartLook& look, const QColor& color)
{
    while (items.size() < count)
        items.push_back(newLabel(chart, look, color));
    while (items.size() > count) {
        delete items.back();
        items.pop_back();
    }
}

} // namespace

void StatisticsChart::showBars(const QStringList& categories,
    std::vector<std::vector<double>> values, const std::vector<QStringList>& labels)
{
    // Changes move the plot area; the labels are placed once all is done,
    // not from within each change.
    m_placing = true;
    // The axis only numbers the categories: it measures every text it holds
    // at each change of the value axis's range, and numbers are quick to
    // measure.
    QStringList numbers;
    for (qsizetype i = 0; i < categories.size(); ++i)
        numbers << QString::number(i + 1);
    if (m_categories->categories() != numbers)
        m_categories->setCategories(numbers);
    const bool upwards = m_orientation == Qt::Horizontal;
    for (std::size_t s = 0; s < m_sets.size(); ++s) {
        QBarSet& set = *m_sets[s];
        QList<qreal> bars(values[s].begin(), values[s].end());
        if (upwards)
            std::reverse(bars.begin(), bars.end());
        if (set.count() != bars.size()) {
            set.remove(0, set.count());
            set.append(bars);
        } else {
            // QBarSet counts its values in int.
            for (int i = 0; i < int(bars.size()); ++i) {
                if (set.at(i) != bars[i])
                    set.replace(i, bars[i]);
            }
        }
        // Beside bars of several sets, each label has its set's colour.
        resizeLabels(m_labels[s], values[s].size(), this, m_look,
            m_sets.size() > 1 ? set.color() : m_look.labelColor);
        for (std::size_t i = 0; i < values[s].size(); ++i) {
            QGraphicsSimpleTextItem& item = *m_labels[s][i];
            if (item.text() != labels[s][qsizetype(i)])
                item.setText(labels[s][qsizetype(i)]);
            item.setVisible(values[s][i] != 0);
        }
    }
    resizeLabels(m_categoryLabels, std::size_t(categories.size()), this, m_look, m_look.labelColor);
    m_categoryTexts = categories;
    m_shownValues = std::move(values);
    const double step = stepFor(largestValue());
    bool turned = false;
    setScale(reach(step, &turned), step);
    m_placing = false;
    placeLabels();
}

double StatisticsChart::largestValue() const
{
    double largest = 0;
    for (const std::vector<double>& set : m_shownValues) {
        for (const double value : set)
            largest = std::max(largest, value);
    }
    return largest;
}

// A step of 1, 2 or 5 times a power of ten for the value axis, with room
// for each tick's number along the axis.
double StatisticsChart::stepFor(double largest) const
{
    const QRectF area = plotArea();
    const QFontMetricsF metrics(m_look.labelFont);
    double parts = 6;
    if (!area.isEmpty()) {
        const bool horizontal = m_orientation == Qt::Horizontal;
        const double number = horizontal
            ? metrics.horizontalAdvance(
                m_settings.collationLocale().toString(qint64(std::ceil(largest * 1.5))))
            : metrics.height();
        const double length = horizontal ? area.width() : area.height();
        parts = std::clamp(std::floor(length / (number + 24)), 1.0, 6.0);
    }
    if (largest <= 0)
        return 1;
    const double rough = largest / parts;
    const double power = std::pow(10.0, std::floor(std::log10(rough)));
    for (const double factor : {1.0, 2.0, 5.0}) {
        if (factor * power >= rough)
            return std::max(1.0, factor * power);
    }
    return std::max(1.0, 10 * power);
}

double StatisticsChart::setOffset(int set) const
{
    const double width = m_series->barWidth();
    const auto sets = double(m_sets.size());
    return -width / 2 + (set + 0.5) * width / sets;
}

QPointF StatisticsChart::barEnd(int set, int bar) const
{
    return positionOf(m_shownValues[std::size_t(set)][std::size_t(bar)], bar, set);
}

QPointF StatisticsChart::positionOf(double value, int bar, int set) const
{
    const double at = slotOf(bar) + setOffset(set);
    // QChart maps without changing anything, though not declared const.
    auto& chart = const_cast<StatisticsChart&>(*this);
    return chart.mapToPosition(
        m_orientation == Qt::Horizontal ? QPointF(value, at) : QPointF(at, value), m_series);
}

// Where the middle of a category stands across the bars.
double StatisticsChart::categoryCentre(int bar) const
{
    auto& chart = const_cast<StatisticsChart&>(*this);
    const QPointF centre
        = m_orientation == Qt::Horizontal ? QPointF(0, slotOf(bar)) : QPointF(slotOf(bar), 0);
    const QPointF at = chart.mapToPosition(centre, m_series);
    return m_orientation == Qt::Horizontal ? at.y() : at.x();
}

// How far the value axis reaches, in quarters of a step, for the labels to
// fit beyond the longest bar; and whether the labels of vertical bars are
// turned on their side, as they are when the bars are too narrow for them.
double StatisticsChart::reach(double step, bool* turned) const
{
    double largest = 0, widestRow = 0, widest = 0, highest = 0;
    const int count = int(m_shownValues.empty() ? 0 : m_shownValues.front().size());
    for (int bar = 0; bar < count; ++bar) {
        double row = 0;
        for (std::size_t s = 0; s < m_sets.size(); ++s) {
            largest = std::max(largest, m_shownValues[s][std::size_t(bar)]);
            const QRectF box = m_labels[s][std::size_t(bar)]->boundingRect();
            row += box.width() + labelGap;
            widest = std::max(widest, box.width());
            highest = std::max(highest, box.height());
        }
        widestRow = std::max(widestRow, row);
    }
    const QRectF area = plotArea();
    const bool horizontal = m_orientation == Qt::Horizontal;
    *turned = !horizontal && count > 0 && widest + 2 > area.width() / count;
    const double length = horizontal ? area.width() : area.height();
    if (area.isEmpty() || largest <= 0)
        return std::max(largest, step);
    const double labels = horizontal ? widestRow : *turned ? widest : highest;
    // The bars keep at least a quarter of the length, whatever the labels.
    const double room = std::max(length - labels - labelGap, length / 4);
    const double quarter = step / 4;
    return std::max(std::ceil(largest * length / room / quarter) * quarter, step);
}

// A finer step follows a shorter range, never the other way round: the axis
// would make a label for each step of the longer range on the way.
void StatisticsChart::setScale(double max, double step)
{
    const bool finer = step < m_values->tickInterval();
    if (!finer && step != m_values->tickInterval())
        m_values->setTickInterval(step);
    if (max != m_values->max() || m_values->min() != 0)
        m_values->setRange(0, max);
    if (finer)
        m_values->setTickInterval(step);
}

void StatisticsChart::placeLabels()
{
    // Making room moves the plot area, which asks to place the labels
    // again: once more, here, until the chart stands still (an axis whose
    // labels grow with its range could go to and fro: a few rounds only).
    if (m_placing) {
        m_placeAgain = true;
        return;
    }
    m_placing = true;
    for (int round = 0; round < 4; ++round) {
        m_placeAgain = false;
        placeLabelsOnce();
        if (!m_placeAgain)
            break;
    }
    m_placing = false;
}

void StatisticsChart::placeLabelsOnce()
{
    if (m_sets.empty())
        return;
    const QRectF area = plotArea();
    const int count = barCount();
    if (area.isEmpty() || count == 0)
        return;
    if (!makeRoomForCategories(area))
        return;
    const bool horizontal = m_orientation == Qt::Horizontal;
    // Few categories would make bars as thick as walls.
    const double slot = (horizontal ? area.height() : area.width()) / count;
    const double thickest = 24.0 * double(m_sets.size());
    const double barWidth = std::min(0.7, thickest / slot);
    if (std::abs(m_series->barWidth() - barWidth) > 1e-9)
        m_series->setBarWidth(barWidth);
    const double step = stepFor(largestValue());
    bool turned = false;
    setScale(reach(step, &turned), step);
    if (m_placeAgain)
        return;

    placeCategories(area);
    for (int bar = 0; bar < count; ++bar) {
        if (horizontal) {
            double x = 0;
            for (std::size_t s = 0; s < m_sets.size(); ++s)
                x = std::max(x, barEnd(int(s), bar).x());
            x += labelGap;
            const double centre = categoryCentre(bar);
            for (std::size_t s = 0; s < m_sets.size(); ++s) {
                QGraphicsSimpleTextItem& item = *m_labels[s][std::size_t(bar)];
                const QRectF box = item.boundingRect();
                item.setPos(x, centre - box.height() / 2);
                if (item.isVisible())
                    x += box.width() + labelGap;
            }
            continue;
        }
        for (std::size_t s = 0; s < m_sets.size(); ++s) {
            QGraphicsSimpleTextItem& item = *m_labels[s][std::size_t(bar)];
            const QPointF end = barEnd(int(s), bar);
            const QRectF box = item.boundingRect();
            item.setRotation(turned ? -90 : 0);
            if (turned)
                item.setPos(end.x() - box.height() / 2, end.y() - 4);
            else
                item.setPos(end.x() - box.width() / 2, end.y() - box.height() - 2);
        }
    }
}

// The categories' texts, each cut short with dots when wider than half the
// chart (the whole of it as the item's tip); under vertical bars too
// narrow for them, turned to read upwards.
void StatisticsChart::fitCategories()
{
    const QFontMetricsF metrics(m_look.labelFont);
    const double most = size().width() * 0.5;
    for (std::size_t bar = 0; bar < m_categoryLabels.size(); ++bar) {
        QGraphicsSimpleTextItem& item = *m_categoryLabels[bar];
        const QString& text = m_categoryTexts[qsizetype(bar)];
        const QString shown = metrics.elidedText(text, Qt::ElideRight, most);
        if (item.text() != shown)
            item.setText(shown);
        item.setToolTip(shown == text ? QString() : text);
    }
}

bool StatisticsChart::categoriesTurned(const QRectF& area) const
{
    if (m_orientation == Qt::Horizontal || m_categoryLabels.empty())
        return false;
    double widest = 0;
    for (const QGraphicsSimpleTextItem* item : m_categoryLabels)
        widest = std::max(widest, item->boundingRect().width());
    return widest + 8 > area.width() / double(m_categoryLabels.size());
}

// The margin beside the category axis makes room for the categories: on
// the left of horizontal bars, under vertical ones. False when it had to
// change, which moves the plot area.
bool StatisticsChart::makeRoomForCategories(const QRectF& area)
{
    fitCategories();
    double widest = 0, highest = 0;
    for (const QGraphicsSimpleTextItem* item : m_categoryLabels) {
        widest = std::max(widest, item->boundingRect().width());
        highest = std::max(highest, item->boundingRect().height());
    }
    QMargins room = margins();
    if (m_orientation == Qt::Horizontal)
        room.setLeft(int(std::ceil(widest)) + 10);
    else
        room.setBottom(int(std::ceil(categoriesTurned(area) ? widest : highest)) + 8);
    if (room == margins())
        return true;
    setMargins(room);
    return false;
}

void StatisticsChart::placeCategories(const QRectF& area)
{
    const bool turned = categoriesTurned(area);
    for (std::size_t bar = 0; bar < m_categoryLabels.size(); ++bar) {
        QGraphicsSimpleTextItem& item = *m_categoryLabels[bar];
        const QRectF box = item.boundingRect();
        const double centre = categoryCentre(int(bar));
        item.setRotation(turned ? -90 : 0);
        if (m_orientation == Qt::Horizontal)
            item.setPos(area.left() - 6 - box.width(), centre - box.height() / 2);
        else if (turned)
            item.setPos(centre - box.height() / 2, area.bottom() + 4 + box.width());
        else
            item.setPos(centre - box.width() / 2, area.bottom() + 4);
    }
}

int StatisticsChart::barAt(QPointF point) const
{
    const QRectF area = plotArea();
    const int count = barCount();
    if (count == 0 || area.isEmpty())
        return -1;
    const QPointF value = const_cast<StatisticsChart&>(*this).mapToValue(point, m_series);
    if (m_orientation == Qt::Horizontal) {
        if (point.y() < area.top() || point.y() > area.bottom() || point.x() > area.right())
            return -1;
        const int slot = int(std::lround(value.y()));
        return slot >= 0 && slot < count ? slotOf(slot) : -1;
    }
    if (point.x() < area.left() || point.x() > area.right() || point.y() < area.top())
        return -1;
    const int bar = int(std::lround(value.x()));
    return bar >= 0 && bar < count ? bar : -1;
}

// --- The three charts

void GroupChart::show(const GroupRanking& ranking, const QString& columnCaption)
{
    if (!m_series) {
        addSeries(new QHorizontalBarSeries(this), Qt::Horizontal);
        addSet(u"Libri"_s, m_look.bars);
    }
    setTitle(u"Libri per %1"_s.arg(columnCaption.toLower()));
    m_groups = ranking.largest;
    QStringList categories, labels;
    std::vector<double> books;
    for (const ValueGroup& group : m_groups) {
        categories << groupCaption(group);
        books.push_back(double(group.books));
        labels << StatisticsText::count(group.books, m_settings);
    }
    if (ranking.otherBooks > 0) {
        categories << u"Altri"_s;
        books.push_back(double(ranking.otherBooks));
        labels << StatisticsText::count(ranking.otherBooks, m_settings);
    }
    showBars(categories, {books}, {labels});
}

std::optional<ValueGroup> GroupChart::groupOf(int bar) const
{
    if (bar < 0 || std::size_t(bar) >= m_groups.size())
        return std::nullopt;
    return m_groups[std::size_t(bar)];
}

void YearChart::show(const std::vector<YearBucket>& buckets)
{
    if (!m_series) {
        addSeries(new QBarSeries(this), Qt::Vertical);
        addSet(u"Libri"_s, m_look.bars);
        setTitle(u"Anno di pubblicazione"_s);
    }
    QStringList categories, labels;
    std::vector<double> books;
    for (const YearBucket& bucket : buckets) {
        categories << bucket.label;
        books.push_back(double(bucket.books));
        labels << StatisticsText::count(bucket.books, m_settings);
    }
    showBars(categories, {books}, {labels});
}

void ValueChart::show(const GroupRanking& ranking, const QString& columnCaption)
{
    if (!m_series) {
        addSeries(new QHorizontalBarSeries(this), Qt::Horizontal);
        addSet(u"Prezzo"_s, m_look.bars);
        addSet(u"Costo"_s, m_look.secondBars);
        legend()->setVisible(true);
        legend()->setAlignment(Qt::AlignBottom);
        // The bars carry their amounts; the axis only its grid.
        m_values->setLabelsVisible(false);
    }
    setTitle(u"Valore per %1"_s.arg(columnCaption.toLower()));
    m_groups.assign(ranking.largest.begin(),
        ranking.largest.begin() + std::ptrdiff_t(std::min(bars, ranking.largest.size())));
    QStringList categories;
    std::vector<std::vector<double>> sums(2);
    std::vector<QStringList> labels(2);
    for (const ValueGroup& group : m_groups) {
        categories << groupCaption(group);
        sums[0].push_back(group.prezzo);
        sums[1].push_back(group.costo);
        labels[0] << StatisticsText::amount(group.prezzo, m_settings);
        labels[1] << StatisticsText::amount(group.costo, m_settings);
    }
    showBars(categories, sums, labels);
}

std::optional<ValueGroup> ValueChart::groupOf(int bar) const
{
    if (bar < 0 || std::size_t(bar) >= m_groups.size())
        return std::nullopt;
    return m_groups[std::size_t(bar)];
}
