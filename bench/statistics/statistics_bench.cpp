// The figures of the statistics window on 1 000 000 books, without the
// window: a column's values counted the first time and again.
#include "cataloguegenerator.h"
#include "components/grid/bandedtableview.h"
#include "statistics/catalogstatistics.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>

namespace {

constexpr int books = 1000000;

// The runner's catalogue file when it names one, else a generated catalogue.
CatalogueTable& catalogue()
{
    static std::unique_ptr<CatalogueTable> table;
    if (!table) {
        table = std::make_unique<CatalogueTable>(RegionalSettings::italian());
        const QString file = qEnvironmentVariable("TOMARIO_BENCH_FILE");
        table->open();
        if (file.isEmpty())
            CatalogueGenerator::fill(*table, books);
        else
            table->LoadDataFile(file);
    }
    return *table;
}

BandedTableView& view()
{
    static BandedTableView instance(catalogue());
    return instance;
}

// A column chosen in statistics that follow the grid from Lingua, with
// what earlier choices learned (again) or with nothing learned.
void columnChosen(benchmark::State& state, Field field, bool firstTime)
{
    auto statistics = std::make_unique<CatalogueStatistics>(view());
    statistics->setFollowing(true);
    statistics->setGroupField(field);
    for (auto _ : state) {
        if (firstTime) {
            statistics = std::make_unique<CatalogueStatistics>(view());
            statistics->setFollowing(true);
        }
        statistics->setGroupField(Field::Lingua);
        const auto start = std::chrono::steady_clock::now();
        statistics->setGroupField(field);
        benchmark::DoNotOptimize(statistics->ranking(20));
        state.SetIterationTime(
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
        if (statistics->summary().shownBooks != catalogue().recordCount())
            state.SkipWithError("not every book was counted");
    }
}

void BM_AuthorsFirstTime(benchmark::State& state)
{
    columnChosen(state, Field::Autore, true);
}
BENCHMARK(BM_AuthorsFirstTime)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_AuthorsAgain(benchmark::State& state)
{
    columnChosen(state, Field::Autore, false);
}
BENCHMARK(BM_AuthorsAgain)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_PublishersFirstTime(benchmark::State& state)
{
    columnChosen(state, Field::Casaedi, true);
}
BENCHMARK(BM_PublishersFirstTime)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace
