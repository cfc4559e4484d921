#include "app/cataloguefolder.h"
#include "app/commandline.h"
#include "testenvironment.h"

#include <QDirIterator>
#include <QMap>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <csignal>
#include <unistd.h>

using namespace Qt::Literals::StringLiterals;

using TestEnvironment::readFile;
using TestEnvironment::writeFile;

namespace {

// The folders the catalogue may live in.
enum class Place { ProgramFolder, UserFolder, AskedFolder, Refused };

// Everything under a folder: each file with its bytes, each folder with an
// empty marker.
QMap<QString, QByteArray> snapshot(const QString& root)
{
    QMap<QString, QByteArray> files;
    QDirIterator it(root, QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot | QDir::System,
        QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QFileInfo entry = it.nextFileInfo();
        const QString name = QDir(root).relativeFilePath(entry.filePath());
        files.insert(name, entry.isDir() ? QByteArray("<folder>") : readFile(entry.filePath()));
    }
    return files;
}

// The executable linked into a program folder of its own, with a home of its
// own whose data folder is the user's data folder. As root, the program runs
// as the unprivileged user "nobody", so that a folder without write
// permission is one it cannot write, as for any user.
class Installation
{
public:
    Installation()
        : m_root(m_dir.path())
    {
        for (const char* folder : {"places/program", "places/asked", "places/home/.local/share",
                 "session/config", "session/cache", "session/runtime"})
            QDir().mkpath(m_root + u'/' + QString::fromLatin1(folder));
        const QString executable = path(u"program/Tomario"_s);
        const QString built = QString::fromUtf8(TOMARIO_EXECUTABLE);
        if (::link(QFile::encodeName(built).constData(), QFile::encodeName(executable).constData())
            != 0)
            QFile::copy(built, executable);
        QFile::setPermissions(executable, QFile::permissions(executable) | QFileDevice::ExeOwner);
        QFile::setPermissions(m_root + u"/session/runtime"_s,
            QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    }

    ~Installation()
    {
        // Writable again, so that the temporary folder can be removed.
        for (const QString& folder : {programFolder(), askedFolder()})
            QFile::setPermissions(
                folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    }

    // A path among the places where a catalogue may be: the program's
    // folder, the folder asked for, the user's home.
    QString path(const QString& name) const { return m_root + u"/places/"_s + name; }
    QString places() const { return m_root + u"/places"_s; }
    QString programFolder() const { return path(u"program"_s); }
    QString askedFolder() const { return path(u"asked"_s); }
    QString userFolder() const { return path(u"home/.local/share/TOMARIO"_s); }
    QString folderOf(Place place) const
    {
        switch (place) {
        case Place::ProgramFolder:
            return programFolder();
        case Place::UserFolder:
            return userFolder();
        case Place::AskedFolder:
            return askedFolder();
        case Place::Refused:
            break;
        }
        return {};
    }

    // The folders that the program sees as they are now. As root, they are
    // given to "nobody" first.
    void handOver()
    {
        if (::geteuid() != 0)
            return;
        QDirIterator it(m_root, QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot,
            QDirIterator::Subdirectories);
        QStringList paths {m_root};
        while (it.hasNext())
            paths << it.next();
        // The executable is linked to the built one: it stays root's.
        paths.removeAll(path(u"program/Tomario"_s));
        for (const QString& entry : paths) {
            if (::lchown(QFile::encodeName(entry).constData(), nobody, nobody) != 0)
                qWarning("cannot give %s to nobody", qPrintable(entry));
        }
    }

    void start(QProcess& process, const QStringList& arguments)
    {
        QProcessEnvironment environment;
        environment.insert(u"PATH"_s, qEnvironmentVariable("PATH"));
        environment.insert(u"QT_QPA_PLATFORM"_s, u"offscreen"_s);
        environment.insert(u"LANG"_s, u"C.UTF-8"_s);
        environment.insert(u"HOME"_s, path(u"home"_s));
        environment.insert(u"XDG_DATA_HOME"_s, path(u"home/.local/share"_s));
        environment.insert(u"XDG_CONFIG_HOME"_s, m_root + u"/session/config"_s);
        environment.insert(u"XDG_CACHE_HOME"_s, m_root + u"/session/cache"_s);
        environment.insert(u"XDG_RUNTIME_DIR"_s, m_root + u"/session/runtime"_s);
        process.setProcessEnvironment(environment);
        process.setWorkingDirectory(places());
        const QString executable = path(u"program/Tomario"_s);
        if (::geteuid() == 0) {
            process.start(u"setpriv"_s,
                QStringList {u"--reuid=%1"_s.arg(nobody), u"--regid=%1"_s.arg(nobody),
                    u"--clear-groups"_s, u"--"_s, executable}
                    + arguments);
        } else {
            process.start(executable, arguments);
        }
    }

    // Runs the program to its end with these arguments (help, version, a
    // refused folder); its standard output, or error when it failed.
    QString answer(const QStringList& arguments, int* exitCode)
    {
        QProcess process;
        start(process, arguments);
        if (!process.waitForFinished(30000))
            return u"(still running)"_s;
        *exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
        return QString::fromLocal8Bit(
            *exitCode == 0 ? process.readAllStandardOutput() : process.readAllStandardError());
    }

private:
    static constexpr unsigned nobody = 65534;
    QTemporaryDir m_dir;
    QString m_root;
};

bool waitFor(const QString& file, const QProcess& process)
{
    QDeadlineTimer deadline(30000);
    while (!QFile::exists(file)) {
        if (deadline.hasExpired() || process.state() == QProcess::NotRunning)
            return false;
        QThread::msleep(10);
    }
    return true;
}

} // namespace

class CatalogueFolderTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { TestEnvironment::pin(); }

    // Where the real program reads and writes its catalogue, its lock and its
    // journal, and what it says in its help; a folder it refuses leaves every
    // folder as it was.
    void catalogueFolder_data()
    {
        QTest::addColumn<bool>("programFolderWritable");
        QTest::addColumn<bool>("userFolderExists");
        QTest::addColumn<QString>("asked");
        QTest::addColumn<Place>("place");
        QTest::addColumn<QString>("message");

        QTest::newRow("program folder writable")
            << true << true << QString() << Place::ProgramFolder << QString();
        QTest::newRow("program folder not writable, first start")
            << false << false << QString() << Place::UserFolder << QString();
        QTest::newRow("program folder not writable, catalogue there before")
            << false << true << QString() << Place::UserFolder << QString();
        QTest::newRow("--catalogo given")
            << true << true << u"asked"_s << Place::AskedFolder << QString();
        QTest::newRow("--catalogo given, program folder not writable")
            << false << false << u"asked"_s << Place::AskedFolder << QString();
        QTest::newRow("--catalogo=DIR")
            << true << true << u"=asked"_s << Place::AskedFolder << QString();
        QTest::newRow("--catalogo missing")
            << true << true << u"missing"_s << Place::Refused << u"non esiste"_s;
        QTest::newRow("--catalogo not writable")
            << true << true << u"asked-readonly"_s << Place::Refused << u"non si puo' scrivere"_s;
        QTest::newRow("--catalogo a file") << true << true << u"program/Librdata.dat"_s
                                           << Place::Refused << u"non e' una cartella"_s;
    }

    void catalogueFolder()
    {
        QFETCH(bool, programFolderWritable);
        QFETCH(bool, userFolderExists);
        QFETCH(QString, asked);
        QFETCH(Place, place);
        QFETCH(QString, message);

        Installation installation;
        // Each folder holds a catalogue of its own book, the user's data
        // folder where it exists.
        const QMap<Place, QByteArray> books {{Place::ProgramFolder, "DEL PROGRAMMA"},
            {Place::AskedFolder, "SCELTO"}, {Place::UserFolder, "DELL'UTENTE"}};
        for (auto book = books.begin(); book != books.end(); ++book) {
            if (book.key() != Place::UserFolder || userFolderExists) {
                QDir().mkpath(installation.folderOf(book.key()));
                writeFile(installation.folderOf(book.key()) + u"/Librdata.dat"_s,
                    "titolo\r\n" + book.value() + "\r\n");
            }
        }
        QStringList arguments;
        if (asked.startsWith(u'='))
            arguments << u"--catalogo="_s + asked.mid(1);
        else if (asked == u"asked-readonly"_s)
            arguments << u"--catalogo"_s << u"asked"_s;
        else if (!asked.isEmpty())
            arguments << u"--catalogo"_s << asked;
        installation.handOver();
        const auto readOnly = QFileDevice::ReadOwner | QFileDevice::ExeOwner
            | QFileDevice::ReadOther | QFileDevice::ExeOther;
        if (asked == u"asked-readonly"_s)
            QFile::setPermissions(installation.askedFolder(), readOnly);
        if (!programFolderWritable)
            QFile::setPermissions(installation.programFolder(), readOnly);
        const QMap<QString, QByteArray> before = snapshot(installation.places());

        // The help names the folder, and touches nothing.
        int exitCode = -1;
        const QString help = installation.answer(arguments + QStringList {u"--help"_s}, &exitCode);
        QCOMPARE(exitCode, 0);
        const QString shown = place == Place::Refused
            ? message
            : QDir::toNativeSeparators(installation.folderOf(place)) + u'/';
        QVERIFY2(help.contains(u"Cartella del catalogo: "_s + shown)
                || (place == Place::Refused && help.contains(shown)),
            qPrintable(help));
        QCOMPARE(snapshot(installation.places()), before);

        if (place == Place::Refused) {
            const QString error = installation.answer(arguments, &exitCode);
            QCOMPARE(exitCode, 2);
            QVERIFY2(error.contains(message), qPrintable(error));
            QCOMPARE(snapshot(installation.places()), before);
            return;
        }

        // Started, and ended as the desktop ends it: the catalogue of the
        // folder is read, the folder is locked while the program runs, and
        // the catalogue is written back there.
        const QString folder = installation.folderOf(place);
        QProcess program;
        installation.start(program, arguments);
        QVERIFY2(waitFor(folder + u"/Tomario.lock"_s, program),
            qPrintable(QString::fromLocal8Bit(program.readAllStandardError())));
        ::kill(pid_t(program.processId()), SIGTERM);
        QVERIFY(program.waitForFinished(30000));
        QCOMPARE(program.exitStatus(), QProcess::NormalExit);
        QCOMPARE(program.exitCode(), 0);

        const QByteArray saved = readFile(folder + u"/Librdata.dat"_s);
        QVERIFY2(saved.startsWith(TestEnvironment::dataFileHeader()), saved.constData());
        if (place != Place::UserFolder || userFolderExists)
            QVERIFY2(saved.contains(QByteArray('\t' + books[place] + '\t')), saved.constData());
        else
            QCOMPARE(saved, TestEnvironment::dataFileHeader());
        QVERIFY(!QFile::exists(folder + u"/Librdata.journal"_s));
        QVERIFY(!QFile::exists(folder + u"/Tomario.lock"_s));

        // Every other folder is as it was.
        const QString inside = QDir(installation.places()).relativeFilePath(folder);
        QMap<QString, QByteArray> after = snapshot(installation.places());
        QMap<QString, QByteArray> expected = before;
        for (auto* files : {&after, &expected}) {
            files->removeIf([&](const auto& entry) {
                return entry.key() == inside || entry.key().startsWith(inside + u'/');
            });
        }
        QCOMPARE(after, expected);
    }

    // A program started from the folder an install put it in keeps its
    // catalogue in the user's data folder, even where it may write: root
    // may write in /usr/bin. The installed folder is matched through links.
    void installedProgramFolder()
    {
        QTemporaryDir dir;
        const QString installed = dir.filePath(u"usr/libexec/tomario"_s);
        QDir().mkpath(installed);
        QFile::link(installed, dir.filePath(u"link"_s));
        const QString user = dir.filePath(u"home/TOMARIO"_s);
        for (const QString& executable :
            QStringList {installed + u"/Tomario"_s, dir.filePath(u"link/Tomario"_s)}) {
            const CatalogueFolder folder
                = CatalogueFolder::choose({executable, installed + u'/', user});
            QVERIFY2(folder.isValid(), qPrintable(executable));
            QCOMPARE(folder.path, user + u'/');
            QVERIFY(folder.isUserDataFolder);
            QVERIFY(!QFileInfo::exists(user));
        }
        // Another folder, writable, keeps its catalogue beside the program.
        const QString other = dir.filePath(u"copia"_s);
        QDir().mkpath(other);
        const CatalogueFolder beside
            = CatalogueFolder::choose({other + u"/Tomario"_s, installed + u'/', user});
        QCOMPARE(beside.path, other + u'/');
        QVERIFY(!beside.isUserDataFolder);

        // The user's data folder is made at the first start.
        CatalogueFolder first
            = CatalogueFolder::choose({installed + u"/Tomario"_s, installed, user});
        QVERIFY(first.make());
        QVERIFY(QFileInfo(user).isDir());
    }

    void version()
    {
        Installation installation;
        int exitCode = -1;
        QCOMPARE(installation.answer({u"--version"_s}, &exitCode),
            u"TOMARIO %1\n"_s.arg(QString::fromUtf8(TOMARIO_PROJECT_VERSION)));
        QCOMPARE(exitCode, 0);
    }

    void commandLineFaults_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("message");
        QTest::newRow("unknown option")
            << QStringList {u"--catalog"_s, u"x"_s} << u"Opzione sconosciuta: catalog"_s;
        QTest::newRow("no folder after --catalogo")
            << QStringList {u"--catalogo"_s} << u"manca la cartella"_s;
        QTest::newRow("two folders")
            << QStringList {u"--catalogo"_s, u"a"_s, u"--catalogo"_s, u"b"_s} << u"una sola"_s;
        QTest::newRow("--catalogo= without a folder")
            << QStringList {u"--catalogo="_s} << u"vuole una cartella"_s;
        QTest::newRow("two files")
            << QStringList {u"a.flt"_s, u"b.trp"_s} << u"un file alla volta"_s;
    }

    void commandLineFaults()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QString, message);
        const CommandLine line = CommandLine::parse(QStringList {u"tomario"_s} + arguments);
        QVERIFY2(line.error.contains(message), qPrintable(line.error));
    }
};

QTEST_MAIN(CatalogueFolderTest)
#include "cataloguefolder_test.moc"
