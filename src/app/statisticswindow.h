#pragma once

#include "app/statisticscharts.h"
#include "statistics/catalogstatistics.h"

#include <QChartView>
#include <QWidget>

#include <array>
#include <optional>

class BandedGrid;
class QComboBox;
class QLabel;
class QPushButton;
class Report;

// A chart of the statistics window on screen. A click in the row of a bar
// tells which bar it was, when the chart offers its bars to be clicked.
class StatisticsChartView : public QChartView
{
    Q_OBJECT

public:
    StatisticsChartView(StatisticsChart* chart, QWidget* parent = nullptr);

    StatisticsChart& statisticsChart() const { return *m_chart; }
    void setClickable(bool clickable) { m_clickable = clickable; }

signals:
    void barClicked(int bar);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;

private:
    int barUnder(QPoint point) const;

    StatisticsChart* m_chart;
    bool m_clickable = false;
};

// "STATISTICHE": the books the grid shows at a glance, following every
// change of them at once while the window is open: a summary line, the
// books by the values of a column chosen in "Libri per...", by publication
// year, and the value of the largest groups. A click on a group's bar sets
// the grid's filter to that value as the column's drop-down does. Each
// chart is copied or saved as a picture; the whole window is printed or
// saved as PDF on one A4 page through the report's printer.
//
// The window is not modal; while it is hidden its figures cost the grid
// nothing.
class StatisticsWindow : public QWidget
{
    Q_OBJECT

public:
    enum class Chart { Groups, Years, Value };

    // Without a report, the window offers neither printing nor PDF.
    StatisticsWindow(BandedGrid& grid, Report* report, QWidget* parent = nullptr);
    ~StatisticsWindow() override;

    QLabel* LSommario;
    QComboBox* CBLibriPer;
    StatisticsChartView* ChartLibri;
    StatisticsChartView* ChartAnni;
    StatisticsChartView* ChartValore;
    QPushButton* BBStampa;
    QPushButton* BBSalvaPdf;
    QPushButton* BBChiudi;

    CatalogueStatistics& statistics() { return m_statistics; }
    StatisticsChartView& chartView(Chart chart) const;
    GroupChart& groupChart() const;
    ValueChart& valueChart() const;

    // Shows the window, or brings it to the front when it is shown.
    void showOrRaise();
    // Shows the figures as they are now; changes are otherwise shown once
    // the events waiting have run, all of them together.
    void refresh();

    // A chart as a picture the size it is on screen.
    QImage chartImage(Chart chart) const;
    QByteArray chartSvg(Chart chart) const;
    void copyChart(Chart chart);
    // A file whose name ends in ".svg" is written as SVG, any other as PNG.
    void saveChart(Chart chart, const QString& path);

    // The summary and the three charts on a whole sheet of paper, in device
    // pixels.
    void paintPage(QPainter& painter, const QRect& paper) const;
    void savePdf(const QString& path);

    // The button's commands: the print dialog, then the page; a file name
    // asked, then the PDF; a file name asked, then the picture.
    void BBStampaClick();
    void BBSalvaPdfClick();
    void saveChartAs(Chart chart);

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    QWidget* makeChartBox(StatisticsChartView* view, Chart chart);
    void scheduleRefresh();
    void chooseColumn(int index);
    void filterGridBy(const std::optional<ValueGroup>& group);
    QString columnCaption() const;

    BandedGrid& m_grid;
    Report* m_report;
    CatalogueStatistics m_statistics;
    bool m_refreshPending = false;
};
