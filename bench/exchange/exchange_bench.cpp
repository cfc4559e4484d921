// The CSV import's reading and the duplicate notice's index, on generated
// catalogues, without windows (bench/app measures them through the real
// ones).
#include "cataloguegenerator.h"
#include "data/catalogtable.h"
#include "data/datamodule.h"
#include "exchange/csvwriter.h"
#include "exchange/duplicatenotice.h"
#include "exchange/importplan.h"

#include <QBuffer>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <array>
#include <map>
#include <memory>
#include <vector>

using namespace Qt::Literals::StringLiterals;

namespace {

// A table of that many generated books, made once for each size.
CatalogueTable& catalogue(int books)
{
    static std::map<int, std::unique_ptr<CatalogueTable>> made;
    std::unique_ptr<CatalogueTable>& table = made[books];
    if (!table) {
        table = std::make_unique<CatalogueTable>(RegionalSettings::italian());
        table->open();
        CatalogueGenerator::fill(*table, books);
    }
    return *table;
}

// The books of a catalogue as a spreadsheet's CSV with the grid's captions.
QByteArray csvOf(int books)
{
    CatalogueTable& table = catalogue(books);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    CsvWriter writer(buffer, u';');
    const std::vector<std::pair<Field, QString>> columns
        = {{Field::Barcode, u"Codice"_s}, {Field::Titolo, u"Titolo"_s},
            {Field::Autore, u"Autore"_s}, {Field::Casaedi, u"Casa editrice"_s},
            {Field::Argomento, u"Argomento"_s}, {Field::AnnoPubblicazione, u"Data pubblicazione"_s},
            {Field::Collana, u"Collana"_s}, {Field::NPagine, u"N.Pagine"_s},
            {Field::Lingua, u"Lingua"_s}, {Field::Formato, u"Formato"_s},
            {Field::Prezzo, u"Prezzo"_s}, {Field::Costo, u"Costo"_s}, {Field::Note, u"note"_s}};
    std::vector<QString> values;
    for (const auto& [field, caption] : columns)
        values.push_back(caption);
    writer.writeRecord(values);
    for (int position = 0; position < table.recordCount(); ++position) {
        for (std::size_t k = 0; k < columns.size(); ++k)
            values[k] = table.displayText(table.rowAt(position), columns[k].first);
        writer.writeRecord(values);
    }
    writer.flush();
    return bytes;
}

void BM_ImportPlanReadsEveryRow(benchmark::State& state)
{
    const QByteArray bytes = csvOf(int(state.range(0)));
    for (auto _ : state) {
        const ImportPlan plan(bytes, RegionalSettings::italian());
        const ImportResult result = plan.readAll(u"260224101500"_s);
        benchmark::DoNotOptimize(result.books.data());
        if (result.books.size() != std::size_t(state.range(0)))
            state.SkipWithError("not every row became a book");
    }
    state.counters["MB"] = double(bytes.size()) / 1e6;
}
BENCHMARK(BM_ImportPlanReadsEveryRow)->Arg(100000)->Unit(benchmark::kMillisecond);

void BM_DuplicateIndexBuilt(benchmark::State& state)
{
    CatalogueTable& table = catalogue(int(state.range(0)));
    for (auto _ : state) {
        const DuplicateNotice notice(table);
        notice.prepare();
        state.counters["MB"] = double(notice.index().memoryBytes()) / 1e6;
    }
}
BENCHMARK(BM_DuplicateIndexBuilt)->Arg(1000000)->Unit(benchmark::kMillisecond)->Iterations(3);

// What the dialog asks after each key: the notice for the code, title and
// author typed, here those of books spread over the catalogue.
void BM_DuplicateNoticeAnswer(benchmark::State& state)
{
    CatalogueTable& table = catalogue(int(state.range(0)));
    const DuplicateNotice notice(table);
    notice.prepare();
    std::vector<std::array<QString, 3>> typed;
    for (int position = 0; position < table.recordCount(); position += table.recordCount() / 97) {
        const RowId row = table.rowAt(position);
        typed.push_back({table.displayText(row, Field::Barcode),
            table.displayText(row, Field::Titolo), table.displayText(row, Field::Autore)});
    }
    std::size_t k = 0;
    for (auto _ : state) {
        const auto& [code, title, author] = typed[k++ % typed.size()];
        benchmark::DoNotOptimize(notice.textFor(code, title, author, NoRow));
    }
}
BENCHMARK(BM_DuplicateNoticeAnswer)->Arg(1000000)->Unit(benchmark::kMicrosecond);

// The import's work after "Importa", without the windows: every row of a
// file of 100 000 books read, then the books stored in a catalogue of a
// million as one change, which the journal writes. read_s, store_s: the two
// parts; undo_s: the change taken back.
void BM_ImportIntoTheCatalogue(benchmark::State& state)
{
    const QByteArray bytes = csvOf(100000);
    QTemporaryDir dir;
    {
        QFile file(QDir(dir.path()).filePath(u"Librdata.dat"_s));
        if (!file.open(QIODevice::WriteOnly))
            qFatal("cannot write the data file");
        file.write(CatalogueGenerator::dataFile(int(state.range(0)), 5));
    }
    TDM1::Options options;
    options.executablePath = QDir(dir.path()).filePath(u"Tomario"_s);
    options.settings = RegionalSettings::italian();
    options.report = [](const QString& message) { qWarning("%s", qPrintable(message)); };
    TDM1 dm(options);
    dm.DataModuleCreate();
    const ImportPlan plan(bytes, RegionalSettings::italian());
    for (auto _ : state) {
        QElapsedTimer clock;
        clock.start();
        const ImportResult result = plan.readAll(dm.newKey());
        state.counters["read_s"] = double(clock.nsecsElapsed()) / 1e9;
        clock.start();
        dm.ScadData.appendRows(result.books);
        state.counters["store_s"] = double(clock.nsecsElapsed()) / 1e9;
        state.PauseTiming();
        clock.start();
        dm.journal().undo();
        state.counters["undo_s"] = double(clock.nsecsElapsed()) / 1e9;
        state.ResumeTiming();
    }
}
BENCHMARK(BM_ImportIntoTheCatalogue)->Arg(1000000)->Iterations(3)->Unit(benchmark::kMillisecond);

} // namespace
