// The real executable on a virtual screen, driven by keys as a person would:
// books typed and one deleted, then the program killed with SIGKILL. Started
// again, it recovers them; ended normally, it writes what a session that was
// never interrupted writes. Needs Xvfb and xdotool; skipped without them.
#include "testenvironment.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <csignal>

using namespace Qt::Literals::StringLiterals;

namespace {

const QByteArray catalogue = "barcode\ttitolo\tautore\tNumScad\r\n"
                             "M1\tMEDIO\tROSSI\t050412183005\r\n"
                             "Z1\tZETA\tBIANCHI\t050412183006\r\n";

struct Book
{
    const char* code;
    const char* title;
    const char* author;
};
const Book typed[] = {{"O1", "OMEGA", "VERDI"}, {"A1", "ALFA", "NERI"}, {"B1", "BETA", "GIALLI"}};

// A virtual screen and the window manager on it, for the life of the test.
class VirtualScreen
{
public:
    bool start()
    {
        const QString xvfb = QStandardPaths::findExecutable(u"Xvfb"_s);
        if (xvfb.isEmpty() || QStandardPaths::findExecutable(u"xdotool"_s).isEmpty())
            return false;
        for (int n = 90; n < 110; ++n) {
            if (!QFile::exists(u"/tmp/.X11-unix/X%1"_s.arg(n))) {
                display = u":%1"_s.arg(n);
                break;
            }
        }
        m_server.start(
            xvfb, {display, u"-screen"_s, u"0"_s, u"1280x1024x24"_s, u"-nolisten"_s, u"tcp"_s});
        if (!m_server.waitForStarted())
            return false;
        const QDeadlineTimer deadline(10000);
        while (!QFile::exists(u"/tmp/.X11-unix/X"_s + display.mid(1))) {
            if (deadline.hasExpired())
                return false;
            QThread::msleep(50);
        }
        const QString openbox = QStandardPaths::findExecutable(u"openbox"_s);
        if (!openbox.isEmpty()) {
            m_windowManager.setProcessEnvironment(environment());
            m_windowManager.start(openbox, {});
            QThread::msleep(500);
        }
        return true;
    }
    ~VirtualScreen()
    {
        for (QProcess* process : {&m_windowManager, &m_server}) {
            process->terminate();
            process->waitForFinished(5000);
        }
    }

    QProcessEnvironment environment() const
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(u"DISPLAY"_s, display);
        env.insert(u"QT_QPA_PLATFORM"_s, u"xcb"_s);
        env.insert(u"LANG"_s, u"C"_s);
        return env;
    }

    // Runs xdotool; its output.
    QString xdotool(const QStringList& arguments) const
    {
        QProcess tool;
        tool.setProcessEnvironment(environment());
        tool.start(u"xdotool"_s, arguments);
        tool.waitForFinished(20000);
        return QString::fromLocal8Bit(tool.readAllStandardOutput()).trimmed();
    }
    void keys(const QStringList& names) const
    {
        xdotool(QStringList {u"key"_s, u"--delay"_s, u"60"_s} + names);
        QThread::msleep(300);
    }
    void type(const QString& text) const
    {
        xdotool({u"type"_s, u"--delay"_s, u"30"_s, text});
        QThread::msleep(200);
    }
    // The program's visible windows, once it has count of them (its main
    // window and maybe a box or dialog over it).
    bool waitForWindows(qint64 pid, int count) const
    {
        const QDeadlineTimer deadline(30000);
        while (!deadline.hasExpired()) {
            const QString found
                = xdotool({u"search"_s, u"--onlyvisible"_s, u"--pid"_s, QString::number(pid)});
            if (found.split(u'\n', Qt::SkipEmptyParts).size() >= count) {
                QThread::msleep(700);
                return true;
            }
            QThread::msleep(200);
        }
        return false;
    }

    QString display;

private:
    QProcess m_server;
    QProcess m_windowManager;
};

} // namespace

class CrashRecoveryTest : public QObject
{
    Q_OBJECT

private:
    VirtualScreen screen;

    QString prepareFolder(const QTemporaryDir& dir)
    {
        QString executable = dir.filePath(u"Tomario"_s);
        QFile::copy(QString::fromUtf8(TOMARIO_EXECUTABLE), executable);
        QFile::setPermissions(executable, QFile::permissions(executable) | QFileDevice::ExeOwner);
        TestEnvironment::writeFile(dir.filePath(u"Librdata.dat"_s), catalogue);
        return executable;
    }

    void startProgram(QProcess& program, const QString& executable)
    {
        program.setProcessEnvironment(screen.environment());
        program.setWorkingDirectory(QFileInfo(executable).absolutePath());
        program.start(executable, {});
        QVERIFY(program.waitForStarted());
    }

    // Three books typed through "Inserisci", then the current book (the
    // first of the catalogue) deleted with the Delete key in the grid.
    void typeTheSession(QProcess& program)
    {
        QVERIFY(screen.waitForWindows(program.processId(), 1));
        screen.keys({u"space"_s}); // "Inserisci" has the focus
        QVERIFY(screen.waitForWindows(program.processId(), 2));
        for (const Book& book : typed) {
            screen.type(QString::fromLatin1(book.code));
            screen.keys({u"Tab"_s});
            screen.type(QString::fromLatin1(book.title));
            screen.keys({u"Tab"_s});
            screen.type(QString::fromLatin1(book.author));
            screen.keys({u"Tab"_s, u"Tab"_s, u"Insert"_s}); // Insert in "Argomento" confirms
        }
        screen.keys({u"shift+Tab"_s, u"space"_s}); // "Esci"
        screen.keys({u"shift+Tab"_s, u"Delete"_s}); // in the grid
        QThread::msleep(500);
    }

    static QList<QByteArray> rows(const QByteArray& file) { return file.split('\n'); }

private slots:
    void initTestCase()
    {
        TestEnvironment::pin();
        if (!screen.start())
            QSKIP("needs Xvfb and xdotool");
    }

    void killedSessionIsRecovered()
    {
        // The session never interrupted, for comparison.
        QTemporaryDir reference;
        {
            QProcess program;
            startProgram(program, prepareFolder(reference));
            typeTheSession(program);
            ::kill(pid_t(program.processId()), SIGTERM);
            QVERIFY(program.waitForFinished(20000));
        }
        const QByteArray uninterrupted
            = TestEnvironment::readFile(reference.filePath(u"Librdata.dat"_s));

        QTemporaryDir dir;
        const QString executable = prepareFolder(dir);
        {
            QProcess program;
            startProgram(program, executable);
            typeTheSession(program);
            ::kill(pid_t(program.processId()), SIGKILL);
            QVERIFY(program.waitForFinished(20000));
            QCOMPARE(program.exitStatus(), QProcess::CrashExit);
        }
        QCOMPARE(TestEnvironment::readFile(dir.filePath(u"Librdata.dat"_s)), catalogue);
        QVERIFY(QFile::exists(dir.filePath(u"Librdata.journal"_s)));

        QProcess program;
        startProgram(program, executable);
        // The message of the changes recovered comes before the main window.
        QVERIFY(screen.waitForWindows(program.processId(), 1));
        QCOMPARE(screen.xdotool({u"getactivewindow"_s, u"getwindowname"_s}), u"Tomario"_s);
        const QString geometry
            = screen.xdotool({u"getactivewindow"_s, u"getwindowgeometry"_s, u"--shell"_s});
        QVERIFY2(geometry.contains(QRegularExpression(u"WIDTH=[1-7]?[0-9]?[0-9]\\n"_s)),
            qPrintable(geometry)); // a box, not the maximised main window
        screen.keys({u"Return"_s});
        QThread::msleep(1500);
        QVERIFY(screen.waitForWindows(program.processId(), 1));
        ::kill(pid_t(program.processId()), SIGTERM);
        QVERIFY(program.waitForFinished(20000));
        QVERIFY2(program.exitCode() == 0, program.readAllStandardError().constData());

        const QByteArray written = TestEnvironment::readFile(dir.filePath(u"Librdata.dat"_s));
        QVERIFY(!QFile::exists(dir.filePath(u"Librdata.journal"_s)));
        // The books in title order, the deletion held.
        QStringList titles;
        for (const QByteArray& row : rows(written).mid(1, 4))
            titles << QString::fromLatin1(row.split('\t').value(1));
        QCOMPARE(titles, (QStringList {u"ALFA"_s, u"BETA"_s, u"OMEGA"_s, u"ZETA"_s}));
        // The same file as the uninterrupted session's, but for the moment
        // each new book was typed (its NumScad).
        const QList<QByteArray> expected = rows(uninterrupted);
        const QList<QByteArray> got = rows(written);
        QCOMPARE(got.size(), expected.size());
        for (qsizetype i = 0; i < got.size(); ++i) {
            QList<QByteArray> a = got[i].split('\t');
            QList<QByteArray> b = expected[i].split('\t');
            if (i > 0 && !got[i].isEmpty() && !a.last().startsWith("0504")) {
                QCOMPARE(a.last().trimmed().size(), 12);
                a.removeLast();
                b.removeLast();
            }
            QCOMPARE(a, b);
        }
    }
};

QTEST_GUILESS_MAIN(CrashRecoveryTest)

#include "crashrecovery_test.moc"
