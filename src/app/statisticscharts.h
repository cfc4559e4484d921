#pragma once

#include "data/regionalsettings.h"
#include "statistics/catalogstatistics.h"

#include <QChart>
#include <QColor>
#include <QFont>

#include <optional>
#include <vector>

class BandedTableView;
class QAbstractBarSeries;
class QBarCategoryAxis;
class QBarSet;
class QGraphicsSimpleTextItem;
class QValueAxis;

// How the charts look: the grid's fonts and colours.
struct ChartLook
{
    QFont titleFont; // of the grid's column headers
    QColor titleColor;
    QFont labelFont;
    QColor labelColor;
    QColor background; // of the grid's cells
    QColor bars; // of the headers' text
    QColor secondBars; // of the group footers' text

    static ChartLook ofGrid(const BandedTableView& view);
};

// A bar chart of the statistics: the grid's look, no animation, its own
// labels at the bars' ends, written as the regional settings write numbers.
class StatisticsChart : public QChart
{
    Q_OBJECT

public:
    StatisticsChart(const ChartLook& look, const RegionalSettings& settings);

    // The bar under a point of the chart, counted from the first category;
    // -1 for none. A point beside a bar, in its row, counts.
    int barAt(QPointF point) const;
    int barCount() const;
    // What the bars show, the first bar first.
    const QStringList& categories() const { return m_categoryTexts; }
    const std::vector<double>& values(int set) const { return m_shownValues[std::size_t(set)]; }
    // Where the end of a bar of a set stands in the chart, and where it would
    // stand for a value.
    QPointF barEnd(int set, int bar) const;
    QPointF positionOf(double value, int bar, int set = 0) const;

protected:
    // The bars of each set, one a category, the first on top or on the
    // left, with the categories and the labels at the bars' ends.
    void showBars(const QStringList& categories, std::vector<std::vector<double>> values,
        const std::vector<QStringList>& labels);
    void addSeries(QAbstractBarSeries* series, Qt::Orientation orientation);
    QBarSet* addSet(const QString& name, const QColor& color);

    const ChartLook m_look;
    const RegionalSettings m_settings;
    QAbstractBarSeries* m_series = nullptr;
    QBarCategoryAxis* m_categories = nullptr;
    QValueAxis* m_values = nullptr;

private:
    int slotOf(int bar) const;
    double largestValue() const;
    double stepFor(double largest) const;
    double categoryCentre(int bar) const;
    double reach(double step, bool* turned) const;
    void setScale(double max, double step);
    void placeLabels();
    void placeLabelsOnce();
    void fitCategories();
    bool categoriesTurned(const QRectF& area) const;
    bool makeRoomForCategories(const QRectF& area);
    void placeCategories(const QRectF& area);
    double setOffset(int set) const;

    Qt::Orientation m_orientation = Qt::Horizontal;
    bool m_placing = false;
    bool m_placeAgain = false;
    std::vector<QBarSet*> m_sets;
    std::vector<std::vector<double>> m_shownValues; // of each set, the first bar first
    std::vector<std::vector<QGraphicsSimpleTextItem*>> m_labels;
    QStringList m_categoryTexts;
    std::vector<QGraphicsSimpleTextItem*> m_categoryLabels;
};

// "Libri per ...": the books of the largest groups of a column, most on top,
// the rest together as "Altri".
class GroupChart : public StatisticsChart
{
    Q_OBJECT

public:
    static constexpr std::size_t bars = 20;

    using StatisticsChart::StatisticsChart;
    void show(const GroupRanking& ranking, const QString& columnCaption);
    // The group of a bar; nothing for "Altri".
    std::optional<ValueGroup> groupOf(int bar) const;

private:
    std::vector<ValueGroup> m_groups;
};

// "Anno di pubblicazione": the books by year, decade or century, and those
// without a date.
class YearChart : public StatisticsChart
{
    Q_OBJECT

public:
    using StatisticsChart::StatisticsChart;
    void show(const std::vector<YearBucket>& buckets);
};

// "Valore": the sums of price and cost of the largest groups of a column,
// side by side.
class ValueChart : public StatisticsChart
{
    Q_OBJECT

public:
    static constexpr std::size_t bars = 10;

    using StatisticsChart::StatisticsChart;
    void show(const GroupRanking& ranking, const QString& columnCaption);
    std::optional<ValueGroup> groupOf(int bar) const;

private:
    std::vector<ValueGroup> m_groups;
};

// The caption of a group's bar: its value, or "(Vuoti)" for the books
// without one, as the filter drop-down names them.
QString groupCaption(const ValueGroup& group);
