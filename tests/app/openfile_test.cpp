/*
 * Tests that a path given to TomarioProgram::openFile is handled according to its name: a .flt
 * file opens the grid's filter builder, a .TRP or .trp file opens the report preview, and any
 * other name raises an Error that names the file. Before each test, init builds a new program over
 * a temporary folder whose catalogo subfolder holds a data file with two records. cleanup tears
 * the program and folder down again. Dialogs are answered from hooks or zero-delay timers, and the
 * checks made after openFile rely on those callbacks having already run inside that call.
 */
#include "app/mainwindow.h"
#include "app/program.h"
#include "components/filter/filterbuilderdialog.h"
#include "components/grid/bandedgrid.h"
#include "components/grid/bandedtableview.h"
#include "components/grid/gridfilter.h"
#include "components/report/pagestore.h"
#include "components/report/pagestorefile.h"
#include "data/error.h"
#include "listings/report/catalogreport.h"
#include "messageboxes.h"
#include "testenvironment.h"

#include <QLabel>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::Literals::StringLiterals;

using TestEnvironment::writeFile;

// A filter file or a report's pages file given to the program, as a
// double-click on one in the file manager gives it, opens in the window that
// made it; and the main window tells which catalogue folder it works on.
class OpenFileTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { TestEnvironment::pin(); }

    void init()
    {
        // Each test gets a new temporary folder, so files one test writes, such as rotto.trp or
        // rotto.flt, never reach the next test.
        m_dir = std::make_unique<QTemporaryDir>();
        m_catalogue = m_dir->filePath(u"catalogo"_s);
        QDir().mkpath(m_catalogue);
        // A header line and two records, ALFA and BETA; statusLineShowsTheCatalogueFolder expects
        // 2 records, and the "AL%" filter test expects 1 row.
        writeFile(m_catalogue + u"/Librdata.dat"_s, "titolo\r\nALFA\r\nBETA\r\n");
        // The executable path points into a program subfolder, while catalogueDir sends the data
        // to the separate catalogo folder; each report message is collected in m_reports.
        TomarioProgram::Options options {m_dir->filePath(u"program/Tomario"_s),
            RegionalSettings::italian(), [this](const QString& m) { m_reports << m; }};
        options.catalogueDir = m_catalogue;
        m_program = std::make_unique<TomarioProgram>(std::move(options));
        QVERIFY(m_program->start());
    }

    void cleanup()
    {
        // The program goes before the folder, so anything it writes on the way out still finds the
        // folder there.
        m_program.reset();
        m_dir.reset();
        m_reports.clear();
    }

    void statusLineShowsTheCatalogueFolder()
    {
        QCOMPARE(m_program->DM1()->ScadData.recordCount(), 2);
        const auto* label
            = m_program->FFMAIN()->statusBar()->findChild<QLabel*>(u"CatalogFolder"_s);
        QVERIFY(label);
        // The native path is followed by a trailing separator, as in "Catalogo:
        // /tmp/abc/catalogo/".
        QCOMPARE(label->text(), u"Catalogo: %1/"_s.arg(QDir::toNativeSeparators(m_catalogue)));
    }

    void filterFileOpensInTheFilterBuilder()
    {
        const QString file = m_dir->filePath(u"alfa.flt"_s);
        writeFile(file, "TOMARIO filter 1\ngroup and\n  condition titolo like \"AL%\"\nend\n");
        GridFilter& filter = m_program->FFMAIN()->cxGrid1->filter();
        QString shownFile;
        // accept is queued with a zero timer so that it runs once the dialog's own loop is going,
        // rather than before the dialog is shown.
        filter.setDialogHook([&](QDialog& dialog) {
            auto& builder = static_cast<FilterBuilderDialog&>(dialog);
            shownFile = builder.fileName();
            QTimer::singleShot(0, &builder, &QDialog::accept);
        });
        m_program->openFile(file);
        // Only the bare file name is expected, not the full path.
        QCOMPARE(shownFile, u"alfa.flt"_s);
        // Accepted, the filter of the file filters the grid.
        BandedTableView* view = m_program->FFMAIN()->cxGrid1DBTableView1;
        QVERIFY(view->hasFilter());
        // Only ALFA matches "AL%", so one of the two rows remains.
        QCOMPARE(view->rowCount(), 1);
    }

    void pagesFileOpensInThePreview()
    {
        const QString file = m_dir->filePath(u"pagine.TRP"_s);
        PageStore pages;
        PageStoreFile::save(pages, file);
        Report& report = m_program->FFQRSTSCAD()->report();
        bool loaded = false;
        // This is queued before openFile, so it runs inside the preview's loop; closing the
        // preview there is what lets openFile return.
        QTimer::singleShot(0, [&] {
            ReportPreview* preview = report.previewWindow();
            loaded = preview && preview->isVisible() && preview->showsLoadedPages();
            if (preview)
                preview->close();
        });
        m_program->openFile(file);
        QVERIFY(loaded);
        // Once closed, the preview is no longer held by the report.
        QVERIFY(!report.previewWindow());
    }

    // A pages file that cannot be read is told, and the preview closes again.
    void damagedPagesFileIsTold()
    {
        const QString file = m_dir->filePath(u"rotto.trp"_s);
        writeFile(file, "TOMRPAGE but nothing more");
        // closeNext is armed before openFile, so the box is answered as soon as it appears and its
        // text is kept for the checks.
        const auto seen = MessageBoxes::closeNext();
        m_program->openFile(file);
        QVERIFY(seen->shown);
        QVERIFY2(!seen->text.isEmpty(), qPrintable(seen->text));
        QVERIFY(!m_program->FFQRSTSCAD()->report().previewWindow());
    }

    void otherFilesAreRefused_data()
    {
        QTest::addColumn<QString>("name");
        QTest::newRow("data file") << u"Librdata.dat"_s;
        // Both names are refused even though the content written below begins like the filter file
        // above, so the decision rests on the name alone.
        QTest::newRow("no extension") << u"filtro"_s;
    }

    void otherFilesAreRefused()
    {
        QFETCH(QString, name);
        const QString file = m_dir->filePath(name);
        writeFile(file, "TOMARIO filter 1\n");
        try {
            m_program->openFile(file);
            QFAIL("no error");
        } catch (const Error& error) {
            QVERIFY2(error.message().contains(QDir::toNativeSeparators(file)),
                qPrintable(error.message()));
        }
    }

    // A filter file that cannot be read is an error, and no builder opens.
    void damagedFilterFileIsAnError()
    {
        const QString file = m_dir->filePath(u"rotto.flt"_s);
        writeFile(file, "not a filter\n");
        bool opened = false;
        // If the builder ever appears, it is rejected at once, so the test fails on opened instead
        // of hanging.
        m_program->FFMAIN()->cxGrid1->filter().setDialogHook([&](QDialog& dialog) {
            opened = true;
            QTimer::singleShot(0, &dialog, &QDialog::reject);
        });
        QVERIFY_THROWS_EXCEPTION(Error, m_program->openFile(file));
        QVERIFY(!opened);
    }

private:
    std::unique_ptr<QTemporaryDir> m_dir;
    QString m_catalogue;
    QStringList m_reports;
    std::unique_ptr<TomarioProgram> m_program;
};

QTEST_MAIN(OpenFileTest)
#include "openfile_test.moc"
