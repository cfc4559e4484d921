// The statistics window through the real main window, on 100 000 and
// 1 000 000 books: from the click or key until the event queue is idle and
// the windows repainted.
#include "app/dbcontrols.h"
#include "app/entrydialog.h"
#include "app/mainwindow.h"
#include "app/statisticswindow.h"
#include "components/grid/bandedgrid.h"
#include "components/grid/bandedtableview.h"
#include "userdriver.h"

#include <QComboBox>
#include <QPushButton>
#include <QTest>

#include <benchmark/benchmark.h>

#include <ctime>
#include <functional>

using namespace Qt::Literals::StringLiterals;

using namespace UserDriver;

namespace {

constexpr int repetitions = 5;

void sizes(benchmark::internal::Benchmark* b)
{
    b->Arg(100000)->Arg(1000000);
    b->Iterations(1)->Repetitions(repetitions)->ReportAggregatesOnly(true);
    b->UseManualTime()->Unit(benchmark::kMillisecond);
}

void check(benchmark::State& state, bool done, const char* what)
{
    if (done)
        return;
    qWarning("%s", what);
    state.SkipWithError(what);
}

StatisticsWindow* statistics(TFFMAIN& window)
{
    return window.statisticsWindow();
}

void close(TFFMAIN& window)
{
    if (StatisticsWindow* shown = statistics(window)) {
        shown->close();
        settle();
    }
}

// Opens the window on the session's main window with a column chosen.
StatisticsWindow& openOn(Session& s, const QString& column)
{
    QTest::mouseClick(s.window().BBStatistiche, Qt::LeftButton);
    settle();
    StatisticsWindow& shown = *statistics(s.window());
    shown.CBLibriPer->setCurrentIndex(shown.CBLibriPer->findText(column));
    settle();
    return shown;
}

// "Statistiche" pressed: the window made, counted and painted, on a main
// window of its own that has not made one yet; then opened again after it
// was closed.
void opened(benchmark::State& state, bool again)
{
    Session& s = session(int(state.range(0)));
    s.reset();
    for (auto _ : state) {
        TFFMAIN window(*s.program().DM1());
        window.resize(1600, 1000);
        window.show();
        settle();
        if (again) {
            QTest::mouseClick(window.BBStatistiche, Qt::LeftButton);
            settle();
            close(window);
        }
        state.SetIterationTime(
            timed([&] { QTest::mouseClick(window.BBStatistiche, Qt::LeftButton); }));
        check(state, statistics(window) && statistics(window)->isVisible(), "no window opened");
        close(window);
    }
}

void BM_StatisticheOpened(benchmark::State& state)
{
    opened(state, false);
}
BENCHMARK(BM_StatisticheOpened)->Apply(sizes);

void BM_StatisticheOpenedAgain(benchmark::State& state)
{
    opened(state, true);
}
BENCHMARK(BM_StatisticheOpenedAgain)->Apply(sizes);

// "Autore" chosen in "Libri per..." with the Down key from "Casa editrice":
// the first time on a window of its own, which learns the authors then; and
// again.
void autoreChosen(benchmark::State& state, bool firstTime)
{
    Session& s = session(int(state.range(0)));
    s.reset();
    for (auto _ : state) {
        std::unique_ptr<TFFMAIN> own;
        TFFMAIN* window = &s.window();
        if (firstTime) {
            own = std::make_unique<TFFMAIN>(*s.program().DM1());
            own->resize(1600, 1000);
            own->show();
            window = own.get();
        }
        QTest::mouseClick(window->BBStatistiche, Qt::LeftButton);
        settle();
        QComboBox& combo = *statistics(*window)->CBLibriPer;
        combo.setCurrentIndex(combo.findText(u"Casa editrice"_s));
        combo.setFocus();
        settle();
        state.SetIterationTime(timed([&] { QTest::keyClick(&combo, Qt::Key_Down); }));
        check(state, combo.currentText() == u"Autore"_s, "Autore was not chosen");
        check(state, statistics(*window)->groupChart().title() == u"Libri per autore"_s,
            "the chart does not show the authors");
        close(*window);
    }
}

void BM_StatisticheAutoreChosenFirstTime(benchmark::State& state)
{
    autoreChosen(state, true);
}
BENCHMARK(BM_StatisticheAutoreChosenFirstTime)->Apply(sizes);

void BM_StatisticheAutoreChosen(benchmark::State& state)
{
    autoreChosen(state, false);
}
BENCHMARK(BM_StatisticheAutoreChosen)->Apply(sizes);

// Seconds of the program's thread, busy or not, and of its processor time
// alone: on a machine shared with other work the second tells what the
// program itself spent.
struct Spent
{
    double seconds = 0;
    double cpu = 0;
};

double threadCpuSeconds()
{
    timespec t {};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
}

Spent spent(const std::function<void()>& action)
{
    settle();
    const double cpu = threadCpuSeconds();
    Spent result;
    result.seconds = timed(action);
    result.cpu = threadCpuSeconds() - cpu;
    return result;
}

// A book changed the same way with the statistics window closed and then
// open on the authors: the figures are those with the window open; the
// counters add the time without it and the difference, the statistics'
// share.
void withAndWithoutTheWindow(benchmark::State& state, const std::function<Spent(Session&)>& change)
{
    Session& s = session(int(state.range(0)));
    s.reset();
    for (auto _ : state) {
        close(s.window());
        const Spent closed = change(s);
        StatisticsWindow& shown = openOn(s, u"Autore"_s);
        const qint64 before = shown.statistics().summary().totalBooks;
        const Spent open = change(s);
        check(
            state, shown.statistics().summary().totalBooks != before, "the figures did not follow");
        state.SetIterationTime(open.seconds);
        // One iteration a repetition: the medians of the repetitions.
        state.counters["without_window_ms"] = closed.seconds * 1e3;
        state.counters["share_ms"] = (open.seconds - closed.seconds) * 1e3;
        state.counters["share_cpu_ms"] = (open.cpu - closed.cpu) * 1e3;
    }
    close(s.window());
}

// The Delete key in the grid on a book a third of the way down.
void BM_StatisticheDeleteKey(benchmark::State& state)
{
    withAndWithoutTheWindow(state, [](Session& s) {
        s.table().moveTo(s.table().recordCount() / 3);
        s.grid().setFocus();
        return spent([&] { QTest::keyClick(&s.grid(), Qt::Key_Delete); });
    });
}
BENCHMARK(BM_StatisticheDeleteKey)->Apply(sizes);

// A book stored with the Insert key of the entry dialog.
void BM_StatisticheInsertKey(benchmark::State& state)
{
    withAndWithoutTheWindow(state, [](Session& s) {
        TFMFSCAD& dialog = *s.program().FMFSCAD();
        static int n = 0;
        Spent result;
        inNextLoop([&] {
            settle();
            QTest::keyClicks(dialog.ETitolo, u"STATISTICHE %1"_s.arg(++n));
            QTest::keyClicks(dialog.EAutore, u"AUTORE NUOVO"_s);
            dialog.EArgomento->setFocus();
            result = spent([&] { QTest::keyClick(dialog.EArgomento, Qt::Key_Insert); });
            QTest::mouseClick(dialog.BBEsci, Qt::LeftButton);
        });
        QTest::mouseClick(s.window().BBInserisci, Qt::LeftButton);
        settle();
        return result;
    });
}
BENCHMARK(BM_StatisticheInsertKey)->Apply(sizes);

// A click on the bar of the second largest author filters the grid to that
// author, as the drop-down would.
void BM_StatisticheBarClicked(benchmark::State& state)
{
    Session& s = session(int(state.range(0)));
    s.reset();
    StatisticsWindow& shown = openOn(s, u"Autore"_s);
    for (auto _ : state) {
        s.view().setFilter(FilterExpression());
        settle();
        StatisticsChartView& view = shown.chartView(StatisticsWindow::Chart::Groups);
        const QPointF end = shown.groupChart().barEnd(0, 1) - QPointF(3, 0);
        const QPoint at = view.mapFromScene(view.chart()->mapToScene(end));
        state.SetIterationTime(
            timed([&] { QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, at); }));
        check(state, s.view().hasFilter(), "the click did not filter");
    }
    s.view().setFilter(FilterExpression());
    close(s.window());
}
BENCHMARK(BM_StatisticheBarClicked)->Apply(sizes);

} // namespace
