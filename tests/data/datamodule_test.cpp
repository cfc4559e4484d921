#include "catalogfixture.h"
#include "data/error.h"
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

// After a load that stopped on a line the format cannot take, the file is
// kept aside before it is replaced.
TEST_F(DataModuleTest, FailedLoadKeepsABackupAndSaysWhere)
{
    const QByteArray original = header + "\tA\r\n\tB" + QByteArray(13, '\t') + "x\r\n\tC\r\n";
    writeFile(dataFile(), original);
    dm.DataModuleCreate();
    EXPECT_EQ(table.recordCount(), 1);
    ASSERT_FALSE(dm.backupPath().isEmpty());
    EXPECT_EQ(readFile(dm.backupPath()), original);
    ASSERT_EQ(reports.size(), 1);
    EXPECT_TRUE(reports[0].startsWith(u"List index out of bounds (14)\n\n"_s));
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
    EXPECT_EQ(filesInProgramDir(), (QStringList {u"Librdata.dat"_s, u"Librdata.formats"_s}));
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
    const QStringList copies
        = QDir(dir.filePath(u"emergency"_s)).entryList({u"*.dat"_s}, QDir::Files);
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
    const QStringList copies = QDir(emergencyDir).entryList({u"*.dat"_s}, QDir::Files);
    ASSERT_EQ(copies.size(), 1);
    const QString copy = emergencyDir + u'/' + copies[0];
    EXPECT_TRUE(reports[1].contains(copy));
    EXPECT_TRUE(readFile(copy).contains("\tSALVAMI\t"));
}

// --- The forms of dates and amounts of the data file

namespace {

// A book written under Italian settings: 7 September 2012, 10,30.
const QByteArray italianBook
    = header + "A1\tUNO\t\t\t\t07/09/2012\t\t100\t\t\t10,30\t0,00\t\t120907100000\r\n";

RegionalSettings american()
{
    return RegionalSettings::fromLocale(QLocale(QLocale::English, QLocale::UnitedStates));
}

} // namespace

class DataFileFormsTest : public DataModuleTest
{
protected:
    QString formsFile() const { return formsPathOf(dataFile()); }

    std::unique_ptr<TDM1> startUnder(const RegionalSettings& settings)
    {
        TDM1::Options o = options();
        o.settings = settings;
        auto module = std::make_unique<TDM1>(o);
        module->DataModuleCreate();
        return module;
    }
    // The field of the first book; nothing without books.
    static FieldValue value(const TDM1& module, Field field)
    {
        const CatalogueTable& table = module.ScadData;
        return table.recordCount() > 0 ? table.value(table.rowAt(0), field) : FieldValue();
    }
};

// Started under other settings, the program reads the file in the forms of
// its last save, says so once, and writes it back in the present forms.
TEST_F(DataFileFormsTest, FileIsReadInTheFormsOfItsLastSave)
{
    writeFile(dataFile(), italianBook);
    startUnder(RegionalSettings::italian())->DataModuleDestroy();
    ASSERT_EQ(readFile(dataFile()), italianBook);
    EXPECT_TRUE(readFile(formsFile()).startsWith("date=dd/MM/yyyy\ndecimal=,\n"));

    const auto underAmerican = startUnder(american());
    EXPECT_EQ(value(*underAmerican, Field::AnnoPubblicazione), FieldValue(QDate(2012, 9, 7)));
    EXPECT_EQ(value(*underAmerican, Field::Prezzo), FieldValue(10.3));
    EXPECT_EQ(underAmerican->formsNote(),
        u"Il catalogo e' scritto con date come 31/12/2005 e importi come 1234,50, non nelle "
        "forme delle impostazioni attuali: e' stato letto cosi' e sara' salvato con date come "
        "12/31/2005 e importi come 1234.50."_s);
    EXPECT_TRUE(reports.isEmpty());
    underAmerican->DataModuleDestroy();
    EXPECT_TRUE(readFile(dataFile()).contains("\t9/7/2012\t\t100\t\t\t10.30\t0.00\t"));
    EXPECT_TRUE(readFile(formsFile()).startsWith("date=M/d/yyyy\ndecimal=.\n"));

    // The same settings again: nothing to tell.
    const auto again = startUnder(american());
    EXPECT_EQ(value(*again, Field::AnnoPubblicazione), FieldValue(QDate(2012, 9, 7)));
    EXPECT_TRUE(again->formsNote().isEmpty());
    again->DataModuleDestroy();
    // And back under Italian settings.
    const auto italianAgain = startUnder(RegionalSettings::italian());
    EXPECT_EQ(value(*italianAgain, Field::AnnoPubblicazione), FieldValue(QDate(2012, 9, 7)));
    EXPECT_EQ(value(*italianAgain, Field::Prezzo), FieldValue(10.3));
    EXPECT_FALSE(italianAgain->formsNote().isEmpty());
    EXPECT_TRUE(reports.isEmpty());
}

// A file of unknown forms (written before forms were remembered, or by
// another program) that the present settings cannot read is read in the
// Italian forms when they can.
TEST_F(DataFileFormsTest, FileOfUnknownFormsIsReadInItalianWhenThePresentOnesCannot)
{
    writeFile(dataFile(), italianBook);
    const auto module = startUnder(american());
    EXPECT_EQ(value(*module, Field::AnnoPubblicazione), FieldValue(QDate(2012, 9, 7)));
    EXPECT_EQ(value(*module, Field::Prezzo), FieldValue(10.3));
    EXPECT_FALSE(module->formsNote().isEmpty());
    EXPECT_TRUE(reports.isEmpty());
    module->DataModuleDestroy();
    EXPECT_TRUE(readFile(dataFile()).contains("\t9/7/2012\t"));
    EXPECT_TRUE(module->backupPath().isEmpty());
}

// Forms remembered for a file that has been written since by anything else
// are not used: the file is read in the present forms first.
TEST_F(DataFileFormsTest, FormsOfAFileWrittenSinceAreForgotten)
{
    writeFile(dataFile(), italianBook);
    startUnder(RegionalSettings::italian())->DataModuleDestroy();
    ASSERT_TRUE(QFile::exists(formsFile()));
    // Written under American settings by another copy of the program; the
    // date reads as another date in the forms remembered.
    writeFile(dataFile(), header + "A1\tUNO\t\t\t\t09/07/2012\t\t100\t\t\t\t\t\t120907100000\r\n");
    const auto module = startUnder(american());
    EXPECT_EQ(value(*module, Field::AnnoPubblicazione), FieldValue(QDate(2012, 9, 7)));
    EXPECT_TRUE(module->formsNote().isEmpty());
}

// A file of unknown forms that no form tried reads is never replaced; the
// user is told which forms were tried, and the session's work goes to an
// emergency copy.
TEST_F(DataFileFormsTest, FileThatNoFormReadsIsNeverReplaced)
{
    const struct
    {
        const char* name;
        RegionalSettings settings;
        QByteArray file;
        const char* error;
        QStringList tried;
    } cases[] = {
        {"German file under American settings", american(),
            header + "A1\tUNO\t\t\t\t31.12.2005\t\t100\t\t\t10,30\t0,00\t\t051231100000\r\n",
            "'31.12.2005' is not a valid date.",
            {u"date come 12/31/2005 e importi come 1234.50 (quelle delle impostazioni attuali)"_s,
                u"date come 31/12/2005 e importi come 1234,50 (quelle italiane)"_s}},
        {"date that does not exist under Italian settings", RegionalSettings::italian(),
            header + "A1\tUNO\r\nA2\tDUE\t\t\t\t31/02/2001\r\n",
            "'31/02/2001' is not a valid date.",
            {u"date come 31/12/2005 e importi come 1234,50 (quelle delle impostazioni attuali)"_s}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir programDir;
        reports.clear();
        TDM1::Options o = options();
        o.executablePath = programDir.filePath(u"Tomario"_s);
        o.settings = c.settings;
        TDM1 module(o);
        const QString file = programDir.filePath(u"Librdata.dat"_s);
        writeFile(file, c.file);

        module.DataModuleCreate();
        ASSERT_EQ(reports.size(), 1);
        EXPECT_EQ(reports[0],
            QString::fromUtf8(c.error)
                + u"\n\nIl file dei dati non si legge con nessuna delle forme di date e importi "
                  "provate: %1. Alla chiusura non sara' sostituito: il catalogo sara' salvato in "
                  "una copia di emergenza."_s.arg(c.tried.join(u"; "_s)));
        EXPECT_THROW(module.saveNow(), Error);
        module.ScadData.append();
        module.ScadData.setText(Field::Titolo, u"NUOVO"_s);
        module.ScadData.post();
        module.DataModuleDestroy();
        EXPECT_EQ(readFile(file), c.file);
        EXPECT_EQ(QDir(programDir.path()).entryList({u"Librdata-*"_s}), QStringList());
        ASSERT_EQ(reports.size(), 2);
        EXPECT_TRUE(
            reports[1].startsWith(u"Il catalogo e' stato salvato in una copia di emergenza"_s));
    }
}

// A file that is not replaced, after a session that changed nothing: no
// emergency copy, which the next start would offer for nothing.
TEST_F(DataFileFormsTest, UntouchedSessionOnAFileNotReplacedLeavesNoCopy)
{
    const QByteArray german
        = header + "A1\tUNO\t\t\t\t31.12.2005\t\t100\t\t\t10,30\t0,00\t\t051231100000\r\n";
    writeFile(dataFile(), german);
    const auto module = startUnder(american());
    ASSERT_EQ(reports.size(), 1);
    module->DataModuleDestroy();
    EXPECT_EQ(reports.size(), 1);
    EXPECT_EQ(readFile(dataFile()), german);
    EXPECT_FALSE(QDir(dir.filePath(u"emergency"_s)).exists());
}
