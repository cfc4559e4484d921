// The view state of the banded grid on 1 000 000 books: sorting, grouping,
// filtering, the values of a filter drop-down, following one changed row, and
// its memory.
#include "cataloguegenerator.h"
#include "components/grid/bandedtableview.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <ctime>
#include <memory>

using namespace Qt::Literals::StringLiterals;

namespace {

constexpr int books = 1000000;

CatalogueTable& catalogue()
{
    static std::unique_ptr<CatalogueTable> table;
    if (!table) {
        table = std::make_unique<CatalogueTable>(RegionalSettings::italian());
        table->open();
        CatalogueGenerator::fill(*table, books);
    }
    return *table;
}

std::unique_ptr<BandedTableView> makeView()
{
    auto view = std::make_unique<BandedTableView>(catalogue());
    GridLayout& layout = view->layout();
    const int band = layout.addBand({QString(), 1000, false});
    int position = 0;
    for (const Field field : {Field::Titolo, Field::Autore, Field::AnnoPubblicazione, Field::Prezzo,
             Field::Lingua, Field::Formato, Field::Note}) {
        GridColumn column;
        column.field = field;
        column.band = band;
        column.position = position++;
        layout.addColumn(column);
    }
    return view;
}

int column(const BandedTableView& view, Field field)
{
    return view.layout().columnOf(field);
}

FilterExpression where(Field field, FilterOperator op, const QString& value)
{
    FilterExpression filter;
    filter.root.items.push_back(FilterCondition {field, op, {value}});
    return filter;
}

void BM_SortByDate(benchmark::State& state)
{
    auto view = makeView();
    bool descending = false;
    for (auto _ : state) {
        view->sortBy(column(*view, Field::AnnoPubblicazione),
            descending ? SortOrder::Descending : SortOrder::Ascending);
        descending = !descending;
    }
}
BENCHMARK(BM_SortByDate)->Unit(benchmark::kMillisecond)->Iterations(4);

void BM_SortByAmount(benchmark::State& state)
{
    auto view = makeView();
    for (auto _ : state)
        view->sortBy(column(*view, Field::Prezzo), SortOrder::Ascending);
}
BENCHMARK(BM_SortByAmount)->Unit(benchmark::kMillisecond)->Iterations(4);

// The first sort by a text column learns its collated order.
void BM_SortByTextFirstTime(benchmark::State& state)
{
    for (auto _ : state) {
        state.PauseTiming();
        auto view = makeView();
        state.ResumeTiming();
        view->sortBy(column(*view, Field::Autore), SortOrder::Ascending);
        state.PauseTiming();
        state.counters["learned_bytes_per_book"] = double(view->learnedOrderBytes()) / books;
        view.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_SortByTextFirstTime)->Unit(benchmark::kMillisecond)->Iterations(2);

void BM_SortByTitleFirstTime(benchmark::State& state)
{
    for (auto _ : state) {
        state.PauseTiming();
        auto view = makeView();
        state.ResumeTiming();
        view->sortBy(column(*view, Field::Titolo), SortOrder::Descending);
        state.PauseTiming();
        state.counters["learned_bytes_per_book"] = double(view->learnedOrderBytes()) / books;
        view.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_SortByTitleFirstTime)->Unit(benchmark::kMillisecond)->Iterations(2);

// Reversed, or sorted again after a change: what was learned serves.
void BM_SortByTextAgain(benchmark::State& state)
{
    auto view = makeView();
    const int autore = column(*view, Field::Autore);
    view->sortBy(autore, SortOrder::Ascending);
    CatalogueTable& table = catalogue();
    bool descending = true;
    for (auto _ : state) {
        state.PauseTiming();
        table.moveTo(1000);
        table.edit();
        table.setText(Field::Autore, descending ? u"Nuovo Autore"_s : u"Rossi Mario"_s);
        table.post();
        state.ResumeTiming();
        view->sortBy(autore, descending ? SortOrder::Descending : SortOrder::Ascending);
        descending = !descending;
    }
}
BENCHMARK(BM_SortByTextAgain)->Unit(benchmark::kMillisecond)->Iterations(4);

void BM_GroupByLinguaThenFormato(benchmark::State& state)
{
    for (auto _ : state) {
        state.PauseTiming();
        auto view = makeView();
        state.ResumeTiming();
        view->groupBy(column(*view, Field::Lingua));
        view->groupBy(column(*view, Field::Formato));
        state.PauseTiming();
        view.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_GroupByLinguaThenFormato)->Unit(benchmark::kMillisecond)->Iterations(2);

// What a pick in the drop-down of "Lingua" sets: rows whose language is one
// value, the filter made ready for matching and applied.
void BM_ApplyColumnFilter(benchmark::State& state)
{
    auto view = makeView();
    const FilterExpression filter = where(Field::Lingua, FilterOperator::Equal, u"INGLESE"_s);
    int shown = 0;
    for (auto _ : state) {
        view->setFilter(filter);
        state.PauseTiming();
        shown = view->dataRowCount();
        view->setFilter(FilterExpression());
        state.ResumeTiming();
    }
    state.counters["rows_shown"] = shown;
}
BENCHMARK(BM_ApplyColumnFilter)->Unit(benchmark::kMillisecond)->Iterations(4);

void BM_DistinctValues(benchmark::State& state)
{
    auto view = makeView();
    for (auto _ : state)
        benchmark::DoNotOptimize(view->distinctValues(column(*view, Field::Autore)).size());
}
BENCHMARK(BM_DistinctValues)->Unit(benchmark::kMillisecond)->Iterations(3);

// A column's drop-down opened for the first time: its order is learned too.
void distinctValuesFirstTime(benchmark::State& state, Field field)
{
    qsizetype values = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto view = makeView();
        state.ResumeTiming();
        values = view->distinctValues(column(*view, field)).size();
        state.PauseTiming();
        view.reset();
        state.ResumeTiming();
    }
    state.counters["values"] = double(values);
}

void BM_DistinctAuthorsFirstTime(benchmark::State& state)
{
    distinctValuesFirstTime(state, Field::Autore);
}
BENCHMARK(BM_DistinctAuthorsFirstTime)->Unit(benchmark::kMillisecond)->Iterations(2);

void BM_DistinctTitlesFirstTime(benchmark::State& state)
{
    distinctValuesFirstTime(state, Field::Titolo);
}
BENCHMARK(BM_DistinctTitlesFirstTime)->Unit(benchmark::kMillisecond)->Iterations(2);

// One stored, changed and deleted book in a view sorted by author, grouped by
// language and filtered.
void BM_ReflectOneRow(benchmark::State& state)
{
    auto view = makeView();
    CatalogueTable& table = catalogue();
    view->groupBy(column(*view, Field::Lingua));
    view->sortBy(column(*view, Field::Autore), SortOrder::Ascending);
    view->setFilter(where(Field::Formato, FilterOperator::NotEqual, u"CD"_s));
    view->expandAll();
    int n = 0;
    for (auto _ : state) {
        table.append();
        table.setText(Field::Titolo, u"Nuovo %1"_s.arg(n++));
        table.setText(Field::Autore, u"Bianchi Anna"_s);
        table.setText(Field::Lingua, u"ITALIANO"_s);
        table.post();
        table.edit();
        table.setText(Field::Autore, u"Verdi Carlo"_s);
        table.post();
        table.remove();
    }
    state.counters["view_bytes_per_book"] = double(view->memoryBytes()) / books;
}
BENCHMARK(BM_ReflectOneRow)->Unit(benchmark::kMillisecond)->Iterations(20);

// --- The search, over the thirteen columns the main window shows

std::unique_ptr<BandedTableView> makeSearchView()
{
    auto view = std::make_unique<BandedTableView>(catalogue());
    GridLayout& layout = view->layout();
    const int band = layout.addBand({QString(), 1000, false});
    int position = 0;
    for (const Field field : {Field::Barcode, Field::Titolo, Field::Autore,
             Field::AnnoPubblicazione, Field::Formato, Field::NPagine, Field::Lingua, Field::Prezzo,
             Field::Costo, Field::Note, Field::Argomento, Field::Collana, Field::Casaedi}) {
        GridColumn column;
        column.field = field;
        column.band = band;
        column.position = position++;
        layout.addColumn(column);
    }
    return view;
}

// The index made once, before the first search.
void BM_SearchPrepared(benchmark::State& state)
{
    for (auto _ : state) {
        state.PauseTiming();
        auto view = makeSearchView();
        state.ResumeTiming();
        view->prepareSearch();
        state.PauseTiming();
        state.counters["index_MiB"] = double(view->searchIndexBytes()) / (1 << 20);
        view.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_SearchPrepared)->Unit(benchmark::kMillisecond)->Iterations(2);

// Each search as the words are typed a key at a time, then taken back: the
// mean of the keys.
void BM_SearchTyped(benchmark::State& state)
{
    auto view = makeSearchView();
    view->prepareSearch();
    const QString typed = u"calvino citta"_s;
    std::vector<QString> searches;
    for (qsizetype n = 1; n <= typed.size(); ++n)
        searches.push_back(typed.left(n));
    for (qsizetype n = typed.size() - 1; n >= 0; --n)
        searches.push_back(typed.left(n));
    // Measured in the thread's processor time, which a busy machine does not
    // stretch.
    auto threadMs = [] {
        timespec now {};
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
        return double(now.tv_sec) * 1e3 + double(now.tv_nsec) / 1e6;
    };
    double slowest = 0;
    for (auto _ : state) {
        for (const QString& search : searches) {
            const double start = threadMs();
            view->setSearch(search);
            slowest = std::max(slowest, threadMs() - start);
        }
    }
    state.counters["keys"] = double(searches.size());
    state.counters["slowest_key_cpu_ms"] = slowest;
}
BENCHMARK(BM_SearchTyped)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

// Painting one full screen of rows, grouped, whatever the catalogue's size:
// the main window's grid in the middle of a million books.
#include "app/maingrid.h"
#include "components/grid/bandedgrid.h"
#include "components/platform/platformfonts.h"

#include <QApplication>
#include <QScrollBar>

namespace {

void BM_PaintScreen(benchmark::State& state)
{
    installFontSubstitutions();
    BandedTableView view(catalogue());
    configureMainGrid(view);
    view.groupBy(view.layout().columnOf(Field::Lingua));
    view.sortBy(view.layout().columnOf(Field::Autore), SortOrder::Ascending);
    view.expandAll();
    BandedGrid grid(view);
    grid.resize(1600, 1000);
    grid.show();
    QApplication::processEvents();
    grid.verticalScrollBar()->setValue(view.rowCount() / 2);
    QImage image(grid.viewport()->size(), QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state)
        grid.viewport()->render(&image);
    if (const char* picture = std::getenv("TOMARIO_BENCH_PICTURE"))
        image.save(QString::fromLocal8Bit(picture));
    int rows = 0;
    for (int i = grid.firstShownRow(); i < view.rowCount() && grid.rowTop(i) < image.height(); ++i)
        ++rows;
    state.counters["rows_painted"] = rows;
}
BENCHMARK(BM_PaintScreen)->Unit(benchmark::kMillisecond)->Iterations(20);

} // namespace
