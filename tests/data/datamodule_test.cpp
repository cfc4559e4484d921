#include "catalogfixture.h"
#include "testenvironment.h"

#include <QDir>
#include <QFile>

using namespace Qt::Literals::StringLiterals;

using TestEnvironment::readFile;
using TestEnvironment::writeFile;

namespace {

const QByteArray header = TestEnvironment::dataFileHeader();

} // namespace

TEST(ProgramDir, IsTheExecutablesFolderWithOneSeparator)
{
    EXPECT_EQ(programDirOf(u"/opt/tomario/Tomario"_s), u"/opt/tomario/"_s);
    EXPECT_EQ(programDirOf(u"/opt//tomario/./bin/../Tomario"_s), u"/opt/tomario/"_s);
    EXPECT_EQ(programDirOf(u"/Tomario"_s), u"/"_s);
}

class DataModuleTest : public CatalogueFixture
{
protected:
    QString dataFile() const { return dir.filePath(u"Librdata.dat"_s); }
    QStringList filesInProgramDir() const
    {
        return QDir(dir.path()).entryList(QDir::Files, QDir::Name);
    }
};

TEST_F(DataModuleTest, FirstRunInAnEmptyFolderWritesTheHeader)
{
    dm.DataModuleCreate();
    EXPECT_EQ(dm.ProgramDir, dir.path() + u'/');
    EXPECT_TRUE(table.isOpen());
    EXPECT_EQ(table.recordCount(), 0);
    dm.DataModuleDestroy();
    EXPECT_FALSE(table.isOpen());
    EXPECT_EQ(readFile(dataFile()), header);
    EXPECT_TRUE(reports.isEmpty());
}

TEST_F(DataModuleTest, RewritesTheFileEvenWhenNothingChanged)
{
    writeFile(dataFile(), "titolo\nB\nA\n");
    dm.DataModuleCreate();
    EXPECT_EQ(table.recordCount(), 2);
    dm.DataModuleDestroy();
    const QByteArray written = readFile(dataFile());
    EXPECT_TRUE(written.startsWith(header));
    EXPECT_EQ(written.count("\r\n"), 3);
    EXPECT_TRUE(reports.isEmpty());
}

// After a load that stopped, the file is kept aside before it is replaced.
TEST_F(DataModuleTest, FailedLoadKeepsABackupAndSaysWhere)
{
    const QByteArray original = header + "\tA\r\n\tB\t\t\t\t31/02/2001\r\n\tC\r\n";
    writeFile(dataFile(), original);
    dm.DataModuleCreate();
    EXPECT_EQ(table.recordCount(), 1);
    ASSERT_FALSE(dm.backupPath().isEmpty());
    EXPECT_EQ(readFile(dm.backupPath()), original);
    ASSERT_EQ(reports.size(), 1);
    EXPECT_TRUE(reports[0].startsWith(u"'31/02/2001' is not a valid date.\n\n"_s));
    EXPECT_TRUE(reports[0].contains(dm.backupPath()));

    dm.DataModuleDestroy();
    EXPECT_EQ(readFile(dm.backupPath()), original);
    EXPECT_EQ(readFile(dataFile()).count("\r\n"), 2);

    // A second failure in the same second makes a backup of its own.
    const QString firstBackup = dm.backupPath();
    TDM1 again(options());
    again.DataModuleCreate();
    writeFile(dataFile(), original);
    again.ScadData.close();
    again.DataModuleCreate();
    EXPECT_NE(again.backupPath(), firstBackup);
    EXPECT_EQ(readFile(firstBackup), original);
}

// Files that load without an error yet not whole, or only with a lenient
// reading of their header, are kept aside as they were before the shutdown
// save rewrites them, and the user is told why and where.
TEST_F(DataModuleTest, LoadThatLeftValuesUnreadKeepsABackup)
{
    const struct
    {
        const char* name;
        QByteArray original;
        const char* why;
    } cases[] = {
        {"NUL byte", header + QByteArrayLiteral("A\tUNO\r\nB\tD\0UE\r\nC\tTRE\r\n"),
            "Il file contiene un byte nullo alla riga 3: le righe seguenti non sono state lette."},
        {"byte-order mark", "\xEF\xBB\xBF" + header + "A\tUNO\r\n",
            "L'intestazione del file contiene un contrassegno UTF-8"},
        {"trailing space", "barcode\ttitolo \r\nA\tUNO\r\n",
            "L'intestazione del file contiene un contrassegno UTF-8"},
        {"no header", "A\tUNO\r\nB\tDUE\r\n",
            "La prima riga del file non contiene la colonna \"titolo\""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir programDir;
        reports.clear();
        TDM1::Options o = options();
        o.executablePath = programDir.filePath(u"Tomario"_s);
        TDM1 module(o);
        const QString file = programDir.filePath(u"Librdata.dat"_s);
        writeFile(file, c.original);

        module.DataModuleCreate();
        ASSERT_FALSE(module.backupPath().isEmpty());
        EXPECT_EQ(readFile(module.backupPath()), c.original);
        ASSERT_EQ(reports.size(), 1);
        EXPECT_TRUE(reports[0].startsWith(QString::fromUtf8(c.why))) << reports[0].toStdString();
        EXPECT_TRUE(reports[0].contains(
            u"\n\nIl file originale e' conservato in \"%1\""_s.arg(module.backupPath())))
            << reports[0].toStdString();

        module.DataModuleDestroy();
        EXPECT_EQ(readFile(module.backupPath()), c.original);
        EXPECT_TRUE(readFile(file).startsWith(header));
        EXPECT_EQ(reports.size(), 1);
    }
}

// A file read whole is not copied.
TEST_F(DataModuleTest, WholeLoadMakesNoBackup)
{
    writeFile(dataFile(), header + "A\tUNO\r\n");
    dm.DataModuleCreate();
    dm.DataModuleDestroy();
    EXPECT_TRUE(dm.backupPath().isEmpty());
    EXPECT_EQ(filesInProgramDir(), QStringList {u"Librdata.dat"_s});
    EXPECT_TRUE(reports.isEmpty());
}

// A file that could not be read, nor copied, is never replaced.
TEST_F(DataModuleTest, UnreadableFileIsNeverReplaced)
{
    QDir(dir.path()).mkdir(u"Librdata.dat"_s);
    dm.DataModuleCreate();
    ASSERT_EQ(reports.size(), 1);
    EXPECT_TRUE(reports[0].startsWith(u"Cannot open file \"%1\". "_s.arg(dataFile())));
    addBook(u"NEW"_s);
    dm.DataModuleDestroy();
    EXPECT_TRUE(QFileInfo(dataFile()).isDir());
    ASSERT_EQ(reports.size(), 2);
    EXPECT_TRUE(reports[1].startsWith(u"Il catalogo e' stato salvato in una copia di emergenza"_s));
    const QStringList copies = QDir(dir.filePath(u"emergency"_s)).entryList(QDir::Files);
    ASSERT_EQ(copies.size(), 1);
    EXPECT_TRUE(readFile(dir.filePath(u"emergency/"_s + copies[0])).contains("\tNEW\t"));
}

// A failed shutdown save: its own message, then an emergency copy and its path.
TEST_F(DataModuleTest, FailedSaveLeavesAnEmergencyCopy)
{
    QTemporaryDir programDir;
    TDM1::Options o = options();
    o.executablePath = programDir.filePath(u"Tomario"_s);
    TDM1 module(o);
    module.DataModuleCreate();
    module.ScadData.append();
    module.ScadData.setText(Field::Titolo, u"SALVAMI"_s);
    module.ScadData.post();
    ASSERT_TRUE(programDir.remove()); // the folder is gone: the file cannot be created

    module.DataModuleDestroy();
    ASSERT_EQ(reports.size(), 2);
    EXPECT_TRUE(
        reports[0].startsWith(u"Cannot create file \"%1Librdata.dat\". "_s.arg(module.ProgramDir)));
    const QString emergencyDir = dir.filePath(u"emergency"_s);
    const QStringList copies = QDir(emergencyDir).entryList(QDir::Files);
    ASSERT_EQ(copies.size(), 1);
    const QString copy = emergencyDir + u'/' + copies[0];
    EXPECT_TRUE(reports[1].contains(copy));
    EXPECT_TRUE(readFile(copy).contains("\tSALVAMI\t"));
}
