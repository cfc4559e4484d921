// The change journal on catalogues of 10 000 to 1 000 000 books: one change
// stored and synced to the disk (median and 99th percentile), the replay of
// 10 000 changes onto a million books, and the start-up without a journal
// against the start-up of before (the load alone), in the same run.
#include "cataloguegenerator.h"
#include "data/catalogtable.h"
#include "data/datamodule.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <map>
#include <memory>
#include <random>

using namespace Qt::Literals::StringLiterals;

namespace {

// A program folder with a data file of count books, made once per size.
struct Folder
{
    std::unique_ptr<QTemporaryDir> dir;
    QByteArray file;

    QString path(const QString& name) const { return dir->filePath(name); }
};

Folder& folder(int count)
{
    static std::map<int, Folder> made;
    Folder& f = made[count];
    if (!f.dir) {
        // Beside the benchmark, on a disk (the system's temporary folder may
        // be in memory, where syncing costs nothing).
        f.dir = std::make_unique<QTemporaryDir>(
            QDir(QCoreApplication::applicationDirPath()).filePath(u"journal-XXXXXX"_s));
        f.file = CatalogueGenerator::dataFile(count);
        QFile out(f.path(DataFileName));
        out.open(QIODevice::WriteOnly);
        out.write(f.file);
    }
    return f;
}

TDM1::Options optionsFor(const Folder& f)
{
    TDM1::Options o;
    o.executablePath = f.path(u"Tomario"_s);
    o.settings = RegionalSettings::italian();
    o.report = [](const QString& message) { qFatal("%s", qPrintable(message)); };
    o.inform = [](const QString&) {};
    o.emergencyDir = f.path(u"emergenza"_s);
    return o;
}

double percentile(std::vector<double> values, double p)
{
    std::sort(values.begin(), values.end());
    return values[std::min(values.size() - 1, std::size_t(p * double(values.size())))];
}

// One change stored as the user stores it (a price changed in the entry
// dialog), with its record appended to the journal and synced.
void BM_ChangeStoredAndSynced(benchmark::State& state)
{
    Folder& f = folder(int(state.range(0)));
    QFile::remove(f.path(JournalFileName));
    TDM1 dm(optionsFor(f));
    dm.DataModuleCreate();
    CatalogueTable& table = dm.ScadData;
    std::mt19937 random(5);
    std::vector<double> milliseconds;
    for (auto _ : state) {
        table.moveTo(int(random() % unsigned(table.recordCount())));
        QElapsedTimer timer;
        timer.start();
        table.edit();
        table.setText(Field::Prezzo, QString::number(random() % 10000) + u",50"_s);
        table.post();
        milliseconds.push_back(double(timer.nsecsElapsed()) / 1e6);
    }
    state.counters["median_ms"] = percentile(milliseconds, 0.5);
    state.counters["p99_ms"] = percentile(milliseconds, 0.99);
    state.counters["journal_KB"] = double(QFileInfo(f.path(JournalFileName)).size()) / 1024;
    dm.DataModuleDestroy();
}
BENCHMARK(BM_ChangeStoredAndSynced)
    ->Arg(10000)
    ->Arg(100000)
    ->Arg(1000000)
    ->Iterations(400)
    ->Unit(benchmark::kMillisecond);

// A session of changes of every kind: new books, titles changed (the row
// moves), prices changed, deletions, undos and redos.
void makeChanges(TDM1& dm, int count)
{
    CatalogueTable& table = dm.ScadData;
    std::mt19937 random(9);
    for (int done = 0; done < count; ++done) {
        switch (random() % 8) {
        case 0:
        case 1:
            table.append();
            table.setText(Field::Titolo, u"NUOVO LIBRO %1"_s.arg(random()));
            table.setText(Field::Autore, u"AUTORE"_s);
            table.post();
            break;
        case 2:
            table.moveTo(int(random() % unsigned(table.recordCount())));
            table.edit();
            table.setText(Field::Titolo, u"TITOLO CAMBIATO %1"_s.arg(random()));
            table.post();
            break;
        case 3:
        case 4:
            table.moveTo(int(random() % unsigned(table.recordCount())));
            table.edit();
            table.setText(Field::Prezzo, u"%1,00"_s.arg(random() % 100));
            table.post();
            break;
        case 5:
            table.moveTo(int(random() % unsigned(table.recordCount())));
            table.remove();
            break;
        case 6:
            if (!dm.journal().canUndo())
                --done;
            dm.journal().undo();
            break;
        default:
            if (!dm.journal().canRedo())
                --done;
            dm.journal().redo();
            break;
        }
    }
}

// Replaying 10 000 changes after the million books were loaded: reading the
// journal, checking it belongs to the file, and making the changes.
void BM_Replay10000ChangesOnAMillionBooks(benchmark::State& state)
{
    Folder& f = folder(1000000);
    const QString journal = f.path(JournalFileName);
    const QString kept = f.path(u"replay.journal"_s);
    QByteArray expected;
    {
        QFile::remove(journal);
        TDM1 session(optionsFor(f));
        session.DataModuleCreate();
        makeChanges(session, 10000);
        expected = session.ScadData.saveToBytes();
        QFile::remove(kept);
        QFile::copy(journal, kept);
    }
    for (auto _ : state) {
        state.PauseTiming();
        QFile::remove(journal);
        QFile::copy(kept, journal);
        auto dm = std::make_unique<TDM1>(optionsFor(f));
        dm->ProgramDir = programDirOf(f.path(u"Tomario"_s));
        dm->ScadData.open();
        PendingIdentity loaded;
        dm->ScadData.LoadDataFile(dm->dataFilePath(), [&](const std::vector<QByteArray>& bytes) {
            loaded = PendingIdentity(bytes);
            loaded.workOutInBackground();
        });
        loaded.get(); // worked out while the file loads, so not part of the replay
        state.ResumeTiming();
        const QString told = dm->journal().start(journal, loaded);
        state.PauseTiming();
        if (!told.startsWith(u"Recuperate 10000 modifiche"_s))
            state.SkipWithError(qPrintable(told));
        if (dm->ScadData.saveToBytes() != expected)
            state.SkipWithError("the replay did not end in the state of the session");
        dm.reset();
        state.ResumeTiming();
    }
    state.counters["journal_MB"] = double(QFileInfo(kept).size()) / 1e6;
}
BENCHMARK(BM_Replay10000ChangesOnAMillionBooks)->Iterations(3)->Unit(benchmark::kMillisecond);

// The start-up as it was, against the start-up now without a journal, taken
// in turns so that both meet the same load of the machine. Before: the data
// module's table opened and the data file loaded. Now: the data module's
// creation, which also looks for emergency copies and for a journal and
// leaves the file's identity to be worked out later. The time to work it
// out, which the first change waits for unless the idle program did it
// already, is reported beside.
void BM_StartUpWithoutJournal(benchmark::State& state)
{
    Folder& f = folder(int(state.range(0)));
    QFile::remove(f.path(JournalFileName));
    std::vector<double> before;
    std::vector<double> now;
    std::vector<double> identity;
    auto startBefore = [&] {
        QElapsedTimer timer;
        timer.start();
        auto dm = std::make_unique<TDM1>(optionsFor(f));
        dm->ProgramDir = programDirOf(f.path(u"Tomario"_s));
        dm->ScadData.open();
        dm->ScadData.LoadDataFile(dm->dataFilePath());
        before.push_back(double(timer.nsecsElapsed()) / 1e6);
    };
    auto startNow = [&] {
        QElapsedTimer timer;
        timer.start();
        auto dm = std::make_unique<TDM1>(optionsFor(f));
        dm->DataModuleCreate();
        now.push_back(double(timer.nsecsElapsed()) / 1e6);
        timer.start();
        dm->ScadData.append();
        dm->ScadData.setText(Field::Titolo, u"UNO"_s);
        dm->ScadData.post();
        identity.push_back(double(timer.nsecsElapsed()) / 1e6);
        QFile::remove(f.path(JournalFileName));
    };
    // Each goes first in every other turn, so that neither always meets the
    // memory the other has just let go.
    bool beforeFirst = true;
    for (auto _ : state) {
        if (beforeFirst) {
            startBefore();
            startNow();
        } else {
            startNow();
            startBefore();
        }
        beforeFirst = !beforeFirst;
    }
    state.counters["before_ms"] = percentile(before, 0.5);
    state.counters["now_ms"] = percentile(now, 0.5);
    state.counters["now_over_before"] = percentile(now, 0.5) / percentile(before, 0.5);
    state.counters["first_change_ms"] = percentile(identity, 0.5);
}
BENCHMARK(BM_StartUpWithoutJournal)
    ->Arg(100000)
    ->Arg(1000000)
    ->Iterations(8)
    ->Unit(benchmark::kMillisecond);

} // namespace
