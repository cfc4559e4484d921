// The change journal through the data module: what a session leaves on disk
// when it ends without saving (the program killed, the machine off) is
// recovered by the next start.
#include "catalogfixture.h"
#include "data/error.h"
#include "testenvironment.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstring>
#include <memory>
#include <random>
#include <set>
#include <sys/mount.h>

using namespace Qt::Literals::StringLiterals;

using TestEnvironment::readFile;
using TestEnvironment::writeFile;

namespace {

void setModified(const QString& path, const QDateTime& when)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    ASSERT_TRUE(file.setFileTime(when, QFileDevice::FileModificationTime));
}

const QByteArray header = TestEnvironment::dataFileHeader();

const QByteArray catalogue = header
    + "A1\tIL NOME DELLA ROSA\tECO\tBOMPIANI\tROMANZO\t01/01/1980\t\t503\tITALIANO\tCARTACEO\t"
      "18,00\t0,00\t\t800101120000\r\n"
      "A2\tSIDDHARTHA\tHESSE\tADELPHI\tROMANZO\t01/01/1922\t\t198\tITALIANO\tCARTACEO\t"
      "9,50\t0,00\t\t800101120001\r\n"
      "A3\tLA COSCIENZA DI ZENO\tSVEVO\tCAPPELLI\tROMANZO\t01/01/1923\t\t420\tITALIANO\t"
      "CARTACEO\t12,00\t0,00\t\t800101120002\r\n";

} // namespace

class ChangeJournalTest : public CatalogueFixture
{
protected:
    QString dataFile() const { return dir.filePath(u"Librdata.dat"_s); }
    QString journalFile() const { return dir.filePath(u"Librdata.journal"_s); }

    // A data module over the fixture's folder, started; told messages are
    // gathered in reports, questions answered by answer.
    std::unique_ptr<TDM1> start(const QString& programDir = {})
    {
        TDM1::Options o = options();
        if (!programDir.isEmpty())
            o.executablePath = QDir(programDir).filePath(u"Tomario"_s);
        o.ask = [this](const TDM1::Question& question) {
            questions << question.text;
            buttons << question.yes << question.no;
            return answer;
        };
        auto module = std::make_unique<TDM1>(o);
        module->DataModuleCreate();
        return module;
    }

    static RowId add(TDM1& module, const QString& title, const QString& author = {})
    {
        CatalogueTable& t = module.ScadData;
        t.append();
        t.setText(Field::Titolo, title);
        t.setText(Field::Autore, author);
        t.post();
        return t.currentRow();
    }
    static void change(TDM1& module, const QString& title, Field field, const QString& text)
    {
        CatalogueTable& t = module.ScadData;
        t.moveTo(positionOfTitle(t, title));
        t.edit();
        t.setText(field, text);
        t.post();
    }
    static void remove(TDM1& module, const QString& title)
    {
        CatalogueTable& t = module.ScadData;
        t.moveTo(positionOfTitle(t, title));
        t.remove();
    }
    static int positionOfTitle(const CatalogueTable& t, const QString& title)
    {
        for (int position = 0; position < t.recordCount(); ++position) {
            if (t.displayText(t.rowAt(position), Field::Titolo) == title)
                return position;
        }
        ADD_FAILURE() << "no book " << title.toStdString();
        return -1;
    }

    // The changes of a session, with the table as it is after each.
    std::vector<QByteArray> typicalSession(TDM1& module)
    {
        std::vector<QByteArray> states;
        auto done = [&] { states.push_back(module.ScadData.saveToBytes()); };
        add(module, u"GOMORRA"_s, u"SAVIANO"_s);
        done();
        add(module, u"ACCABADORA"_s, u"MURGIA"_s);
        done();
        change(module, u"SIDDHARTHA"_s, Field::Prezzo, u"11,00"_s);
        done();
        remove(module, u"IL NOME DELLA ROSA"_s);
        done();
        change(module, u"GOMORRA"_s, Field::Titolo, u"ZERO ZERO ZERO"_s);
        done();
        module.journal().undo();
        done();
        module.journal().undo();
        done();
        module.journal().redo();
        done();
        add(module, u"BAMBINI"_s, u"STRATI"_s);
        done();
        return states;
    }

    QStringList questions;
    QStringList buttons;
    bool answer = false;
};

// A session that ends without saving is recovered whole, and the file that
// the recovered session writes is the very file the session would have
// written, byte for byte.
TEST_F(ChangeJournalTest, CrashedSessionEndsLikeAnUninterruptedOne)
{
    QTemporaryDir uninterruptedDir;
    writeFile(dataFile(), catalogue);
    writeFile(uninterruptedDir.filePath(u"Librdata.dat"_s), catalogue);
    {
        const auto uninterrupted = start(uninterruptedDir.path());
        typicalSession(*uninterrupted);
        uninterrupted->DataModuleDestroy();
    }
    const QByteArray expected = readFile(uninterruptedDir.filePath(u"Librdata.dat"_s));
    EXPECT_FALSE(QFile::exists(uninterruptedDir.filePath(u"Librdata.journal"_s)));

    QByteArray lastState;
    {
        const auto crashing = start();
        lastState = typicalSession(*crashing).back();
        ASSERT_TRUE(QFile::exists(journalFile()));
        // Ends here without saving, as a killed program does.
    }
    EXPECT_EQ(readFile(dataFile()), catalogue);
    EXPECT_TRUE(reports.isEmpty()) << reports.join(u'\n').toStdString();

    const auto recovered = start();
    ASSERT_EQ(reports.size(), 1);
    EXPECT_EQ(
        reports[0], u"Recuperate 9 modifiche della sessione interrotta del 12/04/2005 18:30."_s);
    EXPECT_EQ(recovered->ScadData.saveToBytes(), lastState);
    EXPECT_EQ(recovered->ScadData.recordCount(), 5);
    recovered->DataModuleDestroy();
    EXPECT_EQ(readFile(dataFile()), expected);
    EXPECT_FALSE(QFile::exists(journalFile()));
}

// A journal cut anywhere in its last two records (a write cut short by a
// power cut) gives back the changes of its whole records; the rest is kept
// aside, and the journal goes on after the last whole record.
TEST_F(ChangeJournalTest, JournalCutAnywhereInItsLastTwoRecords)
{
    writeFile(dataFile(), catalogue);
    std::vector<QByteArray> states;
    {
        const auto session = start();
        states = typicalSession(*session);
    }
    const QByteArray journal = readFile(journalFile());
    const std::vector<qint64> ends = JournalFormat::read(journal).recordEnds;
    ASSERT_EQ(ends.size(), states.size());
    ASSERT_EQ(ends.back(), journal.size());

    const qint64 from = ends[ends.size() - 3];
    for (qint64 cut = from; cut <= journal.size(); ++cut) {
        SCOPED_TRACE(cut);
        const QString programDir = dir.filePath(u"cut-%1"_s.arg(cut));
        QDir().mkpath(programDir);
        writeFile(programDir + u"/Librdata.dat"_s, catalogue);
        writeFile(programDir + u"/Librdata.journal"_s, journal.first(cut));
        reports.clear();
        const auto module = start(programDir);
        const auto whole
            = std::size_t(std::upper_bound(ends.begin(), ends.end(), cut) - ends.begin());
        ASSERT_EQ(module->ScadData.saveToBytes(), states[whole - 1]);
        ASSERT_EQ(reports.size(), 1);
        EXPECT_TRUE(reports[0].startsWith(u"Recuperate %1 modifiche"_s.arg(whole)));
        const QString resumed = programDir + u"/Librdata.journal"_s;
        EXPECT_EQ(QFileInfo(resumed).size(), ends[whole - 1]);
        const QStringList kept = QDir(programDir).entryList({u"Librdata-*.journal"_s}, QDir::Files);
        if (cut == ends[whole - 1]) {
            EXPECT_TRUE(kept.isEmpty());
        } else {
            ASSERT_EQ(kept.size(), 1);
            EXPECT_EQ(readFile(programDir + u'/' + kept[0]), journal.first(cut));
            EXPECT_TRUE(reports[0].contains(kept[0]));
        }
        // The journal goes on: one more change, and a crash again.
        add(*module, u"DOPO"_s);
        const QByteArray after = module->ScadData.saveToBytes();
        reports.clear();
        const auto again = start(programDir);
        EXPECT_EQ(again->ScadData.saveToBytes(), after);
    }
}

// A journal that is not of the data file loaded, or cannot be read, is not
// applied; it is moved aside with its date, unchanged, and the message says
// where. The session then journals afresh.
TEST_F(ChangeJournalTest, JournalOfAnotherFileIsPutAside)
{
    const QByteArray otherCatalogue = header + "B1\tALTRO LIBRO\r\n";
    struct Case
    {
        const char* name;
        std::function<void()> before; // what happens to the folder after the crash
        QByteArray dataAfter;
        const char* why;
    };
    const QString data = dataFile();
    const QString journal = journalFile();
    const std::vector<Case> cases = {
        {"data file replaced", [&] { writeFile(data, otherCatalogue); }, otherCatalogue,
            "non corrisponde al file dei dati"},
        {"data file one byte longer", [&] { writeFile(data, catalogue + "\r\n"); },
            catalogue + "\r\n", "non corrisponde al file dei dati"},
        {"data file gone", [&] { QFile::remove(data); }, QByteArray(),
            "non corrisponde al file dei dati"},
        {"not a journal", [&] { writeFile(journal, "niente di buono"); }, catalogue,
            "e' danneggiato"},
        {"header damaged",
            [&] {
                QByteArray bytes = readFile(journal);
                bytes[20] = char(bytes[20] ^ 1);
                writeFile(journal, bytes);
            },
            catalogue, "e' danneggiato"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (const QString& name : QDir(dir.path()).entryList(QDir::Files))
            QFile::remove(dir.filePath(name));
        writeFile(data, catalogue);
        {
            const auto session = start();
            typicalSession(*session);
        }
        c.before();
        const QByteArray journalBytes = readFile(journal);
        reports.clear();
        const auto module = start();
        ASSERT_EQ(reports.size(), 1);
        const QStringList asideNames
            = QDir(dir.path()).entryList({u"Librdata-*.journal"_s}, QDir::Files);
        ASSERT_EQ(asideNames.size(), 1);
        const QString aside = dir.filePath(asideNames[0]);
        // Named with the journal's date, or the file's when it has none.
        const QString date = QString::fromLatin1(c.why).startsWith(u"non")
            ? u"20050412-183005"_s
            : QFileInfo(aside).lastModified().toString(u"yyyyMMdd-HHmmss"_s);
        EXPECT_EQ(asideNames[0], u"Librdata-%1.journal"_s.arg(date));
        EXPECT_EQ(reports[0],
            u"Il registro delle modifiche trovato %1 e non e' stato applicato: e' "
            "conservato in \"%2\"."_s.arg(QString::fromLatin1(c.why), aside));
        EXPECT_EQ(readFile(aside), journalBytes);
        EXPECT_FALSE(QFile::exists(journal));
        TDM1 fresh(options());
        fresh.ScadData.open();
        if (!c.dataAfter.isEmpty())
            fresh.ScadData.loadFromBytes(c.dataAfter);
        EXPECT_EQ(module->ScadData.saveToBytes(), fresh.ScadData.saveToBytes());
        // A new journal for the file loaded.
        add(*module, u"NUOVO"_s);
        EXPECT_TRUE(QFile::exists(journal));
    }
}

TEST_F(ChangeJournalTest, JournalUnderOtherRegionalSettingsIsPutAside)
{
    writeFile(dataFile(), catalogue);
    {
        const auto session = start();
        add(*session, u"NUOVO"_s);
    }
    TDM1::Options o = options();
    // The same forms of dates and amounts, another collation.
    o.settings = RegionalSettings::fromLocale(QLocale(QLocale::French, QLocale::France));
    TDM1 module(o);
    module.DataModuleCreate();
    ASSERT_EQ(reports.size(), 1);
    EXPECT_TRUE(reports[0].contains(u"non corrisponde al file dei dati"_s));
    EXPECT_EQ(module.ScadData.recordCount(), 3);
}

// A journal that cannot be read (here a folder in its place) is moved aside
// unread; one that cannot be moved either is left where it is, never
// replaced, and the session goes on without a journal.
TEST_F(ChangeJournalTest, UnreadableJournalIsNeverLost)
{
    writeFile(dataFile(), catalogue);
    QDir().mkpath(journalFile());
    writeFile(journalFile() + u"/dentro"_s, "qualcosa");
    {
        const auto module = start();
        ASSERT_EQ(reports.size(), 1);
        EXPECT_TRUE(reports[0].contains(u"non si puo' leggere"_s));
        const QStringList aside = QDir(dir.path()).entryList({u"Librdata-*.journal"_s}, QDir::Dirs);
        ASSERT_EQ(aside.size(), 1);
        EXPECT_EQ(readFile(dir.filePath(aside[0]) + u"/dentro"_s), "qualcosa");
        EXPECT_EQ(module->ScadData.recordCount(), 3);
    }
}

// Whatever a journal holds, the start goes on, and the journal's bytes stay
// in the folder: as the journal itself, as a copy of it kept aside, or moved
// aside whole.
TEST_F(ChangeJournalTest, DamagedJournalsNeverStopTheStartAndAreNeverLost)
{
    writeFile(dataFile(), catalogue);
    {
        const auto session = start();
        typicalSession(*session);
    }
    const QByteArray journal = readFile(journalFile());
    std::mt19937 random(13);
    for (int run = 0; run < 150; ++run) {
        SCOPED_TRACE(run);
        QByteArray damaged = journal;
        for (unsigned changes = 1 + random() % 3; changes > 0; --changes) {
            const auto at = qsizetype(random() % unsigned(damaged.size()));
            switch (random() % 3) {
            case 0:
                damaged[at] = char(damaged[at] ^ char(1u << (random() % 8)));
                break;
            case 1:
                damaged.truncate(at);
                break;
            default:
                damaged.insert(at, char(random()));
                break;
            }
            if (damaged.isEmpty())
                damaged = "x";
        }
        const QString programDir = dir.filePath(u"run-%1"_s.arg(run));
        QDir().mkpath(programDir);
        writeFile(programDir + u"/Librdata.dat"_s, catalogue);
        writeFile(programDir + u"/Librdata.journal"_s, damaged);
        reports.clear();
        const auto module = start(programDir);
        bool kept = false;
        for (const QString& name : QDir(programDir).entryList(QDir::Files))
            kept = kept || readFile(programDir + u'/' + name) == damaged;
        EXPECT_TRUE(kept);
        EXPECT_LE(reports.size(), 1);
        add(*module, u"ANCORA"_s);
    }
}

// A record that is sound but does not fit the table (it names a row that
// does not exist) ends the replay; the journal is kept aside.
TEST_F(ChangeJournalTest, RecordThatDoesNotFitEndsTheReplay)
{
    writeFile(dataFile(), catalogue);
    RowImage gone;
    gone.scalars.date = int32_t(QDate(1980, 1, 1).toJulianDay());
    JournalRecord fitting {1, 0, ChangeOrigin::User, {TableChange::Kind::Delete, 2, gone, {}}};
    JournalRecord stray {2, 0, ChangeOrigin::User, {TableChange::Kind::Delete, 99, gone, {}}};
    const JournalHeader journalHeader {fixedSecond(), DataFileIdentity::ofParts({catalogue}),
        ChangeJournal::settingsText(RegionalSettings::italian())};
    const QByteArray bytes = JournalFormat::encodeHeader(journalHeader)
        + JournalFormat::encodeRecord(fitting) + JournalFormat::encodeRecord(stray);
    writeFile(journalFile(), bytes);
    const auto module = start();
    EXPECT_EQ(module->ScadData.recordCount(), 2);
    ASSERT_EQ(reports.size(), 1);
    EXPECT_TRUE(reports[0].startsWith(u"Recuperata 1 modifica della sessione"_s));
    const QString kept = dir.filePath(u"Librdata-20050412-183005.journal"_s);
    EXPECT_TRUE(reports[0].contains(kept));
    EXPECT_EQ(readFile(kept), bytes);
    EXPECT_EQ(readFile(journalFile()).size(),
        JournalFormat::encodeHeader(journalHeader).size()
            + JournalFormat::encodeRecord(fitting).size());
}

// Undo and redo are changes like any other: after a crash the replay ends in
// the same state, with the same changes left to take back; a save part-way
// starts the journal afresh over the file written.
TEST_F(ChangeJournalTest, UndoAndRedoAcrossASaveReplayToTheSameState)
{
    writeFile(dataFile(), catalogue);
    QByteArray lastState;
    QByteArray afterOneMoreUndo;
    {
        const auto session = start();
        remove(*session, u"SIDDHARTHA"_s);
        add(*session, u"GOMORRA"_s);
        remove(*session, u"LA COSCIENZA DI ZENO"_s);
        session->saveNow();
        EXPECT_FALSE(QFile::exists(journalFile()));
        // Taken back after the save: rows the saved file no longer holds.
        session->journal().undo(); // ZENO back
        session->journal().undo(); // GOMORRA gone
        session->journal().undo(); // SIDDHARTHA back
        session->journal().redo(); // SIDDHARTHA gone again
        remove(*session, u"IL NOME DELLA ROSA"_s);
        session->journal().undo();
        add(*session, u"ACCABADORA"_s);
        change(*session, u"LA COSCIENZA DI ZENO"_s, Field::Titolo, u"SENILITA'"_s);
        lastState = session->ScadData.saveToBytes();
        ASSERT_TRUE(session->journal().canUndo());
        // What one more undo would do, seen on a copy of the files.
        QTemporaryDir copy;
        for (const QString& name : {u"Librdata.dat"_s, u"Librdata.journal"_s})
            QFile::copy(dir.filePath(name), copy.filePath(name));
        session->journal().undo();
        afterOneMoreUndo = session->ScadData.saveToBytes();
        QFile::remove(journalFile());
        QFile::copy(copy.filePath(u"Librdata.journal"_s), journalFile());
    }
    const auto recovered = start();
    EXPECT_EQ(recovered->ScadData.saveToBytes(), lastState);
    ASSERT_TRUE(recovered->journal().canUndo());
    recovered->journal().undo();
    EXPECT_EQ(recovered->ScadData.saveToBytes(), afterOneMoreUndo);
}

// The journal itself cannot be written (here: the folder is gone): the user is
// told once, and the session goes on.
TEST_F(ChangeJournalTest, JournalThatCannotBeWrittenIsToldOnce)
{
    QTemporaryDir programDir;
    writeFile(programDir.filePath(u"Librdata.dat"_s), catalogue);
    const auto module = start(programDir.path());
    ASSERT_TRUE(programDir.remove());
    add(*module, u"UNO"_s);
    add(*module, u"DUE"_s);
    ASSERT_EQ(reports.size(), 1);
    EXPECT_TRUE(reports[0].contains(u"Le modifiche non sono piu' registrate"_s));
    EXPECT_FALSE(module->journal().isRecording());
    EXPECT_EQ(module->ScadData.recordCount(), 5);
    // Undo goes on without the journal.
    module->journal().undo();
    EXPECT_EQ(module->ScadData.recordCount(), 4);
}

// The disk fills up while a record is written: the system takes part of it,
// then refuses the rest. The user reads the system's reason, and the journal
// stays whole, without the record cut short.
TEST_F(ChangeJournalTest, JournalOnAFullDiskGivesTheSystemsReason)
{
    QTemporaryDir programDir;
    writeFile(programDir.filePath(u"Librdata.dat"_s), catalogue);
    const auto module = start(programDir.path());
    add(*module, u"UNO"_s);
    const QString journal = programDir.filePath(u"Librdata.journal"_s);
    const QByteArray before = readFile(journal);
    TestEnvironment::withFileSizeLimit(before.size() + 40, [&] { add(*module, u"DUE"_s); });
    ASSERT_EQ(reports.size(), 1);
    EXPECT_TRUE(reports[0].startsWith(u"Impossibile scrivere nel registro \"%1\": %2.\n\n"_s.arg(
        journal, qt_error_string(EFBIG))))
        << reports[0].toStdString();
    EXPECT_EQ(readFile(journal), before);

    // A journal that cannot be created says why too.
    reports.clear();
    module->saveNow();
    TestEnvironment::withFileSizeLimit(10, [&] { add(*module, u"TRE"_s); });
    ASSERT_EQ(reports.size(), 1);
    EXPECT_TRUE(reports[0].startsWith(
        u"Impossibile creare il registro \"%1\": %2.\n\n"_s.arg(journal, qt_error_string(EFBIG))))
        << reports[0].toStdString();
}

// --- Emergency copies

// A session whose journal stopped part-way (the disk filled up) and whose
// save at the end failed: its emergency copy holds every book typed, the
// journal only the first. Whatever the user answers at the next start, every
// book typed reaches the catalogue, once; the version not chosen is kept
// beside the catalogue, and the catalogue brought together is journaled.
struct EmergencyCase
{
    const char* name;
    bool restore;
    // The journal as the next start finds it: as the session left it, gone,
    // or with a book of a later session that ran while the copy was not
    // found, made after the copy.
    enum class Journal { AsLeft, Gone, LaterBook } journal;
};

class EmergencyCopyTest : public ChangeJournalTest,
                          public ::testing::WithParamInterface<EmergencyCase>
{
protected:
    static QStringList sorted(QStringList titles)
    {
        titles.sort();
        return titles;
    }
    static QStringList titlesOf(const CatalogueTable& t)
    {
        QStringList titles;
        for (int position = 0; position < t.recordCount(); ++position)
            titles << t.displayText(t.rowAt(position), Field::Titolo);
        return sorted(titles);
    }
    static QString priceOf(const CatalogueTable& t, const QString& title)
    {
        return t.displayText(t.rowAt(positionOfTitle(t, title)), Field::Prezzo);
    }
};

TEST_P(EmergencyCopyTest, NothingTypedIsLostOnEitherAnswer)
{
    const EmergencyCase& c = GetParam();
    QTemporaryDir parent;
    const QString programDir = parent.filePath(u"catalogo"_s);
    QDir().mkpath(programDir);
    const QString data = programDir + u"/Librdata.dat"_s;
    const QString journal = programDir + u"/Librdata.journal"_s;
    const QString emergency = dir.filePath(u"emergency"_s);
    writeFile(data, catalogue);
    {
        const auto session = start(programDir);
        add(*session, u"UNO"_s);
        add(*session, u"DUE"_s);
        // The disk fills up: the journal stops, telling the system's reason.
        TestEnvironment::withFileSizeLimit(
            QFileInfo(journal).size() + 40, [&] { add(*session, u"TRE"_s); });
        ASSERT_EQ(reports.size(), 1);
        EXPECT_TRUE(reports[0].contains(qt_error_string(EFBIG))) << reports[0].toStdString();
        EXPECT_FALSE(reports[0].contains(u"Unknown error"_s));
        EXPECT_FALSE(session->journal().isRecording());
        add(*session, u"QUATTRO"_s);
        change(*session, u"SIDDHARTHA"_s, Field::Prezzo, u"11,00"_s);
        remove(*session, u"IL NOME DELLA ROSA"_s);
        // The save fails: a folder stands where the file is written.
        ASSERT_TRUE(QFile::rename(data, data + u".orig"_s));
        QDir().mkpath(data + u"/dentro"_s);
        session->DataModuleDestroy();
        QDir(data).removeRecursively();
        ASSERT_TRUE(QFile::rename(data + u".orig"_s, data));
    }
    const QStringList copies = QDir(emergency).entryList(QDir::Files);
    ASSERT_EQ(copies.size(), 2); // the copy and its forms
    const QString copy = emergency + u'/' + copies.filter(u".dat"_s).value(0);
    const QByteArray copyBytes = readFile(copy);
    const qint64 copyWritten = fixedSecond() + 100;
    setModified(copy, QDateTime::fromSecsSinceEpoch(copyWritten));
    setModified(data, QDateTime::fromSecsSinceEpoch(copyWritten - 50));

    QStringList expected
        = {u"DUE"_s, u"LA COSCIENZA DI ZENO"_s, u"QUATTRO"_s, u"SIDDHARTHA"_s, u"TRE"_s, u"UNO"_s};
    if (c.journal == EmergencyCase::Journal::Gone) {
        ASSERT_TRUE(QFile::remove(journal));
    }
    if (c.journal == EmergencyCase::Journal::LaterBook) {
        // A session that did not find the copy replays the journal and adds
        // a book after the copy was written; then it is killed.
        ASSERT_TRUE(QDir().rename(emergency, emergency + u"-nascosta"_s));
        now = copyWritten + 100;
        add(*start(programDir), u"CINQUE"_s);
        ASSERT_TRUE(QDir().rename(emergency + u"-nascosta"_s, emergency));
        setModified(data, QDateTime::fromSecsSinceEpoch(copyWritten - 50));
        expected << u"CINQUE"_s;
    }
    expected = sorted(expected);

    reports.clear();
    questions.clear();
    answer = c.restore;
    now = copyWritten + 200;
    auto next = start(programDir);
    ASSERT_EQ(questions.size(), 1);
    EXPECT_TRUE(questions[0].contains(copy)) << questions[0].toStdString();
    EXPECT_TRUE(questions[0].contains(u"\"%1\", del "_s.arg(data))) << questions[0].toStdString();
    EXPECT_EQ(buttons, (QStringList {u"Ripristina la copia"_s, u"Tieni il catalogo"_s}));
    EXPECT_EQ(titlesOf(next->ScadData), expected);
    EXPECT_EQ(priceOf(next->ScadData, u"SIDDHARTHA"_s), u"11,00"_s);

    // The version not chosen is kept beside the catalogue, and the message
    // says where.
    ASSERT_EQ(reports.size(), 1);
    const QString kept = c.restore ? u"Librdata-*.dat"_s : u"Librdata-emergenza-*.dat"_s;
    const QStringList keptFiles = QDir(programDir).entryList({kept}, QDir::Files);
    ASSERT_EQ(keptFiles.size(), 1) << keptFiles.join(u' ').toStdString();
    const QString keptFile = programDir + u'/' + keptFiles[0];
    EXPECT_TRUE(reports[0].contains(keptFile)) << reports[0].toStdString();
    EXPECT_EQ(readFile(keptFile), c.restore ? catalogue : copyBytes);
    if (c.restore) {
        EXPECT_EQ(QDir(programDir).entryList({u"Librdata-*.journal"_s}).size(),
            c.journal == EmergencyCase::Journal::Gone ? 0 : 1);
    } else {
        EXPECT_EQ(QDir(emergency).entryList(QDir::Files), QStringList());
    }

    // Brought together, the catalogue is journaled: killed now, it comes back
    // whole; saved, it is asked about no more.
    next.reset();
    questions.clear();
    auto recovered = start(programDir);
    EXPECT_TRUE(questions.isEmpty());
    EXPECT_EQ(titlesOf(recovered->ScadData), expected);
    recovered->DataModuleDestroy();
    const auto saved = start(programDir);
    EXPECT_TRUE(questions.isEmpty());
    EXPECT_EQ(titlesOf(saved->ScadData), expected);
    EXPECT_EQ(priceOf(saved->ScadData, u"SIDDHARTHA"_s), u"11,00"_s);
}

INSTANTIATE_TEST_SUITE_P(Answers, EmergencyCopyTest,
    ::testing::Values(EmergencyCase {"RestoreWithTheJournal", true, EmergencyCase::Journal::AsLeft},
        EmergencyCase {"KeepWithTheJournal", false, EmergencyCase::Journal::AsLeft},
        EmergencyCase {"RestoreWithoutJournal", true, EmergencyCase::Journal::Gone},
        EmergencyCase {"KeepWithoutJournal", false, EmergencyCase::Journal::Gone},
        EmergencyCase {"RestoreWithALaterBook", true, EmergencyCase::Journal::LaterBook},
        EmergencyCase {"KeepWithALaterBook", false, EmergencyCase::Journal::LaterBook}),
    [](const ::testing::TestParamInfo<EmergencyCase>& row) { return std::string(row.param.name); });

TEST_F(ChangeJournalTest, EmergencyCopiesOfOtherCataloguesAreNotOffered)
{
    QTemporaryDir other;
    {
        const auto session = start(other.path());
        add(*session, u"ALTRO"_s);
        ASSERT_TRUE(other.remove());
        session->DataModuleDestroy();
    }
    ASSERT_EQ(QDir(dir.filePath(u"emergency"_s)).entryList({u"*.dat"_s}, QDir::Files).size(), 1);
    start();
    EXPECT_TRUE(questions.isEmpty());
}

// --- A full disk

// The data folder on a small file system of its own, the emergency folder on
// it too: when the disk is full at the end, the save and the emergency copy
// fail, the journal stays, and the next start with room again loses nothing.
// A catalogue small enough to be written in one go is the case where a full
// disk was once taken for a save that succeeded.
class DiskFullTest : public ChangeJournalTest, public ::testing::WithParamInterface<int>
{
};

TEST_P(DiskFullTest, AtTheEndLosesNothing)
{
    QTemporaryDir mountPoint;
    if (::mount("tmpfs", QFile::encodeName(mountPoint.path()).constData(), "tmpfs", 0, "size=256k")
        != 0) {
        GTEST_SKIP() << "no small file system can be mounted here: " << std::strerror(errno);
    }
    struct Unmount
    {
        QByteArray path;
        ~Unmount() { ::umount2(path.constData(), MNT_DETACH); }
    } unmount {QFile::encodeName(mountPoint.path())};

    const QString programDir = mountPoint.path();
    const QString data = programDir + u"/Librdata.dat"_s;
    QByteArray big = header;
    for (int i = 0; i < GetParam(); ++i)
        big += "C" + QByteArray::number(i) + "\tLIBRO NUMERO " + QByteArray::number(i)
            + "\tAUTORE\tEDITORE\tARGOMENTO\t01/01/1990\t\t100\tITALIANO\tCARTACEO\t10,00\t"
              "0,00\t\t900101120000\r\n";
    writeFile(data, big);
    TDM1::Options o = options();
    o.executablePath = programDir + u"/Tomario"_s;
    o.emergencyDir = programDir + u"/emergenza"_s;
    QByteArray expected;
    {
        TDM1 session(o);
        session.DataModuleCreate();
        add(session, u"PRIMO NUOVO"_s);
        add(session, u"SECONDO NUOVO"_s);
        remove(session, u"LIBRO NUMERO 7"_s);
        expected = session.ScadData.saveToBytes();
        // The rest of the disk taken by something else.
        QFile filler(programDir + u"/riempitivo"_s);
        ASSERT_TRUE(filler.open(QIODevice::WriteOnly));
        const QByteArray block(4096, 'x');
        while (filler.write(block) == block.size() && filler.flush()) { }
        filler.close();
        session.DataModuleDestroy();
        ASSERT_GE(reports.size(), 2);
        EXPECT_TRUE(reports.last().startsWith(
            u"Non e' stato possibile salvare il catalogo neanche in una copia"_s));
        EXPECT_TRUE(reports.last().endsWith(
            u"Le modifiche di questa sessione restano nel registro \"%1\" e "
            "saranno recuperate al prossimo avvio."_s.arg(programDir + u"/Librdata.journal"_s)));
    }
    EXPECT_TRUE(readFile(data) == big);
    ASSERT_TRUE(QFile::exists(programDir + u"/Librdata.journal"_s));

    QFile::remove(programDir + u"/riempitivo"_s);
    reports.clear();
    TDM1 again(o);
    again.DataModuleCreate();
    ASSERT_EQ(reports.size(), 1);
    EXPECT_TRUE(reports[0].startsWith(u"Recuperate 3 modifiche"_s));
    EXPECT_TRUE(again.ScadData.saveToBytes() == expected);
    again.DataModuleDestroy();
    EXPECT_TRUE(readFile(data) == expected);
    EXPECT_FALSE(QFile::exists(programDir + u"/Librdata.journal"_s));
}

INSTANTIATE_TEST_SUITE_P(Books, DiskFullTest, ::testing::Values(10, 600));

// --- An import: many books stored as one change

namespace {

RowImage importedBook(const QByteArray& title, const QByteArray& author)
{
    RowImage values;
    values.texts[std::size_t(fieldDef(Field::Titolo).textSlot)] = title;
    values.texts[std::size_t(fieldDef(Field::Autore).textSlot)] = author;
    values.texts[std::size_t(fieldDef(Field::NumScad).textSlot)] = "050412183005";
    values.scalars.date = int32_t(QDate(1900, 1, 1).toJulianDay());
    return values;
}

const std::vector<RowImage> importedBooks
    = {importedBook("IL GATTOPARDO", "TOMASI"), importedBook("AGOSTINO", "MORAVIA"),
        importedBook("LA STORIA", "MORANTE"), importedBook("IL BARONE RAMPANTE", "CALVINO")};

} // namespace

// One undo takes back the whole import and one redo brings it back; after a
// crash the replay ends in the same state, the import still one step.
TEST_F(ChangeJournalTest, ImportIsOneStepThatSurvivesACrash)
{
    writeFile(dataFile(), catalogue);
    QByteArray lastState;
    QByteArray beforeImport;
    {
        const auto session = start();
        add(*session, u"GOMORRA"_s, u"SAVIANO"_s);
        beforeImport = session->ScadData.saveToBytes();
        // The current book stays current through the import, its undo and
        // its redo.
        session->ScadData.moveTo(positionOfTitle(session->ScadData, u"LA COSCIENZA DI ZENO"_s));
        const RowId zeno = session->ScadData.currentRow();
        session->ScadData.appendRows(importedBooks);
        EXPECT_EQ(session->ScadData.recordCount(), 8);
        EXPECT_EQ(session->ScadData.currentRow(), zeno);
        session->journal().undo();
        EXPECT_EQ(session->ScadData.saveToBytes(), beforeImport);
        EXPECT_EQ(session->ScadData.currentRow(), zeno);
        session->journal().redo();
        EXPECT_EQ(session->ScadData.recordCount(), 8);
        EXPECT_EQ(session->ScadData.currentRow(), zeno);
        remove(*session, u"SIDDHARTHA"_s);
        lastState = session->ScadData.saveToBytes();
        // Ends here without saving, as a killed program does.
    }
    const auto recovered = start();
    ASSERT_EQ(reports.size(), 1);
    EXPECT_EQ(
        reports[0], u"Recuperate 5 modifiche della sessione interrotta del 12/04/2005 18:30."_s);
    EXPECT_EQ(recovered->ScadData.saveToBytes(), lastState);
    recovered->journal().undo(); // SIDDHARTHA back
    recovered->journal().undo(); // the whole import gone
    EXPECT_EQ(recovered->ScadData.saveToBytes(), beforeImport);
    recovered->journal().redo();
    EXPECT_EQ(recovered->ScadData.recordCount(), 8);
}

// The crash came while the import was being written: the journal holds it
// cut short. Nothing of it is applied; the changes before it are, and the
// journal goes on after them.
TEST_F(ChangeJournalTest, ImportCutShortIsLeftOutWhole)
{
    writeFile(dataFile(), catalogue);
    QByteArray afterAdd;
    QByteArray afterImport;
    {
        const auto session = start();
        add(*session, u"GOMORRA"_s, u"SAVIANO"_s);
        afterAdd = session->ScadData.saveToBytes();
        session->ScadData.appendRows(importedBooks);
        afterImport = session->ScadData.saveToBytes();
    }
    const QByteArray journal = readFile(journalFile());
    const JournalFormat::Contents contents = JournalFormat::read(journal);
    ASSERT_EQ(contents.records.size(), 1 + importedBooks.size());
    const qint64 importStart = contents.recordEnds[0];
    // Every record's end and the bytes beside it, and bytes in between.
    std::set<qint64> cuts;
    for (qint64 cut = importStart; cut <= journal.size(); cut += 17)
        cuts.insert(cut);
    for (const qint64 end : contents.recordEnds) {
        for (const qint64 cut : {end - 1, end, end + 1})
            cuts.insert(std::clamp(cut, importStart, qint64(journal.size())));
    }
    for (const qint64 cut : cuts) {
        SCOPED_TRACE(cut);
        const QString programDir = dir.filePath(u"cut-%1"_s.arg(cut));
        QDir().mkpath(programDir);
        writeFile(programDir + u"/Librdata.dat"_s, catalogue);
        writeFile(programDir + u"/Librdata.journal"_s, journal.first(cut));
        reports.clear();
        const auto module = start(programDir);
        const bool whole = cut == journal.size();
        ASSERT_EQ(module->ScadData.saveToBytes(), whole ? afterImport : afterAdd);
        ASSERT_EQ(reports.size(), 1);
        EXPECT_TRUE(reports[0].startsWith(
            whole ? u"Recuperate 2 modifiche"_s : u"Recuperata 1 modifica"_s));
        EXPECT_EQ(QFileInfo(programDir + u"/Librdata.journal"_s).size(),
            whole ? journal.size() : importStart);
    }
}

// A step whose later change does not fit the table is not applied at all:
// an import never comes back in part.
TEST_F(ChangeJournalTest, StepThatDoesNotFitIsNotAppliedInPart)
{
    writeFile(dataFile(), catalogue);
    const JournalHeader journalHeader {fixedSecond(), DataFileIdentity::ofParts({catalogue}),
        ChangeJournal::settingsText(RegionalSettings::italian())};
    JournalRecord first {
        1, 0, ChangeOrigin::User, {TableChange::Kind::Insert, 4, {}, importedBooks[0]}, true};
    // Row 4 again: it exists once the first record is applied.
    JournalRecord clash {
        2, 0, ChangeOrigin::User, {TableChange::Kind::Insert, 4, {}, importedBooks[1]}, false};
    writeFile(journalFile(),
        JournalFormat::encodeHeader(journalHeader) + JournalFormat::encodeRecord(first)
            + JournalFormat::encodeRecord(clash));
    const auto module = start();
    EXPECT_EQ(module->ScadData.saveToBytes(), [&] {
        CatalogueTable plain(RegionalSettings::italian());
        plain.open();
        plain.loadFromBytes(catalogue);
        return plain.saveToBytes();
    }());
    ASSERT_EQ(reports.size(), 1);
    EXPECT_FALSE(reports[0].startsWith(u"Recuperat"_s));
    EXPECT_TRUE(reports[0].contains(u"Librdata-20050412-183005.journal"_s));
}
