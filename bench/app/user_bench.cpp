// What the user waits for, measured through the real windows on 100 000 and
// 1 000 000 books: from the key press or click until the event queue is idle
// and the windows repainted. Each figure is the median of its repetitions.
#include "app/application.h"
#include "app/dbcontrols.h"
#include "app/entrydialog.h"
#include "app/entrylookup.h"
#include "app/importdialog.h"
#include "app/mainwindow.h"
#include "cataloguegenerator.h"
#include "components/grid/bandedgrid.h"
#include "components/grid/bandedtableview.h"
#include "components/grid/filterdropdown.h"
#include "components/grid/gridsearchbox.h"
#include "components/grid/gridsummaries.h"
#include "components/platform/elidedlabel.h"
#include "components/report/report.h"
#include "components/report/reportpreview.h"
#include "components/texts/componenttexts.h"
#include "data/catalogtable.h"
#include "exchange/csvwriter.h"
#include "listings/report/catalogreport.h"
#include "localhttpserver.h"
#include "lookup/isbnlookup.h"
#include "onlinecatalogues.h"
#include "texts/italiantexts.h"
#include "userdriver.h"

#include <QAction>
#include <QContextMenuEvent>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QListView>
#include <QMenu>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <algorithm>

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

// Keys go to the grid, which has the focus; clicks to its viewport.
void keyToGrid(Session& s, Qt::Key key, Qt::KeyboardModifiers modifiers = {})
{
    QTest::keyClick(&s.grid(), key, modifiers);
}

// A benchmark whose action did not do what it says measures nothing.
void check(benchmark::State& state, bool done, const char* what)
{
    if (done)
        return;
    qWarning("%s", what);
    state.SkipWithError(what);
}

void clickGrid(Session& s, QPoint point)
{
    QTest::mouseClick(s.grid().viewport(), Qt::LeftButton, {}, point);
}

// A title that sorts near the middle of the catalogue.
QString middleTitle(Session& s, int n)
{
    CatalogueTable& table = s.table();
    return table.displayText(table.rowAt(table.recordCount() / 2), Field::Titolo).left(40)
        + u" BIS %1"_s.arg(n);
}

// --- Start-up and exit of the program on the runner's 1 000 000-book file:
// until the window is shown and has taken a key, and from "Esci" until the
// catalogue is written.

void BM_StartUpAndExit(benchmark::State& state)
{
    const QString file = qEnvironmentVariable("TOMARIO_BENCH_FILE");
    for (auto _ : state) {
        QTemporaryDir dir;
        const QString data = dir.filePath(u"Librdata.dat"_s);
        if (file.isEmpty())
            writeCatalogue(data, int(state.range(0)));
        else if (!QFile::copy(file, data))
            state.SkipWithError("cannot copy the catalogue file");
        settle();
        Stopwatch watch;
        watch.start();
        TomarioProgram program({dir.filePath(u"Tomario"_s)});
        program.start();
        program.FFMAIN()->showMaximized();
        settle();
        QTest::keyClick(program.FFMAIN()->cxGrid1->viewport(), Qt::Key_Down);
        settle();
        state.SetIterationTime(watch.seconds());
        watch.start();
        QTest::mouseClick(program.FFMAIN()->BBEsci, Qt::LeftButton);
        program.finish();
        state.counters["exit_s"] = watch.seconds();
    }
}
BENCHMARK(BM_StartUpAndExit)
    ->Arg(1000000)
    ->Iterations(1)
    ->Repetitions(repetitions)
    ->ReportAggregatesOnly(true)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

// --- The entry dialog

// "Inserisci", a book typed whose title sorts near the middle, confirmed with
// the Insert key in "Argomento", then "Esci": the seconds from the Insert key
// to the next empty book shown, and from "Esci" to the remembered book shown
// again.
struct InsertTimes
{
    double insertKey = 0;
    double esci = 0;
};

InsertTimes insertABook(benchmark::State& state, Session& s)
{
    TFMFSCAD& dialog = *s.program().FMFSCAD();
    static int n = 0;
    InsertTimes times;
    Stopwatch esci;
    inNextLoop([&] {
        settle();
        QTest::keyClicks(dialog.ETitolo, middleTitle(s, ++n));
        dialog.EArgomento->setFocus();
        times.insertKey = timed([&] { QTest::keyClick(dialog.EArgomento, Qt::Key_Insert); });
        esci.start();
        QTest::mouseClick(dialog.BBEsci, Qt::LeftButton);
    });
    const int before = s.table().recordCount();
    QTest::mouseClick(s.window().BBInserisci, Qt::LeftButton);
    settle();
    times.esci = esci.seconds();
    check(state, s.table().recordCount() == before + 1, "no book was stored");
    return times;
}

void BM_InsertKeyConfirmsABook(benchmark::State& state)
{
    Session& s = session(int(state.range(0)));
    s.reset();
    for (auto _ : state)
        state.SetIterationTime(insertABook(state, s).insertKey);
}
BENCHMARK(BM_InsertKeyConfirmsABook)->Apply(sizes);

void BM_EsciReturnsToTheRememberedBook(benchmark::State& state)
{
    Session& s = session(int(state.range(0)));
    s.reset();
    for (auto _ : state)
        state.SetIterationTime(insertABook(state, s).esci);
}
BENCHMARK(BM_EsciReturnsToTheRememberedBook)->Apply(sizes);

// The first book takes a title that sorts after every other, and back.
void BM_ModificaMovesABookToTheOtherEnd(benchmark::State& state)
{
    Session& s = session(int(state.range(0)));
    s.reset();
    TFMFSCAD& dialog = *s.program().FMFSCAD();
    static int n = 0;
    for (auto _ : state) {
        Stopwatch watch;
        inNextLoop([&] {
            settle();
            dialog.ETitolo->selectAll();
            QTest::keyClicks(dialog.ETitolo, u"ZZZ IN FONDO %1"_s.arg(++n));
            settle();
            watch.start();
            QTest::mouseClick(dialog.BBInserisci, Qt::LeftButton);
        });
        keyToGrid(s, Qt::Key_Home, Qt::ControlModifier);
        const RowId book = s.table().currentRow();
        QTest::mouseClick(s.window().BBModifica, Qt::LeftButton);
        settle();
        check(state, s.table().positionOf(book) == s.table().recordCount() - 1,
            "the book did not move to the end");
        state.SetIterationTime(watch.seconds());
    }
}
BENCHMARK(BM_ModificaMovesABookToTheOtherEnd)->Apply(sizes);

// --- The look-up of a book by its ISBN, against an HTTP server of the
// benchmark on 127.0.0.1 that holds its replies back until told.

// The session's entry dialog asks the local server, from a memory of answers
// of its own, so that every repetition goes to the network; the dialog's
// steps run inside its modal loop, then "Esci".
void withLookUpDialog(
    benchmark::State& state, LocalHttpServer& server, const std::function<void(TFMFSCAD&)>& steps)
{
    Session& s = session(int(state.range(0)));
    s.reset();
    TFMFSCAD& dialog = *s.program().FMFSCAD();
    LookupSettings settings;
    settings.openLibraryUrl = server.url();
    settings.googleBooksUrl = server.url();
    IsbnLookup lookup(settings);
    dialog.setBookLookup(&lookup);
    inNextLoop([&] {
        settle();
        steps(dialog);
        QTest::mouseClick(dialog.BBEsci, Qt::LeftButton);
    });
    QTest::mouseClick(s.window().BBInserisci, Qt::LeftButton);
    settle();
    dialog.setBookLookup(nullptr);
}

// A scanner's code and Enter in "Codice"; true once the request has reached
// the server.
bool scanned(TFMFSCAD& dialog, LocalHttpServer& server)
{
    server.clearRequests();
    QTest::keyClicks(dialog.EBarcode, u"9788845292613"_s);
    QTest::keyClick(dialog.EBarcode, Qt::Key_Return);
    return QTest::qWaitFor([&] { return !server.requests().isEmpty(); }, 5000);
}

// Handles events as they come until the condition holds, without the pauses
// of QTest's waiting; false after the seconds given.
bool waitUntil(const std::function<bool()>& condition, int seconds)
{
    QTimer guard;
    guard.start(seconds * 1000);
    guard.setSingleShot(true);
    while (!condition() && guard.isActive())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    return condition();
}

// A key typed into "Titolo" while the look-up waits for its reply: until the
// key is shown.
void BM_KeyWhileLookUpPending(benchmark::State& state)
{
    using namespace OnlineCatalogues;
    LocalHttpServer server([](const auto&) { return json("", Delivery::Never); });
    for (auto _ : state) {
        withLookUpDialog(state, server, [&](TFMFSCAD& dialog) {
            check(state, scanned(dialog, server), "no request reached the server");
            check(state, dialog.bookLookup()->isSearching(), "no look-up pending");
            dialog.ETitolo->setFocus();
            settle();
            state.SetIterationTime(timed([&] { QTest::keyClick(dialog.ETitolo, Qt::Key_A); }));
            check(state, dialog.ETitolo->text() == u"A"_s && dialog.bookLookup()->isSearching(),
                "the key was not taken while the look-up was pending");
        });
    }
}
BENCHMARK(BM_KeyWhileLookUpPending)->Apply(sizes);

// The reply of the local server, from the moment it is sent until the fields
// show the book.
void BM_LookUpReplyFillsTheFields(benchmark::State& state)
{
    using namespace OnlineCatalogues;
    Reply held = json(answer("open_library_books/full-book.json"), Delivery::Held);
    LocalHttpServer server([&](const auto&) { return held; });
    for (auto _ : state) {
        withLookUpDialog(state, server, [&](TFMFSCAD& dialog) {
            check(state, scanned(dialog, server), "no request reached the server");
            settle();
            Stopwatch watch;
            watch.start();
            server.releaseHeld();
            const bool filled = waitUntil([&] { return !dialog.bookLookup()->isSearching(); }, 5);
            settle();
            state.SetIterationTime(watch.seconds());
            check(state, filled && dialog.ETitolo->text() == u"IL NOME DELLA ROSA"_s,
                "the reply did not fill the fields");
        });
    }
}
BENCHMARK(BM_LookUpReplyFillsTheFields)->Apply(sizes);

// --- Sorting by a header click. A fresh main window learns each text
// column's order on its first sort.

void sortClicks(benchmark::State& state, Field field, int untimedClicks)
{
    Session& s = session(int(state.range(0)));
    for (auto _ : state) {
        TFFMAIN window(*s.program().DM1());
        window.resize(1600, 1000);
        window.show();
        settle();
        BandedGrid& grid = *window.cxGrid1;
        const QPoint header
            = grid.gridGeometry()
                  .columnHeaderRect(window.cxGrid1DBTableView1->layout().columnOf(field))
                  .center()
            - QPoint(20, 0);
        auto click = [&] { QTest::mouseClick(grid.viewport(), Qt::LeftButton, {}, header); };
        for (int k = 0; k < untimedClicks; ++k) {
            click();
            settle();
        }
        state.SetIterationTime(timed(click));
        const SortOrder expected = untimedClicks % 2 ? SortOrder::Descending : SortOrder::Ascending;
        check(state,
            window.cxGrid1DBTableView1->sortOrder(
                window.cxGrid1DBTableView1->layout().columnOf(field))
                == expected,
            "the click did not sort");
    }
}

void BM_TitoloClickedFirstTime(benchmark::State& state)
{
    sortClicks(state, Field::Titolo, 0);
}
BENCHMARK(BM_TitoloClickedFirstTime)->Apply(sizes);

void BM_TitoloClickedAgain(benchmark::State& state)
{
    sortClicks(state, Field::Titolo, 1);
}
BENCHMARK(BM_TitoloClickedAgain)->Apply(sizes);

void BM_AutoreClickedFirstTime(benchmark::State& state)
{
    sortClicks(state, Field::Autore, 0);
}
BENCHMARK(BM_AutoreClickedFirstTime)->Apply(sizes);

void BM_AutoreClickedAgain(benchmark::State& state)
{
    sortClicks(state, Field::Autore, 1);
}
BENCHMARK(BM_AutoreClickedAgain)->Apply(sizes);

// --- Keys in the grid

void gridKey(benchmark::State& state, Qt::Key key, Qt::KeyboardModifiers modifiers,
    const std::function<void(Session&)>& before, const std::function<bool(Session&)>& done)
{
    Session& s = session(int(state.range(0)));
    s.reset();
    s.view().sortBy(s.view().layout().columnOf(Field::Autore), SortOrder::Descending);
    for (auto _ : state) {
        if (before)
            before(s);
        settle();
        state.SetIterationTime(timed([&] { keyToGrid(s, key, modifiers); }));
        check(state, done(s), "the key did nothing");
    }
}

void BM_CtrlEnd(benchmark::State& state)
{
    gridKey(
        state, Qt::Key_End, Qt::ControlModifier,
        [](Session& s) { keyToGrid(s, Qt::Key_Home, Qt::ControlModifier); },
        [](Session& s) { return s.view().focusedRow() == s.view().rowCount() - 1; });
}
BENCHMARK(BM_CtrlEnd)->Apply(sizes);

void BM_CtrlHome(benchmark::State& state)
{
    gridKey(
        state, Qt::Key_Home, Qt::ControlModifier,
        [](Session& s) { keyToGrid(s, Qt::Key_End, Qt::ControlModifier); },
        [](Session& s) { return s.view().focusedRow() == 0; });
}
BENCHMARK(BM_CtrlHome)->Apply(sizes);

// Ten presses near the bottom, the last ones against it.
void BM_PageDownAtTheBottom(benchmark::State& state)
{
    Session& s = session(int(state.range(0)));
    s.reset();
    for (auto _ : state) {
        keyToGrid(s, Qt::Key_End, Qt::ControlModifier);
        for (int k = 0; k < 5; ++k)
            keyToGrid(s, Qt::Key_PageUp);
        double seconds = 0;
        for (int k = 0; k < 10; ++k)
            seconds += timed([&] { keyToGrid(s, Qt::Key_PageDown); });
        state.SetIterationTime(seconds / 10);
        check(state, s.view().focusedRow() == s.view().rowCount() - 1, "the keys did not page");
    }
}
BENCHMARK(BM_PageDownAtTheBottom)->Apply(sizes);

void BM_DeleteKey(benchmark::State& state)
{
    static int count = 0;
    gridKey(
        state, Qt::Key_Delete, {},
        [](Session& s) {
            s.table().moveTo(s.table().recordCount() / 3);
            count = s.table().recordCount();
        },
        [](Session& s) { return s.table().recordCount() == count - 1; });
}
BENCHMARK(BM_DeleteKey)->Apply(sizes);

// --- Grouping

void BM_LinguaDraggedIntoTheGroupByBox(benchmark::State& state)
{
    Session& s = session(int(state.range(0)));
    for (auto _ : state) {
        s.reset();
        const QPoint from = s.headerCentre(Field::Lingua);
        const QPoint to = s.groupByBox();
        QWidget* viewport = s.grid().viewport();
        state.SetIterationTime(timed([&] {
            QTest::mousePress(viewport, Qt::LeftButton, {}, from);
            QTest::mouseMove(viewport, from + QPoint(10, 0));
            QTest::mouseMove(viewport, to);
            QTest::mouseRelease(viewport, Qt::LeftButton, {}, to);
        }));
        if (s.view().groupedColumns().size() != 1)
            state.SkipWithError("the drop did not group");
    }
}
BENCHMARK(BM_LinguaDraggedIntoTheGroupByBox)->Apply(sizes);

// The first group, expanded by Right and collapsed by Left: the mean of the
// two.
void BM_GroupExpandedOrCollapsed(benchmark::State& state)
{
    Session& s = session(int(state.range(0)));
    s.reset();
    BandedTableView& view = s.view();
    view.groupBy(view.layout().columnOf(Field::Lingua));
    for (auto _ : state) {
        view.setExpanded(view.row(0).group, false);
        keyToGrid(s, Qt::Key_Home, Qt::ControlModifier);
        const double expanding = timed([&] { keyToGrid(s, Qt::Key_Right); });
        check(state, view.group(view.row(0).group).expanded, "the group did not expand");
        const double collapsing = timed([&] { keyToGrid(s, Qt::Key_Left); });
        check(state, !view.group(view.row(0).group).expanded, "the group did not collapse");
        state.SetIterationTime((expanding + collapsing) / 2);
    }
}
BENCHMARK(BM_GroupExpandedOrCollapsed)->Apply(sizes);

// --- Keys in a grid grouped by "Lingua", within the targets of the same
// keys in a grid without groups.

void groupedKey(benchmark::State& state, Qt::Key key, Qt::KeyboardModifiers modifiers,
    bool expanded, const std::function<void(Session&)>& before,
    const std::function<bool(Session&)>& done)
{
    Session& s = session(int(state.range(0)));
    s.reset();
    BandedTableView& view = s.view();
    view.groupBy(view.layout().columnOf(Field::Lingua));
    if (expanded)
        view.expandAll();
    for (auto _ : state) {
        if (before)
            before(s);
        settle();
        state.SetIterationTime(timed([&] { keyToGrid(s, key, modifiers); }));
        check(state, done(s), "the key did not do what it does");
    }
}

// The focused row as the keys leave it.
BandedTableView::Row::Kind focusedKind(Session& s)
{
    return s.view().row(s.view().focusedRow()).kind;
}

void BM_DownToTheNextGroupRow(benchmark::State& state)
{
    groupedKey(
        state, Qt::Key_Down, {}, false,
        [](Session& s) { keyToGrid(s, Qt::Key_Home, Qt::ControlModifier); },
        [](Session& s) {
            return s.view().focusedRow() == 2
                && focusedKind(s) == BandedTableView::Row::Kind::Group;
        });
}
BENCHMARK(BM_DownToTheNextGroupRow)->Apply(sizes);

void BM_CtrlEndGrouped(benchmark::State& state)
{
    groupedKey(
        state, Qt::Key_End, Qt::ControlModifier, true,
        [](Session& s) { keyToGrid(s, Qt::Key_Home, Qt::ControlModifier); },
        [](Session& s) {
            return s.view().focusedRow() == s.view().focusableRow(s.view().rowCount() - 1, -1);
        });
}
BENCHMARK(BM_CtrlEndGrouped)->Apply(sizes);

void BM_PageDownGrouped(benchmark::State& state)
{
    groupedKey(
        state, Qt::Key_PageDown, {}, true,
        [](Session& s) { keyToGrid(s, Qt::Key_Home, Qt::ControlModifier); },
        [](Session& s) { return s.view().focusedRow() > 1; });
}
BENCHMARK(BM_PageDownGrouped)->Apply(sizes);

// Left on a book in the middle of a large group goes to its group row.
void BM_LeftToTheGroupRow(benchmark::State& state)
{
    groupedKey(
        state, Qt::Key_Left, {}, true,
        [](Session& s) { s.table().moveTo(s.table().recordCount() / 2); },
        [](Session& s) { return focusedKind(s) == BandedTableView::Row::Kind::Group; });
}
BENCHMARK(BM_LeftToTheGroupRow)->Apply(sizes);

// The Delete key in a grid grouped by "Lingua", every group expanded.
void BM_DeleteKeyGrouped(benchmark::State& state)
{
    groupedKey(
        state, Qt::Key_Delete, {}, true,
        [](Session& s) { s.table().moveTo(s.table().recordCount() / 3); },
        [](Session& s) { return focusedKind(s) == BandedTableView::Row::Kind::Data; });
}
BENCHMARK(BM_DeleteKeyGrouped)->Apply(sizes);

// --- Footer summaries

// Every group footer and the grid footer show summaries of "Prezzo",
// "Costo" and "Titolo".
void showSummaries(Session& s)
{
    BandedTableView& view = s.view();
    GridSummaries& summaries = view.summaries();
    const GridLayout& layout = view.layout();
    summaries.setKind(SummaryPlace::GroupFooters, layout.columnOf(Field::Prezzo), SummaryKind::Sum);
    summaries.setKind(SummaryPlace::GroupFooters, layout.columnOf(Field::Costo), SummaryKind::Max);
    summaries.setKind(
        SummaryPlace::GroupFooters, layout.columnOf(Field::Titolo), SummaryKind::Count);
    summaries.setKind(SummaryPlace::GridFooter, layout.columnOf(Field::Prezzo), SummaryKind::Sum);
    summaries.setKind(SummaryPlace::GridFooter, layout.columnOf(Field::Costo), SummaryKind::Min);
    view.setGridFooterShown(true);
}

QMenu* popup()
{
    return qobject_cast<QMenu*>(QApplication::activePopupWidget());
}

// Makes the entry showing a component text the open menu's active one, by
// keys.
bool moveToEntry(QMenu* menu, QStringView english)
{
    const QString text = componentText(english);
    for (int k = 0; k < 30; ++k) {
        if (menu->activeAction() && menu->activeAction()->text() == text)
            return true;
        QTest::keyClick(menu, Qt::Key_Down);
    }
    return false;
}

void rightClick(Session& s, QPoint point)
{
    QContextMenuEvent click(
        QContextMenuEvent::Mouse, point, s.grid().viewport()->mapToGlobal(point));
    QApplication::sendEvent(s.grid().viewport(), &click);
    settle();
}

// "Somma" picked in the footer menu of "Prezzo" under the first group of a
// grid grouped by "Lingua", groups collapsed: every group's footer and
// repainted.
void BM_PrezzoSumInEveryLinguaGroup(benchmark::State& state)
{
    Session& s = session(int(state.range(0)));
    for (auto _ : state) {
        s.reset();
        BandedTableView& view = s.view();
        view.groupBy(view.layout().columnOf(Field::Lingua));
        // The groups a benchmark before opened stay open for the same values.
        for (int g = 0; g < view.groupCount(); ++g)
            view.setExpanded(g, false);
        settle();
        const int prezzo = view.layout().columnOf(Field::Prezzo);
        const QRect cell
            = s.grid().gridGeometry().cellRect(prezzo, s.grid().rowTop(1), view.row(1).level);
        rightClick(s, cell.center());
        QMenu* menu = popup();
        check(state, menu && moveToEntry(menu, u"Sum"), "no footer menu with \"Somma\"");
        if (!menu)
            continue;
        state.SetIterationTime(timed([&] { QTest::keyClick(menu, Qt::Key_Return); }));
        check(state, !view.footerText(view.row(1).group, prezzo).isEmpty(), "no sum shown");
    }
}
BENCHMARK(BM_PrezzoSumInEveryLinguaGroup)->Apply(sizes);

void hideSummaries(Session& s)
{
    BandedTableView& view = s.view();
    for (int c = 0; c < int(view.layout().columns().size()); ++c) {
        view.summaries().setKind(SummaryPlace::GroupFooters, c, SummaryKind::None);
        view.summaries().setKind(SummaryPlace::GridFooter, c, SummaryKind::None);
    }
    view.setGridFooterShown(false);
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values.empty() ? 0 : values[values.size() / 2];
}

// A change of one book in a grid grouped by "Lingua", every group expanded,
// made in pairs: once with summaries in every group footer and in the
// grid's footer, once with none. The time is the median change with the
// summaries; "summaries_ms" the median of what each pair's summaries added,
// which the one-book-at-a-time figures keep small.
void changeWithAndWithoutSummaries(
    benchmark::State& state, const std::function<double(Session&)>& change)
{
    Session& s = session(int(state.range(0)));
    s.reset();
    BandedTableView& view = s.view();
    view.groupBy(view.layout().columnOf(Field::Lingua));
    view.expandAll();
    constexpr int pairs = 7;
    for (auto _ : state) {
        std::vector<double> with, added;
        for (int k = 0; k < pairs; ++k) {
            showSummaries(s);
            settle(); // the figures worked out once, before the change
            const double summarized = change(s);
            hideSummaries(s);
            settle();
            const double plain = change(s);
            with.push_back(summarized);
            added.push_back(summarized - plain);
        }
        state.SetIterationTime(median(with));
        state.counters["summaries_ms"] = median(added) * 1000;
    }
}

void BM_DeleteKeyWithSummaries(benchmark::State& state)
{
    changeWithAndWithoutSummaries(state, [&state](Session& s) {
        s.table().moveTo(s.table().recordCount() / 3);
        const int count = s.table().recordCount();
        settle();
        const double seconds = timed([&] { keyToGrid(s, Qt::Key_Delete); });
        check(state, s.table().recordCount() == count - 1, "the key deleted nothing");
        return seconds;
    });
}
BENCHMARK(BM_DeleteKeyWithSummaries)->Apply(sizes);

// A new price for a book stored with "Modifica", from "Conferma" until the
// grid is repainted.
void BM_ModificaStoresAPriceWithSummaries(benchmark::State& state)
{
    changeWithAndWithoutSummaries(state, [&state](Session& s) {
        TFMFSCAD& dialog = *s.program().FMFSCAD();
        static int n = 0;
        const QString price = u"%1,50"_s.arg(10 + ++n % 50);
        s.table().moveTo(s.table().recordCount() / 2);
        settle();
        Stopwatch watch;
        inNextLoop([&] {
            settle();
            dialog.EPrezzo->selectAll();
            QTest::keyClicks(dialog.EPrezzo, price);
            settle();
            watch.start();
            QTest::mouseClick(dialog.BBInserisci, Qt::LeftButton);
        });
        QTest::mouseClick(s.window().BBModifica, Qt::LeftButton);
        settle();
        check(state, s.table().displayText(Field::Prezzo) == price, "the price was not stored");
        return watch.seconds();
    });
}
BENCHMARK(BM_ModificaStoresAPriceWithSummaries)->Apply(sizes);

// --- Best fit of "Titolo" from the header's menu

void BM_TitoloBestFit(benchmark::State& state)
{
    Session& s = session(int(state.range(0)));
    s.reset();
    const int titolo = s.view().layout().columnOf(Field::Titolo);
    for (auto _ : state) {
        s.view().layout().resizeColumn(titolo, 220);
        s.view().layoutEdited();
        settle();
        rightClick(s, s.headerCentre(Field::Titolo));
        QMenu* menu = popup();
        check(state, menu && moveToEntry(menu, u"Best Fit"), "no header menu with best fit");
        if (!menu)
            continue;
        state.SetIterationTime(timed([&] { QTest::keyClick(menu, Qt::Key_Return); }));
        check(state, s.grid().gridGeometry().columnWidth(titolo) == s.grid().bestWidth(titolo),
            "the column was not fitted");
    }
}
BENCHMARK(BM_TitoloBestFit)->Apply(sizes);

// --- The filter drop-downs

void openDropDown(Session& s, Field field)
{
    QTest::mouseMove(s.grid().viewport(), s.headerCentre(field));
    settle();
    clickGrid(s, s.filterButton(field));
}

FilterDropDown* dropDown(Session& s)
{
    return s.grid().findChild<FilterDropDown*>();
}

void closeDropDown(Session& s)
{
    if (FilterDropDown* list = dropDown(s); list && list->isVisible())
        list->hide();
    settle();
}

void dropDownOpened(benchmark::State& state, Field field, bool firstTime)
{
    Session& s = session(int(state.range(0)));
    for (auto _ : state) {
        if (firstTime) {
            // A fresh window has learned no column's values.
            TFFMAIN window(*s.program().DM1());
            window.resize(1600, 1000);
            window.show();
            settle();
            BandedGrid& grid = *window.cxGrid1;
            const int column = window.cxGrid1DBTableView1->layout().columnOf(field);
            const QPoint header
                = grid.gridGeometry().columnHeaderRect(column).center() - QPoint(20, 0);
            QTest::mouseMove(grid.viewport(), header);
            settle();
            const QPoint button = grid.gridGeometry().filterButtonRect(column).center();
            state.SetIterationTime(
                timed([&] { QTest::mouseClick(grid.viewport(), Qt::LeftButton, {}, button); }));
            continue;
        }
        s.reset();
        openDropDown(s, field);
        closeDropDown(s);
        state.SetIterationTime(timed([&] { openDropDown(s, field); }));
        check(state, dropDown(s) && dropDown(s)->isVisible(), "no drop-down opened");
        closeDropDown(s);
    }
}

void BM_AutoreDropDownOpened(benchmark::State& state)
{
    dropDownOpened(state, Field::Autore, false);
}
BENCHMARK(BM_AutoreDropDownOpened)->Apply(sizes);

void BM_TitoloDropDownOpenedFirstTime(benchmark::State& state)
{
    dropDownOpened(state, Field::Titolo, true);
}
BENCHMARK(BM_TitoloDropDownOpenedFirstTime)->Apply(sizes);

// A value picked in the "Autore" drop-down, or "(Tutti)" after one was, with
// the focused book at the far end of the grid.
void pickInDropDown(benchmark::State& state, bool all)
{
    Session& s = session(int(state.range(0)));
    auto open = [&](int entry) {
        openDropDown(s, Field::Autore);
        QListView* list = dropDown(s)->list();
        for (int k = 0; k < entry; ++k)
            QTest::keyClick(list, Qt::Key_Down);
        settle();
        return list;
    };
    const int firstValue = 4; // after the four special entries
    for (auto _ : state) {
        s.reset();
        if (all) {
            QTest::keyClick(open(firstValue), Qt::Key_Return);
            settle();
        }
        keyToGrid(s, Qt::Key_End, Qt::ControlModifier);
        QListView* list = open(all ? 0 : firstValue);
        state.SetIterationTime(timed([&] { QTest::keyClick(list, Qt::Key_Return); }));
        check(state, s.view().hasFilter() != all, "the pick did not filter");
    }
}

void BM_AutoreValuePicked(benchmark::State& state)
{
    pickInDropDown(state, false);
}
BENCHMARK(BM_AutoreValuePicked)->Apply(sizes);

void BM_TuttiPicked(benchmark::State& state)
{
    pickInDropDown(state, true);
}
BENCHMARK(BM_TuttiPicked)->Apply(sizes);

// --- The search box

// Ctrl+F in a fresh window, which has not made its search ready: the
// preparation that the first focus of the box does.
void BM_SearchBoxFocusedFirstTime(benchmark::State& state)
{
    Session& s = session(int(state.range(0)));
    for (auto _ : state) {
        TFFMAIN window(*s.program().DM1());
        window.resize(1600, 1000);
        window.show();
        window.cxGrid1->setFocus();
        settle();
        state.SetIterationTime(
            timed([&] { QTest::keyClick(window.cxGrid1, Qt::Key_F, Qt::ControlModifier); }));
        check(
            state, window.cxGrid1DBTableView1->isSearchPrepared(), "the search was not made ready");
    }
}
BENCHMARK(BM_SearchBoxFocusedFirstTime)->Apply(sizes);

// Two words typed a key at a time, then taken back with Backspace and the
// rest emptied with Esc: the slowest of those keys, from its press until the
// grid is repainted. A longer search narrows the rows shown, a shorter one
// starts again from every book.
void BM_SearchKeyTyped(benchmark::State& state)
{
    Session& s = session(int(state.range(0)));
    for (auto _ : state) {
        s.reset();
        keyToGrid(s, Qt::Key_F, Qt::ControlModifier);
        settle();
        GridSearchBox* box = s.window().ECerca;
        double slowest = 0;
        double total = 0;
        int keys = 0;
        auto press = [&](auto key) {
            const double seconds = timed([&] { QTest::keyClick(box, key); });
            slowest = std::max(slowest, seconds);
            total += seconds;
            ++keys;
        };
        for (const char c : std::string("calvino citta"))
            press(c);
        const int found = s.view().dataRowCount();
        check(state, found > 0 && found < s.books() / 100, "the search did not narrow the grid");
        for (int k = 0; k < 8; ++k)
            press(Qt::Key_Backspace);
        press(Qt::Key_Escape);
        // Benchmarks before may have deleted books: every book is the table's.
        check(state, s.view().dataRowCount() == s.table().recordCount(),
            "Esc did not show every book again");
        state.SetIterationTime(slowest);
        state.counters["mean_key_ms"] = 1000 * total / keys;
        state.counters["found"] = found;
    }
}
BENCHMARK(BM_SearchKeyTyped)->Apply(sizes);

// --- Stampa TOTALE: page 1, then every page, with the main window behind.

void BM_StampaTotale(benchmark::State& state)
{
    Session& s = session(int(state.range(0)));
    s.reset();
    Report& report = s.program().FFQRSTSCAD()->report();
    for (auto _ : state) {
        Stopwatch watch;
        double firstPage = -1;
        double complete = -1;
        int pages = 0;
        QTimer poll;
        QObject::connect(&poll, &QTimer::timeout, [&] {
            ReportPreview* preview = report.previewWindow();
            if (!preview)
                return;
            if (firstPage < 0 && preview->currentPage() == 0)
                firstPage = watch.seconds();
            if (preview->isComplete()) {
                complete = watch.seconds();
                pages = preview->pageCount();
                poll.stop();
                preview->close();
            }
        });
        poll.start(1);
        watch.start();
        s.window().StampaTOTALE1->trigger();
        settle();
        state.SetIterationTime(firstPage);
        check(state, complete > 0, "the preview did not complete");
        state.counters["complete_s"] = complete;
        state.counters["pages_per_s"] = complete > 0 ? pages / complete : 0;
    }
}
BENCHMARK(BM_StampaTotale)->Apply(sizes);

// --- Stampa HTML (selezione), grouped by "Lingua" with the groups collapsed.

void BM_StampaHtmlGroupedCollapsed(benchmark::State& state)
{
    Session& s = session(int(state.range(0)));
    for (auto _ : state) {
        s.reset();
        BandedTableView& view = s.view();
        view.groupBy(view.layout().columnOf(Field::Lingua));
        for (int g = 0; g < view.groupCount(); ++g)
            view.setExpanded(g, false);
        settle();
        state.SetIterationTime(timed([&] { s.window().StampaHTMLselezione1->trigger(); }));
        QFile::remove(s.folder() + u"/LibrLst.html"_s);
    }
}
BENCHMARK(BM_StampaHtmlGroupedCollapsed)->Apply(sizes);

// --- Books out and in, and the notice of a book already there

// Runs an action in the modal window of that name once it is active, looking
// again on each turn of the event loop (a file is read, or a dialog made,
// before it opens).
void inModal(const QString& name, std::function<void(QWidget*)> action)
{
    QTimer::singleShot(0, qApp, [name, action = std::move(action)]() mutable {
        QWidget* modal = QApplication::activeModalWidget();
        if (modal && modal->objectName() == name && modal->isVisible())
            return action(modal);
        inModal(name, std::move(action));
    });
}

void chooseFile(const QString& dialogName, const QString& path, Stopwatch* fromAccept = nullptr)
{
    inModal(dialogName, [path, fromAccept](QWidget* modal) {
        auto* dialog = static_cast<QFileDialog*>(modal);
        dialog->selectFile(path);
        if (fromAccept)
            fromAccept->start();
        static_cast<QDialog*>(dialog)->accept();
    });
}

// "Esporta CSV (selezione)" of every book: from the file chosen until it is
// written and the window repainted.
void BM_EsportaCsvSelezione(benchmark::State& state)
{
    Session& s = session(int(state.range(0)));
    s.reset();
    const QString path = s.folder() + u"/LibrLst.csv"_s;
    for (auto _ : state) {
        QFile::remove(path);
        Stopwatch watch;
        chooseFile(u"ExportFileDialog"_s, path, &watch);
        s.window().EsportaCSVselezione1->trigger();
        settle();
        state.SetIterationTime(watch.seconds());
        check(state, QFileInfo(path).size() > qint64(s.books()) * 50, "the file was not written");
    }
    state.counters["MB"] = double(QFileInfo(path).size()) / 1e6;
}
BENCHMARK(BM_EsportaCsvSelezione)->Apply(sizes);

// A spreadsheet's CSV of 100 000 other books.
QString importFile(Session& s)
{
    QString path = s.folder() + u"/nuovi.csv"_s;
    if (QFileInfo::exists(path))
        return path;
    CatalogueTable books(RegionalSettings::italian());
    books.open();
    CatalogueGenerator::fill(books, 100000, 77);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        qFatal("cannot write %s", qPrintable(path));
    CsvWriter writer(file, u';');
    const Field fields[] = {Field::Barcode, Field::Titolo, Field::Autore, Field::Casaedi,
        Field::Argomento, Field::AnnoPubblicazione, Field::Collana, Field::NPagine, Field::Lingua,
        Field::Formato, Field::Prezzo, Field::Costo, Field::Note};
    std::vector<QString> values;
    for (const Field field : fields)
        values.push_back(fieldDef(field).nameString());
    writer.writeRecord(values);
    for (int position = 0; position < books.recordCount(); ++position) {
        for (std::size_t k = 0; k < std::size(fields); ++k)
            values[k] = books.displayText(books.rowAt(position), fields[k]);
        writer.writeRecord(values);
    }
    writer.flush();
    return path;
}

// "Importa" in the import dialog of that file: until its 100 000 books are
// in the catalogue and the grid, and the report is shown. Then one Ctrl+Z
// takes them all back (undo_s).
void BM_ImportaCsv100000Righe(benchmark::State& state)
{
    Session& s = session(int(state.range(0)));
    s.reset();
    const QString path = importFile(s);
    for (auto _ : state) {
        const int before = s.table().recordCount();
        Stopwatch watch;
        double seconds = 0;
        chooseFile(u"ImportFileDialog"_s, path);
        inModal(u"ImportDialog"_s, [&](QWidget* modal) {
            inModal(u"ImportReport"_s, [&](QWidget* report) {
                settle();
                seconds = watch.seconds();
                static_cast<QDialog*>(report)->accept();
            });
            watch.start();
            static_cast<ImportDialog*>(modal)->importButton()->click();
        });
        s.window().ImportaCSV1->trigger();
        settle();
        state.SetIterationTime(seconds);
        check(state, s.table().recordCount() == before + 100000, "the books were not added");
        state.counters["undo_s"] = timed([&] { s.window().Annulla->trigger(); });
        check(state, s.table().recordCount() == before, "Ctrl+Z did not take them back");
    }
}
BENCHMARK(BM_ImportaCsv100000Righe)->Apply(sizes);

// A key typed in "Codice" that makes the code of a book in the catalogue:
// until the notice names it and the dialog is repainted. open_s: from
// "Inserisci" until the dialog is shown, its index made.
void BM_KeyInCodiceShowsTheNotice(benchmark::State& state)
{
    Session& s = session(int(state.range(0)));
    s.reset();
    TFMFSCAD& dialog = *s.program().FMFSCAD();
    CatalogueTable& table = s.table();
    const QString code = table.displayText(table.rowAt(table.recordCount() / 2), Field::Barcode);
    Stopwatch open;
    inNextLoop([&] {
        settle();
        state.counters["open_s"] = open.seconds();
        for (auto _ : state) {
            dialog.EBarcode->setFocus();
            dialog.EBarcode->selectAll();
            QTest::keyClick(dialog.EBarcode, Qt::Key_Delete);
            QTest::keyClicks(dialog.EBarcode, code.chopped(1));
            const QChar last = code.back();
            state.SetIterationTime(
                timed([&] { QTest::keyClicks(dialog.EBarcode, QString(last)); }));
            check(state, dialog.NoticeLine->fullText().startsWith(u"Gia' nel catalogo"_s),
                "no notice");
        }
        QTest::mouseClick(dialog.BBEsci, Qt::LeftButton);
    });
    open.start();
    QTest::mouseClick(s.window().BBInserisci, Qt::LeftButton);
    settle();
}
BENCHMARK(BM_KeyInCodiceShowsTheNotice)
    ->Arg(100000)
    ->Arg(1000000)
    ->Iterations(20)
    ->Repetitions(repetitions)
    ->ReportAggregatesOnly(true)
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    ApplyInterfaceTexts();
    Application app(argc, argv);
    ::benchmark::Initialize(&argc, argv);
    if (::benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    ::benchmark::RunSpecifiedBenchmarks();
    ::benchmark::Shutdown();
    endSessions();
    return 0;
}
