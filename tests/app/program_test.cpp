/*
 * Tests the application layer: how a title is derived from the executable path, the program's
 * message boxes, the Italian texts of Qt's own dialogs, a full start and finish of TomarioProgram
 * over a temporary data file, and the lock that admits a single copy per folder. The calls that
 * show a box return only after it closes, so each box is answered from inside its own modal loop
 * through MessageBoxes helpers or zero timers. The lock tests use fork, and raw open plus flock,
 * to leave lock files behind for dead and live processes. main picks the offscreen platform unless
 * one is set, and builds Application before the tests run.
 */
#include "app/application.h"
#include "app/entrydialog.h"
#include "app/mainwindow.h"
#include "app/program.h"
#include "app/programlock.h"
#include "data/catalogtable.h"
#include "data/error.h"
#include "listings/report/catalogreport.h"
#include "messageboxes.h"
#include "testenvironment.h"

#include <QColorDialog>
#include <QFileDialog>
#include <QLockFile>
#include <QMessageBox>
#include <QPageSetupDialog>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <csignal>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace Qt::Literals::StringLiterals;

using TestEnvironment::readFile;
using TestEnvironment::writeFile;

namespace {

// An object whose event handler fails, as any handler of the program may.
class FailingObject : public QObject
{
public:
    bool event(QEvent* event) override
    {
        // Only User events throw; every other event goes to QObject::event, so the object
        // otherwise behaves normally.
        if (event->type() == QEvent::User)
            throw Error(u"Stream write error"_s);
        return QObject::event(event);
    }
};

// Calls back for every event of the program while it lives.
class EventWatch : public QObject
{
public:
    explicit EventWatch(std::function<void(QObject*, QEvent*)> seen)
        : m_seen(std::move(seen))
    {
        // The filter sits on the application instance, so it sees the events of every object; Qt
        // drops it when this object is destroyed.
        QApplication::instance()->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        m_seen(watched, event);
        // Returning false passes each event on to its target unchanged.
        return false;
    }

private:
    std::function<void(QObject*, QEvent*)> m_seen;
};

} // namespace

class ProgramTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { TestEnvironment::pin(); }

    void applicationTitle_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("title");
        // The cases show the rule: everything from the first dot on is dropped, the first letter
        // is kept as it is, and the rest is lowered. So "TOMARIO.EXE" gives "Tomario",
        // "tomario.bin.exe" gives "tomario", and "MyCatalog" gives "Mycatalog".
        QTest::newRow("plain") << u"/opt/x/Tomario"_s << u"Tomario"_s;
        QTest::newRow("upper with extension") << u"/opt/x/TOMARIO.EXE"_s << u"Tomario"_s;
        QTest::newRow("two dots") << u"/opt/x/tomario.bin.exe"_s << u"tomario"_s;
        QTest::newRow("mixed") << u"MyCatalog"_s << u"Mycatalog"_s;
    }
    void applicationTitle()
    {
        QFETCH(QString, path);
        QFETCH(QString, title);
        QCOMPARE(Application::titleFor(path), title);
    }

    // An error escaping an event handler is shown, and the program goes on.
    void errorBoxShowsEscapedErrors()
    {
        FailingObject failing;
        const auto seen = MessageBoxes::closeNext();
        // The event is posted rather than sent, so the throw happens while the event loop
        // dispatches, which is the path an escaped error takes in the running program; QTRY_VERIFY
        // spins the loop until the box shows.
        QCoreApplication::postEvent(&failing, new QEvent(QEvent::User));
        QTRY_VERIFY(seen->shown);
        QCOMPARE(seen->icon, QMessageBox::Critical);
        QCOMPARE(seen->title, Application::title());
        // The box adds a full stop that the thrown message lacks.
        QCOMPARE(seen->text, u"Stream write error."_s);
        QCOMPARE(seen->buttons, 1);
    }

    // The window system cuts a caption that does not fit the title bar beside
    // its icon and buttons: a short message still gets a box wide enough for
    // "Tomario".
    void messageBoxesAreWideEnoughForTheirCaption_data()
    {
        QTest::addColumn<bool>("error");
        QTest::addColumn<QString>("text");
        QTest::newRow("message") << false << u"errore post"_s;
        QTest::newRow("error box") << true << u"x"_s;
    }
    void messageBoxesAreWideEnoughForTheirCaption()
    {
        QFETCH(bool, error);
        QFETCH(QString, text);
        int width = 0;
        QString caption;
        QFont font;
        // The first lambda says when a box is up, and the second measures the box and accepts it
        // from inside its loop, since showErrorBox and showMessage return only after the box
        // closes.
        MessageBoxes::whenReady(
            [] { return qobject_cast<QMessageBox*>(QApplication::activeModalWidget()); },
            [&] {
                auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
                QVERIFY(box);
                width = box->width();
                caption = box->windowTitle();
                font = box->font();
                box->accept();
            });
        if (error)
            Application::showErrorBox(text);
        else
            Application::showMessage(text);
        QCOMPARE(caption, Application::title());
        // The caption in a bold title font, and an icon and three buttons
        // each about twice as wide as a line is high.
        font.setBold(true);
        const QFontMetrics metrics(font);
        // Four items, each about two line heights wide, give 4 × 2 = 8 heights beyond the caption.
        // With a 20-pixel line and a 60-pixel caption, the box needs at least 60 + 160 = 220
        // pixels.
        const int needed = metrics.horizontalAdvance(caption) + 8 * metrics.height();
        QVERIFY2(width >= needed, qPrintable(u"%1 < %2"_s.arg(width).arg(needed)));
    }

    // The question at start-up about an emergency copy: its buttons say what
    // each answer does, the first is the default, Esc gives the second.
    void questionButtonsSayWhatTheyDo_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<bool>("answer");
        QTest::newRow("Enter") << int(Qt::Key_Return) << true;
        QTest::newRow("Esc") << int(Qt::Key_Escape) << false;
        // T is the accelerator of "&Tieni il catalogo", so this picks the second answer, which is
        // false.
        QTest::newRow("accelerator of the second") << int(Qt::Key_T) << false;
    }
    void questionButtonsSayWhatTheyDo()
    {
        QFETCH(int, key);
        QFETCH(bool, answer);
        QStringList texts;
        QString caption;
        QMessageBox::Icon icon = QMessageBox::NoIcon;
        MessageBoxes::whenReady(
            [] { return qobject_cast<QMessageBox*>(QApplication::activeModalWidget()); },
            [&] {
                auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
                QVERIFY(box);
                for (QAbstractButton* button : box->buttons())
                    texts << button->text();
                caption = box->windowTitle();
                icon = box->icon();
                QTest::keyClick(box, Qt::Key(key));
            });
        QCOMPARE(Application::askQuestion(
                     u"Domanda?"_s, u"&Ripristina la copia"_s, u"&Tieni il catalogo"_s),
            answer);
        // The buttons are sorted because the box may order them differently from the order in
        // which they were given.
        texts.sort();
        QCOMPARE(texts, (QStringList {u"&Ripristina la copia"_s, u"&Tieni il catalogo"_s}));
        QCOMPARE(caption, Application::title());
        QCOMPARE(icon, QMessageBox::Question);
    }

    // A box at start-up (here: the load stopped) shows once the loading
    // progress has gone: no progress window, no busy cursor behind it.
    void startUpBoxesShowWithoutTheLoadingProgress()
    {
        QTemporaryDir dir;
        writeFile(dir.filePath(u"Librdata.dat"_s),
            "titolo\r\nUNO\r\nDUE\t" + QByteArray("\tx").repeated(3) + "\r\n");
        int progressShown = 0;
        EventWatch watch([&](QObject* object, QEvent* event) {
            // Counting the shows of BusyProgress proves the progress window really appeared before
            // the box, and was not simply skipped.
            if (event->type() == QEvent::Show && object->objectName() == u"BusyProgress"_s)
                ++progressShown;
        });
        QStringList reports;
        QStringList behind;
        // The same callback is passed in both callback positions of Options. Each call also notes
        // every visible top-level window and any override cursor, and all of those must be gone by
        // then.
        auto report = [&](const QString& message) {
            reports << message;
            for (QWidget* window : QApplication::topLevelWidgets()) {
                if (window->isVisible())
                    behind << window->objectName();
            }
            if (QApplication::overrideCursor())
                behind << u"busy cursor"_s;
        };
        TomarioProgram::Options options {
            dir.filePath(u"Tomario"_s), RegionalSettings::italian(), report, report};
        // With no delay, the progress shows even for this tiny file, which makes progressShown
        // meaningful.
        options.loadProgressDelayMs = 0;
        TomarioProgram program(options);
        QVERIFY(program.start());
        QCOMPARE(reports.size(), 1);
        QVERIFY(reports[0].startsWith(u"List index out of bounds (1)"_s));
        QVERIFY(progressShown > 0);
        QCOMPARE(behind, QStringList());
        program.finish();
    }

    // Qt's own dialogs and the standard buttons of boxes speak Italian; the
    // English texts the program designs (the delete question) stay.
    void qtDialogsSpeakItalian()
    {
        QMessageBox box;
        box.setStandardButtons(QMessageBox::Cancel | QMessageBox::Save | QMessageBox::Close);
        QCOMPARE(box.button(QMessageBox::Cancel)->text(), u"Annulla"_s);
        QCOMPARE(box.button(QMessageBox::Save)->text(), u"Salva"_s);
        QCOMPARE(box.button(QMessageBox::Close)->text(), u"Chiudi"_s);

        QFileDialog files;
        // Qt's own widget dialog is forced here because only it carries Qt's translated labels.
        files.setOption(QFileDialog::DontUseNativeDialog);
        QCOMPARE(files.labelText(QFileDialog::LookIn), u"Cerca in:"_s);
        QCOMPARE(files.labelText(QFileDialog::Reject), u"Annulla"_s);
        QColorDialog colours;
        colours.setOption(QColorDialog::DontUseNativeDialog);
        QCOMPARE(colours.windowTitle(), u"Seleziona colore"_s);
        QPrinter printer;
        QPrintDialog print(&printer);
        QCOMPARE(print.windowTitle(), u"Stampa"_s);
        QPageSetupDialog pageSetup(&printer);
        QCOMPARE(pageSetup.windowTitle(), u"Impostazione pagina"_s);
    }

    void fullRunWritesTheCatalogue()
    {
        QTemporaryDir dir;
        const QString file = dir.filePath(u"Librdata.dat"_s);
        // The file uses LF endings and has no barcode column; after the program ends, the record
        // must come back between tabs with CRLF line ends.
        writeFile(file, "titolo\nUNO\n");
        QStringList reports;
        {
            TomarioProgram program({dir.filePath(u"Tomario"_s), RegionalSettings::italian(),
                [&](const QString& m) { reports << m; }});
            QVERIFY(program.start());
            QCOMPARE(program.DM1()->ScadData.recordCount(), 1);
            QCOMPARE(program.FFMAIN()->objectName(), u"FFMAIN"_s);
            QCOMPARE(program.FFMAIN()->windowTitle(), Application::title());
            // The entry dialog waits hidden; "Inserisci" opens it.
            TFMFSCAD* entry = program.FMFSCAD();
            QVERIFY(entry);
            QCOMPARE(entry->objectName(), u"FMFSCAD"_s);
            QVERIFY(!entry->isVisible());
            QWidget* opened = nullptr;
            // This fires inside the modal loop that the Inserisci click starts, notes which widget
            // is modal, and leaves the dialog through Esci.
            QTimer::singleShot(0, [&] {
                opened = QApplication::activeModalWidget();
                entry->BBEsci->click();
            });
            program.FFMAIN()->BBInserisci->click();
            QCOMPARE(opened, entry);
            QVERIFY(!entry->isVisible());
            QCOMPARE(program.DM1()->ScadData.recordCount(), 1);
            // A second copy on the same folder is refused and touches nothing.
            TomarioProgram second({dir.filePath(u"Tomario"_s), RegionalSettings::italian(),
                [&](const QString& m) { reports << m; }});
            // The first program still holds the lock, so this start fails with the refusal message
            // alone and leaves the file byte-for-byte unchanged.
            QVERIFY(!second.start());
            QCOMPARE(reports, QStringList {ProgramLock::refusalMessage()});
            QCOMPARE(readFile(file), QByteArray("titolo\nUNO\n"));
        }
        // Only once both programs are destroyed at the end of the scope is the catalogue found
        // rewritten.
        QVERIFY(readFile(file).contains("\tUNO\t"));
        QVERIFY(readFile(file).endsWith("\r\n"));
    }

    // Printing with no printer proposes a PDF file beside the catalogue.
    void printingWithoutAPrinterProposesAFileBesideTheCatalogue()
    {
        QTemporaryDir dir;
        // No data file and no callbacks are given, yet start still succeeds in an empty folder.
        TomarioProgram program({dir.filePath(u"Tomario"_s), RegionalSettings::italian()});
        QVERIFY(program.start());
        QCOMPARE(
            program.FFQRSTSCAD()->report().proposedOutputFile(), dir.filePath(u"Catalogo.pdf"_s));
    }

    void secondCopyIsRefusedWithoutTouchingTheFile()
    {
        QTemporaryDir dir;
        const QString file = dir.filePath(u"Librdata.dat"_s);
        writeFile(file, "titolo\r\nUNO\r\n");
        const QDateTime written = QFileInfo(file).lastModified();
        // The lock path is the executable path plus ".lock", held here by this test process
        // itself.
        QLockFile otherCopy(dir.filePath(u"Tomario.lock"_s));
        QVERIFY(otherCopy.tryLock(0));

        const auto seen = MessageBoxes::closeNext();
        TomarioProgram program({dir.filePath(u"Tomario"_s), RegionalSettings::italian()});
        QVERIFY(!program.start());
        // finish is called even after a refused start; the file must keep both its bytes and its
        // modification time.
        program.finish();
        QVERIFY(seen->shown);
        QCOMPARE(seen->text, u"Il catalogo e' gia' aperto in un'altra copia del programma."_s);
        QCOMPARE(readFile(file), QByteArray("titolo\r\nUNO\r\n"));
        QCOMPARE(QFileInfo(file).lastModified(), written);
    }

    // The lock of a copy that crashed is taken over.
    void lockOfACrashedCopyIsTakenOver()
    {
        QTemporaryDir dir;
        const QString lockPath = dir.filePath(u"Tomario.lock"_s);
        // The child takes the lock and leaves through _exit, skipping destructors, so the lock
        // file stays behind with no living owner.
        const pid_t child = fork();
        if (child == 0) {
            QLockFile lock(lockPath);
            lock.tryLock(0);
            _exit(lock.isLocked() ? 0 : 1); // ends without unlocking
        }
        int status = 0;
        waitpid(child, &status, 0);
        // Exit code 0 proves the child really held the lock.
        QCOMPARE(WEXITSTATUS(status), 0);
        QVERIFY(QFile::exists(lockPath));

        QStringList reports;
        TomarioProgram program({dir.filePath(u"Tomario"_s), RegionalSettings::italian(),
            [&](const QString& m) { reports << m; }});
        QVERIFY(program.start());
        QVERIFY(reports.isEmpty());
    }

    // What a lock file made by this process holds: its number, name and host.
    static QByteArray lockFileOfThisProcess()
    {
        QTemporaryDir dir;
        QLockFile lock(dir.filePath(u"other.lock"_s));
        // If the lock cannot be taken, an empty array is returned. Either way the lock and the
        // folder go away on return, leaving only the bytes that were read.
        if (!lock.tryLock(0))
            return {};
        return readFile(dir.filePath(u"other.lock"_s));
    }

    // The lock is the operating system's: whatever a lock file holds, it is
    // taken over when no running copy holds it.
    void lockFileWithoutLiveHolderIsTakenOver_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::newRow("empty") << QByteArray();
        QTest::newRow("garbled") << QByteArray("\xff\xfe?\0\n\n\nzz", 10);
        QTest::newRow("another host") << QByteArray("1\nTomario\nanother-host.example\n");
        // These bytes name this running process, which holds no lock on the program's file.
        QTest::newRow("a live process that holds no lock") << lockFileOfThisProcess();
    }
    void lockFileWithoutLiveHolderIsTakenOver()
    {
        QFETCH(QByteArray, content);
        QTemporaryDir dir;
        const QString lockPath = dir.filePath(u"Tomario.lock"_s);
        writeFile(lockPath, content);
        QStringList reports;
        {
            TomarioProgram program({dir.filePath(u"Tomario"_s), RegionalSettings::italian(),
                [&](const QString& m) { reports << m; }});
            QVERIFY(program.start());
            QVERIFY(reports.isEmpty());
        }
        // Once the program is gone, its lock file is removed as well.
        QVERIFY(!QFile::exists(lockPath));
    }

    // Another process holding the lock keeps the program out; once it is
    // killed, the lock it left is taken over at once.
    void lockOfALiveProcessRefusesUntilItDies()
    {
        QTemporaryDir dir;
        const QByteArray lockPath = QFile::encodeName(dir.filePath(u"Tomario.lock"_s));
        int ready[2];
        QCOMPARE(pipe(ready), 0);
        const pid_t holder = fork();
        if (holder == 0) {
            // Only system calls here: the child of a threaded process.
            const int fd = ::open(lockPath.constData(), O_RDWR | O_CREAT, 0666);
            // LOCK_NB makes flock fail at once rather than wait; the outcome reaches the parent as
            // a single byte through the pipe.
            const char ok = (fd >= 0 && ::flock(fd, LOCK_EX | LOCK_NB) == 0) ? 1 : 0;
            [[maybe_unused]] const ssize_t written = ::write(ready[1], &ok, 1);
            // The child keeps the descriptor open, and so the lock, until it is killed.
            for (;;)
                ::pause();
        }
        ::close(ready[1]);
        char ok = 0;
        // read blocks until the child has tried the lock, so no start is attempted before the lock
        // exists.
        QCOMPARE(::read(ready[0], &ok, 1), ssize_t(1));
        ::close(ready[0]);
        QCOMPARE(ok, char(1));

        QStringList reports;
        // Each call builds and destroys a whole program, so the second attempt starts from
        // scratch.
        auto tryStart = [&] {
            TomarioProgram program({dir.filePath(u"Tomario"_s), RegionalSettings::italian(),
                [&](const QString& m) { reports << m; }});
            return program.start();
        };
        QVERIFY(!tryStart());
        QCOMPARE(reports, QStringList {ProgramLock::refusalMessage()});

        ::kill(holder, SIGKILL);
        ::waitpid(holder, nullptr, 0);
        // The kill leaves the file on disk; only the lock itself ended with the process.
        QVERIFY(QFile::exists(QFile::decodeName(lockPath)));
        reports.clear();
        QVERIFY(tryStart());
        QVERIFY(reports.isEmpty());
    }
};

int main(int argc, char** argv)
{
    // The offscreen platform is used unless the caller chose another. Application must exist
    // before qExec runs the tests.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    Application app(argc, argv);
    ProgramTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "program_test.moc"
