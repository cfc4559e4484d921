// The program ends through its normal shutdown on SIGTERM, SIGINT and SIGHUP,
// so the catalogue is written. The real executable runs in a folder of its own;
// the message boxes are also tried on a program in this process.
#include "app/application.h"
#include "app/mainwindow.h"
#include "app/program.h"
#include "data/catalogtable.h"
#include "testenvironment.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QMessageBox>
#include <QProcess>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <QTimer>

#include <csignal>
#include <unistd.h>

using namespace Qt::Literals::StringLiterals;

using TestEnvironment::readFile;
using TestEnvironment::writeFile;

namespace {

const QByteArray header = TestEnvironment::dataFileHeader();

// SIGTERM for this process as soon as the next modal window opens; notes
// whether that window was a message box.
void signalOnTheNextBox(bool& boxOpened)
{
    TestEnvironment::onNextModal([&boxOpened](QWidget* modal) {
        boxOpened = qobject_cast<QMessageBox*>(modal) != nullptr;
        ::kill(::getpid(), SIGTERM);
    });
}

// Should a signal not answer what it must, closes it after a while, so that
// the test fails instead of waiting for ever: the open message box alone, or
// every window (the modal one, then the top-level ones), when the program's
// own event loop would otherwise go on.
class StuckGuard
{
public:
    enum class Closes { OpenBox, Everything };

    explicit StuckGuard(Closes what)
    {
        QObject::connect(&m_timer, &QTimer::timeout, [this, what] { closeWhatIsOpen(what); });
        m_timer.start(5000);
    }
    bool stuck() const { return m_stuck; }

private:
    void closeWhatIsOpen(Closes what)
    {
        if (what == Closes::OpenBox) {
            if (auto* open = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
                m_stuck = true;
                open->done(0);
            }
            return;
        }
        m_stuck = true;
        if (auto* open = qobject_cast<QDialog*>(QApplication::activeModalWidget()))
            open->done(0);
        for (QWidget* topLevel : QApplication::topLevelWidgets())
            topLevel->close();
    }

    QTimer m_timer;
    bool m_stuck = false;
};

// The executable copied into a folder of its own, started headless with the
// user's data folder inside that folder too.
class RealProgram
{
public:
    RealProgram()
        : m_folder(m_dir.filePath(u"program"_s))
    {
        QDir().mkpath(m_folder);
        const QString executable = programFile(u"Tomario"_s);
        QFile::copy(QString::fromUtf8(TOMARIO_EXECUTABLE), executable);
        QFile::setPermissions(executable, QFile::permissions(executable) | QFileDevice::ExeOwner);
    }

    QString programFile(const QString& name) const { return m_folder + u'/' + name; }
    QString dataFile() const { return programFile(u"Librdata.dat"_s); }
    QString folder() const { return m_folder; }
    // Where the program puts its emergency copies.
    QString emergencyFolder() const { return m_dir.filePath(u"data/TOMARIO"_s); }

    void start()
    {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(u"QT_QPA_PLATFORM"_s, u"offscreen"_s);
        environment.insert(u"LANG"_s, u"C"_s);
        environment.insert(u"XDG_DATA_HOME"_s, m_dir.filePath(u"data"_s));
        process.setProcessEnvironment(environment);
        process.start(programFile(u"Tomario"_s), {});
    }
    // The lock file tells that the program has begun its start-up.
    bool waitForLock()
    {
        QDeadlineTimer deadline(20000);
        while (!QFile::exists(programFile(u"Tomario.lock"_s))) {
            if (deadline.hasExpired() || process.state() == QProcess::NotRunning)
                return false;
            QThread::msleep(10);
        }
        return true;
    }
    void send(int signal) { ::kill(pid_t(process.processId()), signal); }
    bool endedNormally()
    {
        if (process.state() != QProcess::NotRunning && !process.waitForFinished(30000))
            return false;
        return process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
    }

    QProcess process;

private:
    QTemporaryDir m_dir;
    QString m_folder;
};

// Backups of the data file that the program made beside it.
QStringList backupsIn(const QString& folder)
{
    return QDir(folder).entryList({u"Librdata-*.dat"_s}, QDir::Files);
}

// An object whose event handler fails, as any handler of the program may.
class FailingObject : public QObject
{
public:
    bool event(QEvent* event) override
    {
        if (event->type() == QEvent::User)
            throw std::runtime_error("Stream write error");
        return QObject::event(event);
    }
};

// Counts the times a widget is shown.
class ShowCounter : public QObject
{
public:
    int shows = 0;
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Show)
            ++shows;
        return false;
    }
};

} // namespace

class ShutdownSignalsTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { TestEnvironment::pin(); }

    void signalEndsTheProgramNormally_data()
    {
        QTest::addColumn<int>("signal");
        QTest::newRow("SIGTERM") << int(SIGTERM);
        QTest::newRow("SIGINT") << int(SIGINT);
        QTest::newRow("SIGHUP") << int(SIGHUP);
    }

    void signalEndsTheProgramNormally()
    {
        QFETCH(int, signal);
        QTemporaryDir dir;
        const QString executable = dir.filePath(u"Tomario"_s);
        QVERIFY(QFile::copy(QString::fromUtf8(TOMARIO_EXECUTABLE), executable));
        QFile::setPermissions(executable, QFile::permissions(executable) | QFileDevice::ExeOwner);
        const QString data = dir.filePath(u"Librdata.dat"_s);
        TestEnvironment::writeFile(data, "titolo\nUNO\nDUE\n");

        QProcess program;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(u"QT_QPA_PLATFORM"_s, u"offscreen"_s);
        environment.insert(u"LANG"_s, u"C"_s);
        program.setProcessEnvironment(environment);
        program.start(executable, {});
        QVERIFY(program.waitForStarted());
        // The lock file tells that the catalogue is loaded and the window up.
        QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(dir.filePath(u"Tomario.lock"_s)), 20000);
        QThread::msleep(300);
        ::kill(pid_t(program.processId()), signal);
        QVERIFY(program.waitForFinished(20000));
        QCOMPARE(program.exitStatus(), QProcess::NormalExit);
        QCOMPARE(program.exitCode(), 0);

        const QByteArray written = TestEnvironment::readFile(data);
        QVERIFY2(written.startsWith("barcode\ttitolo\t"), written.constData());
        QCOMPARE(written.count("\r\n"), 3);
        QVERIFY(!QFile::exists(dir.filePath(u"Tomario.lock"_s)));
    }

    // A large catalogue; the first signal ends the program, the ones that
    // follow it while the catalogue is written change nothing.
    void signalsDuringTheSaveAreIgnored_data()
    {
        QTest::addColumn<int>("signal");
        QTest::newRow("SIGTERM") << int(SIGTERM);
        QTest::newRow("SIGINT") << int(SIGINT);
        QTest::newRow("SIGHUP") << int(SIGHUP);
    }
    void signalsDuringTheSaveAreIgnored()
    {
        QFETCH(int, signal);
        RealProgram program;
        // Columns in another order than the program's: every book changes on
        // the way back, so a save cut short shows.
        constexpr int books = 300000;
        QByteArray file = "titolo\tnote\tbarcode\r\n";
        file.reserve(books * 120);
        const QByteArray note(80, 'n');
        for (int i = 0; i < books; ++i)
            file += "TITOLO " + QByteArray::number(i) + '\t' + note + "\tB\r\n";
        writeFile(program.dataFile(), file);

        program.start();
        QVERIFY(program.waitForLock());
        QThread::msleep(1500); // about the time the catalogue takes to load
        program.send(signal);
        // The same signal again and again until the program has ended.
        QDeadlineTimer deadline(60000);
        int sent = 1;
        while (!program.process.waitForFinished(3) && !deadline.hasExpired()) {
            program.send(signal);
            ++sent;
        }
        QVERIFY2(sent > 3, "the program ended before the signals that follow the first");
        QCOMPARE(program.process.exitStatus(), QProcess::NormalExit);
        QCOMPARE(program.process.exitCode(), 0);

        const QByteArray written = readFile(program.dataFile());
        QVERIFY(written.startsWith(header));
        QCOMPARE(written.count("\r\n"), books + 1);
        QVERIFY(written.endsWith("\r\n"));
        QCOMPARE(QDir(program.folder()).entryList(QDir::Files),
            QStringList({u"Librdata.dat"_s, u"Librdata.formats"_s, u"Tomario"_s}));
    }

    // The load failed: a signal while its error box is up answers the box;
    // the program ends without showing its window, and keeps the backup.
    void signalDuringTheStartUpErrorBox()
    {
        RealProgram program;
        const QByteArray original = "titolo\tannopubblicazione\r\nUNO\t01/01/2000\r\n"
                                    "DUE\t01/01/2001\tx\r\nTRE\t01/01/2000\r\n";
        writeFile(program.dataFile(), original);
        program.start();
        // The backup is made just before the box opens.
        QTRY_VERIFY_WITH_TIMEOUT(backupsIn(program.folder()).size() == 1, 20000);
        QThread::msleep(500);
        program.send(SIGTERM);
        QVERIFY(program.endedNormally());

        const QString backup = program.programFile(backupsIn(program.folder()).value(0));
        QCOMPARE(readFile(backup), original);
        const QByteArray written = readFile(program.dataFile());
        QVERIFY(written.startsWith(header));
        QVERIFY(written.contains("\tUNO\t"));
        QCOMPARE(written.count("\r\n"), 2);
    }

    // The shutdown save that a signal began fails: its error box waits for
    // nobody, the emergency copy is written, and a further signal changes
    // nothing.
    void shutdownSaveFailsAfterASignal()
    {
        RealProgram program;
        writeFile(program.dataFile(), header + "A\tUNO\r\nB\tDUE\r\n");
        program.start();
        QVERIFY(program.waitForLock());
        QThread::msleep(1000);
        // With its folder gone, the program cannot write the data file.
        QVERIFY(QDir(program.folder()).removeRecursively());
        program.send(SIGTERM);
        if (!program.process.waitForFinished(1500))
            program.send(SIGTERM);
        QVERIFY(program.endedNormally());

        const QStringList copies
            = QDir(program.emergencyFolder()).entryList({u"*.dat"_s}, QDir::Files);
        QCOMPARE(copies.size(), 1);
        const QByteArray copy = readFile(program.emergencyFolder() + u'/' + copies[0]);
        QVERIFY(copy.startsWith(header));
        QCOMPARE(copy.count("\r\n"), 3);
        QVERIFY(copy.contains("A\tUNO\t") && copy.contains("B\tDUE\t"));
    }

    // Each kind of message box the running program shows: a signal answers
    // it as Esc would, then the main window closes, which ends the program.
    void signalAnswersAnOpenBox_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("error box") << u"error"_s;
        QTest::newRow("plain message") << u"message"_s;
        QTest::newRow("question") << u"question"_s;
    }
    void signalAnswersAnOpenBox()
    {
        QFETCH(QString, kind);
        QTemporaryDir dir;
        const QString file = dir.filePath(u"Librdata.dat"_s);
        writeFile(file, header + "A\tUNO\r\n");
        QStringList reports;
        TomarioProgram program({dir.filePath(u"Tomario"_s), RegionalSettings::italian(),
            [&](const QString& m) { reports << m; }});
        QVERIFY(program.start());
        program.FFMAIN()->show();
        QSignalSpy closed(program.FFMAIN(), &TFFMAIN::closed);

        bool boxOpened = false;
        signalOnTheNextBox(boxOpened);
        const StuckGuard guard(StuckGuard::Closes::OpenBox);

        FailingObject failing;
        if (kind == u"error") {
            QCoreApplication::postEvent(&failing, new QEvent(QEvent::User));
            QTRY_VERIFY(boxOpened);
            QTRY_VERIFY_WITH_TIMEOUT(!QApplication::activeModalWidget(), 10000);
        } else if (kind == u"message") {
            Application::showMessage(u"Riga non disponibile !"_s);
        } else {
            program.FFMAIN()->BBCancella->click();
            // Esc means No: the book stays.
            QCOMPARE(program.DM1()->ScadData.recordCount(), 1);
        }
        QVERIFY(boxOpened);
        QVERIFY(!guard.stuck());
        QTRY_COMPARE(closed.size(), 1);
        QVERIFY(!program.FFMAIN()->isVisible());

        program.finish();
        QVERIFY(readFile(file).contains("\tUNO\t"));
        QVERIFY(reports.isEmpty());
    }

    // The user ended the program and the shutdown save failed: a signal
    // while its error box is up answers it, and the emergency copy is written.
    void signalAnswersTheShutdownErrorBox()
    {
        QTemporaryDir dir;
        writeFile(dir.filePath(u"Librdata.dat"_s), header + "A\tSALVAMI\r\n");
        QStringList reports;
        TomarioProgram program(
            {dir.filePath(u"Tomario"_s), RegionalSettings::italian(), [&](const QString& m) {
                 reports << m;
                 Application::showErrorBox(m);
             }});
        QVERIFY(program.start());
        program.FFMAIN()->show();
        program.FFMAIN()->BBEsci->click();
        QVERIFY(dir.remove()); // the data file cannot be written any more

        bool boxOpened = false;
        signalOnTheNextBox(boxOpened);
        const StuckGuard guard(StuckGuard::Closes::OpenBox);
        program.finish();

        QVERIFY(boxOpened);
        QVERIFY(!guard.stuck());
        QCOMPARE(reports.size(), 2);
        QVERIFY(reports[0].startsWith(u"Cannot create file"_s));
        const qsizetype quote = reports[1].indexOf(u'"');
        QVERIFY2(quote > 0, qPrintable(reports[1]));
        const QString copy = reports[1].mid(quote + 1).chopped(1);
        QVERIFY(readFile(copy).contains("\tSALVAMI\t"));
        QFile::remove(copy);
    }

    // A signal during start-up, with no box open: the program ends without
    // showing its window, and the boxes of its shutdown wait for nobody.
    void signalDuringStartUpEndsBeforeTheWindowShows()
    {
        QTemporaryDir dir;
        writeFile(dir.filePath(u"Librdata.dat"_s), header + "A\tSALVAMI\r\n");
        QStringList reports;
        TomarioProgram program(
            {dir.filePath(u"Tomario"_s), RegionalSettings::italian(), [&](const QString& m) {
                 reports << m;
                 Application::showErrorBox(m);
             }});
        QVERIFY(program.start());
        ShowCounter window;
        program.FFMAIN()->installEventFilter(&window);
        ::kill(::getpid(), SIGTERM);
        QVERIFY(dir.remove()); // the shutdown save fails and shows its box
        bool shown = false;
        const StuckGuard guard(StuckGuard::Closes::Everything);
        TestEnvironment::onNextModal([&](QWidget*) { shown = true; });

        QCOMPARE(program.run(), 0);
        QCOMPARE(window.shows, 0);
        QVERIFY(!guard.stuck());
        QVERIFY(shown);
        QCOMPARE(reports.size(), 2);
        const qsizetype quote = reports[1].indexOf(u'"');
        QVERIFY2(quote > 0, qPrintable(reports[1]));
        QFile::remove(reports[1].mid(quote + 1).chopped(1));
    }

    // A signal while the start-up box is open answers it; the program then
    // ends without showing its window.
    void signalAnswersTheStartUpBox()
    {
        QTemporaryDir dir;
        const QString file = dir.filePath(u"Librdata.dat"_s);
        writeFile(file, header + "A\tUNO" + QByteArray(13, '\t') + "x\r\n");
        bool boxOpened = false;
        signalOnTheNextBox(boxOpened);
        const StuckGuard guard(StuckGuard::Closes::Everything);

        TomarioProgram program({dir.filePath(u"Tomario"_s), RegionalSettings::italian()});
        QVERIFY(program.start());
        QVERIFY(boxOpened);
        QCOMPARE(program.run(), 0);
        QVERIFY(!guard.stuck());
        QVERIFY(readFile(file).startsWith(header));
        QCOMPARE(QDir(dir.path()).entryList({u"Librdata-*.dat"_s}).size(), 1);
    }
};

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    Application app(argc, argv);
    ShutdownSignalsTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "shutdownsignals_test.moc"
