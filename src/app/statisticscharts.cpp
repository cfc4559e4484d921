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

// A step of 1, 2 or 5 times a power of ten that cuts the range into at
// most about six parts.
double niceStep(double range)
{
    if (range <= 0)
        return 1;
    const double rough = range / 6;
    const double power = std::pow(10.0, std::floor(std::log10(rough)));
    for (const double factor : {1.0, 2.0, 5.0}) {
        if (factor * power >= rough)
            return factor * power;
    }
    return 10 * power;
}

// Categories must differ: a value shown like another ("(Vuoti)" typed as a
// value, say) gets invisible marks of its own.
QStringList distinctCategories(QStringList categories)
{
    for (qsizetype i = 0; i < categories.size(); ++i) {
        while (categories.indexOf(categories[i]) < i)
            categories[i] += QChar(0x200B);
    }
    return categories;
}

} // namespace

ChartLook ChartLook::ofGrid(const BandedTableView& view)
{
    const QPalette palette = QApplication::palette();
    const GridColumn& column = view.layout().column(view.layout().columnOf(Field::Lingua));
    ChartLook look;
    look.titleFont = column.headerLook.font();
    look.titleColor = column.headerLook.text.resolve(palette);
    look.labelFont = column.contentLook.font();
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
    m_values->setTickType(QValueAxis::TicksDynamic);
    m_values->setTickAnchor(0);
    m_values->setLabelFormat(u"%.0f"_s);
    if (orientation == Qt::Horizontal) {
        // The first category on top.
        m_categories->setReverse(true);
        addAxis(m_categories, Qt::AlignLeft);
        addAxis(m_values, Qt::AlignBottom);
    } else {
        addAxis(m_categories, Qt::AlignBottom);
        addAxis(m_values, Qt::AlignLeft);
    }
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
    return int(m_categories->count());
}

void StatisticsChart::showBars(const QStringList& categories,
    const std::vector<std::vector<double>>& values, const std::vector<QStringList>& labels)
{
    const QStringList shown = distinctCategories(categories);
    if (m_categories->categories() != shown)
        m_categories->setCategories(shown);
    double largest = 0;
    for (std::size_t s = 0; s < m_sets.size(); ++s) {
        QBarSet& set = *m_sets[s];
        const QList<qreal> bars(values[s].begin(), values[s].end());
        for (const double value : bars)
            largest = std::max(largest, value);
        if (set.count() != bars.size()) {
            set.remove(0, set.count());
            set.append(bars);
        } else {
            for (qsizetype i = 0; i < bars.size(); ++i) {
                if (set.at(i) != bars[i])
                    set.replace(i, bars[i]);
            }
        }
        std::vector<QGraphicsSimpleTextItem*>& items = m_labels[s];
        while (items.size() < std::size_t(bars.size())) {
            auto* item = new QGraphicsSimpleTextItem(this);
            item->setFont(m_look.labelFont);
            item->setBrush(m_look.labelColor);
            item->setZValue(10);
            items.push_back(item);
        }
        while (items.size() > std::size_t(bars.size())) {
            delete items.back();
            items.pop_back();
        }
        for (std::size_t i = 0; i < items.size(); ++i) {
            items[i]->setText(labels[s][qsizetype(i)]);
            items[i]->setVisible(values[s][i] != 0);
        }
    }
    const double step = niceStep(largest);
    m_values->setTickInterval(step);
    m_values->setRange(0, std::max(largest, step));
    placeLabels();
}

double StatisticsChart::setOffset(int set) const
{
    const double width = m_series->barWidth();
    const auto sets = double(m_sets.size());
    return -width / 2 + (set + 0.5) * width / sets;
}

QPointF StatisticsChart::barEnd(int set, int bar) const
{
    return positionOf(m_sets[std::size_t(set)]->at(bar), bar, set);
}

QPointF StatisticsChart::positionOf(double value, int bar, int set) const
{
    const double at = bar + setOffset(set);
    // QChart maps without changing anything, though not declared const.
    auto& chart = const_cast<StatisticsChart&>(*this);
    return chart.mapToPosition(
        m_orientation == Qt::Horizontal ? QPointF(value, at) : QPointF(at, value), m_series);
}

// The labels stand beside the bars' ends; the value axis leaves room for the
// widest of them after the longest bar.
void StatisticsChart::placeLabels()
{
    const QRectF area = plotArea();
    if (area.isEmpty() || m_sets.empty())
        return;
    double largest = 0, widest = 0, highest = 0;
    for (std::size_t s = 0; s < m_sets.size(); ++s) {
        for (qsizetype i = 0; i < m_sets[s]->count(); ++i)
            largest = std::max(largest, m_sets[s]->at(i));
        for (const QGraphicsSimpleTextItem* item : m_labels[s]) {
            widest = std::max(widest, item->boundingRect().width());
            highest = std::max(highest, item->boundingRect().height());
        }
    }
    const bool horizontal = m_orientation == Qt::Horizontal;
    if (!horizontal)
        turnCategoriesToFit(area.width());
    const double categoryRoom
        = (horizontal ? area.width() : area.height()) - (horizontal ? widest : highest) - 8;
    // Vertical bars too narrow for their labels turn them on their side.
    const double barRoom = barCount() > 0 ? area.width() / barCount() : area.width();
    const bool turned = !horizontal && widest + 2 > barRoom;
    const double room = turned ? area.height() - widest - 8 : categoryRoom;
    if (largest > 0 && room > 0) {
        const double length = horizontal ? area.width() : area.height();
        m_values->setMax(std::max(largest * length / room, m_values->tickInterval()));
    }
    for (std::size_t s = 0; s < m_sets.size(); ++s) {
        for (std::size_t i = 0; i < m_labels[s].size(); ++i) {
            QGraphicsSimpleTextItem& item = *m_labels[s][i];
            const QPointF end = barEnd(int(s), int(i));
            const QRectF box = item.boundingRect();
            item.setRotation(turned ? -90 : 0);
            if (horizontal)
                item.setPos(end.x() + 4, end.y() - box.height() / 2);
            else if (turned)
                item.setPos(end.x() - box.height() / 2, end.y() - 4);
            else
                item.setPos(end.x() - box.width() / 2, end.y() - box.height() - 2);
        }
    }
}

// Categories under vertical bars too narrow for them are written upwards.
void StatisticsChart::turnCategoriesToFit(double width)
{
    const QFontMetricsF metrics(m_look.labelFont);
    double widest = 0;
    for (const QString& category : m_categories->categories())
        widest = std::max(widest, metrics.horizontalAdvance(category));
    const int count = std::max(1, barCount());
    const int angle = widest + 6 > width / count ? -90 : 0;
    if (m_categories->labelsAngle() != angle)
        m_categories->setLabelsAngle(angle);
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
        const int bar = int(std::lround(value.y()));
        return bar >= 0 && bar < count ? bar : -1;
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
        // Amounts in the pattern "######0.00": no grouping of thousands.
        QLocale amounts = m_settings.collationLocale();
        amounts.setNumberOptions(QLocale::OmitGroupSeparator);
        setLocale(amounts);
        m_values->setLabelFormat(u"%.2f"_s);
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
