// "Stampa HTML (selezione)" of the main window and ShellOpen, with the
// desktop's file handler replaced by the test's, which records what it is
// handed.
#include "app/application.h"
#include "app/mainwindow.h"
#include "app/shellopen.h"
#include "components/grid/bandedtableview.h"
#include "components/grid/gridsearchbox.h"
#include "data/datamodule.h"
#include "testenvironment.h"

#include <QAction>
#include <QDesktopServices>
#include <QDir>
#include <QMessageBox>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <functional>

using namespace Qt::Literals::StringLiterals;

using TestEnvironment::onNextModal;

namespace {

// A filter that no book passes.
FilterExpression noBook()
{
    FilterExpression filter;
    // The root joins two conditions on Titolo that no title meets together.
    filter.root.items = {FilterCondition {Field::Titolo, FilterOperator::Blank, {}},
        FilterCondition {Field::Titolo, FilterOperator::NotBlank, {}}};
    return filter;
}

} // namespace

// init gives each test a new temporary folder, data module and main window. File URLs go to
// openUrl while the tests run, so opened holds what the desktop would have been asked to show.
class HtmlCommandTest : public QObject
{
    Q_OBJECT

public slots:
    // The desktop's handler of file URLs while the tests run.
    void openUrl(const QUrl& url) { opened << url; }

private:
    // Cleared in init, so each test sees only its own URLs.
    QList<QUrl> opened;
    std::unique_ptr<QTemporaryDir> dir;
    std::unique_ptr<TDM1> dm;
    std::unique_ptr<TFFMAIN> window;

    // The path of the page the command writes, inside the test's temporary folder.
    QString listingPath() const { return dm->ProgramDir + HtmlListFileName; }

    // Appends and posts one record per title, setting only Titolo.
    void addBooks(std::initializer_list<const char*> titles)
    {
        for (const char* title : titles) {
            dm->ScadData.append();
            dm->ScadData.setText(Field::Titolo, QString::fromLatin1(title));
            dm->ScadData.post();
        }
    }

private slots:
    void initTestCase()
    {
        TestEnvironment::pin();
        // The handler is found by name, so openUrl must stay a slot with this signature.
        QDesktopServices::setUrlHandler(u"file"_s, this, "openUrl");
    }

    // Gives file URLs back to the desktop once all tests are done.
    void cleanupTestCase() { QDesktopServices::unsetUrlHandler(u"file"_s); }

    void init()
    {
        opened.clear();
        dir = std::make_unique<QTemporaryDir>();
        TDM1::Options options;
        // Placing the executable in the temporary folder puts ProgramDir, and so the page, there
        // too.
        options.executablePath = dir->filePath(u"Tomario"_s);
        options.settings = RegionalSettings::italian();
        dm = std::make_unique<TDM1>(options);
        dm->DataModuleCreate();
        window = std::make_unique<TFFMAIN>(*dm);
    }

    void cleanup()
    {
        // Torn down in reverse order of creation: the window refers to the data module, and the
        // folder goes last.
        window.reset();
        dm.reset();
        dir.reset();
    }

    void shellOpenHandsOverTheWholeFileUrl_data()
    {
        QTest::addColumn<QString>("fileName");
        QTest::addColumn<QString>("folder");
        QTest::addColumn<QString>("handedOver");

        const QString root = QDir::tempPath();
        // A program folder whose path is far longer than 128 characters.
        const QString deep = root + u"/tomario-" + QString(150, u'c') + u"/programma con spazi #1";
        // Makes sure the folder exceeds 168 characters, and it also has spaces and '#'.
        QVERIFY(deep.size() > 128 + 40);
        QTest::newRow("bare name in a long folder")
            << u"LibrLst.html"_s << deep + u'/' << deep + u"/LibrLst.html";
        QTest::newRow("folder without a final separator")
            << u"LibrLst.html"_s << deep << deep + u"/LibrLst.html";
        QTest::newRow("absolute name")
            << root + u"/altro/pagina.html" << deep << root + u"/altro/pagina.html";
        // A relative name with ".." is resolved against the folder and cleaned.
        QTest::newRow("relative name")
            << u"sotto/../LibrLst.html"_s << deep << deep + u"/LibrLst.html";
    }

    void shellOpenHandsOverTheWholeFileUrl()
    {
        QFETCH(QString, fileName);
        QFETCH(QString, folder);
        QFETCH(QString, handedOver);
        // The file need not exist: the desktop is told all the same, and the
        // program shows nothing of its own.
        ShellOpen(fileName, QString(), folder, 5);
        QCOMPARE(opened.size(), 1);
        QCOMPARE(opened[0], QUrl::fromLocalFile(handedOver));
        // The local path read back from the URL must equal the expected one, so spaces and '#'
        // survive the conversion.
        QCOMPARE(opened[0].toLocalFile(), handedOver);
        QVERIFY(!QApplication::activeModalWidget());
    }

    // A program is started, not handed to the desktop: in the folder, with
    // the parameters as its arguments. A document takes no parameters.
    void shellOpenStartsAProgramWithItsParameters()
    {
        // The folder name has spaces. The script writes its working folder and each argument in
        // brackets, then renames the file, so the record appears only once it is whole.
        QTemporaryDir folder(QDir::tempPath() + u"/cartella con spazi-XXXXXX"_s);
        const QString script = folder.filePath(u"programma.sh"_s);
        const QString record = folder.filePath(u"avviato.txt"_s);
        TestEnvironment::writeFile(script,
            "#!/bin/sh\n{ pwd; for a in \"$@\"; do echo \"[$a]\"; done; } > avviato.tmp\n"
            "mv avviato.tmp avviato.txt\n");
        QVERIFY(QFile::setPermissions(
            script, QFile::permissions(script) | QFileDevice::ExeOwner | QFileDevice::ExeUser));

        // Runs of spaces separate parameters and double quotes group them, giving three arguments.
        ShellOpen(u"programma.sh"_s, u"uno \"due tre\"  quattro"_s, folder.path(), 5);
        // QTRY_VERIFY waits, because the program runs on its own.
        QTRY_VERIFY(QFile::exists(record));
        QCOMPARE(TestEnvironment::readFile(record),
            QFile::encodeName(folder.path()) + "\n[uno]\n[due tre]\n[quattro]\n");
        QVERIFY(opened.isEmpty());

        const QString page = folder.filePath(u"pagina.html"_s);
        TestEnvironment::writeFile(page, "<HTML></HTML>");
        // The parameters are ignored and the document goes to the desktop as one URL.
        ShellOpen(u"pagina.html"_s, u"uno"_s, folder.path(), 5);
        QCOMPARE(opened, QList<QUrl>({QUrl::fromLocalFile(page)}));
    }

    void listingWrittenThenOpened()
    {
        addBooks({"Alfa", "Beta"});
        // Triggering the action checks that the menu item is connected to the command.
        window->StampaHTMLselezione1->trigger();
        const QByteArray page = TestEnvironment::readFile(listingPath());
        const QByteArray head
            = "<HTML>\r\n<HEAD>\r\n<TITLE>" + QFile::encodeName(listingPath()) + "</TITLE>";
        QVERIFY(page.startsWith(head));
        QVERIFY(page.contains(">Alfa</TD>"));
        QVERIFY(page.contains(">Beta</TD>"));
        QCOMPARE(opened, QList<QUrl>({QUrl::fromLocalFile(listingPath())}));
    }

    void everyBookFilteredOutStillGivesAPage()
    {
        addBooks({"Alfa"});
        window->cxGrid1DBTableView1->setFilter(noBook());
        window->StampaHTMLselezione1Click();
        const QByteArray page = TestEnvironment::readFile(listingPath());
        // With no book found the page still has its four fixed rows and five style entries.
        QCOMPARE(page.count("<TR>"), 1 + 3);
        QCOMPARE(page.count(".Style"), 5);
        QCOMPARE(opened.size(), 1);
    }

    // The page holds the books the search found, in the grid's order.
    void searchedGridWritesTheBooksFound()
    {
        addBooks({"Alfa", "Beta", "Gamma", "Gemma"});
        BandedTableView& view = *window->cxGrid1DBTableView1;
        // Sorting by title in descending order puts Gemma before Gamma.
        view.sortBy(view.layout().columnOf(Field::Titolo), SortOrder::Descending);
        // The search matches "mma" in both titles regardless of case.
        window->ECerca->setText(u"MMA"_s);
        window->StampaHTMLselezione1Click();
        const QByteArray page = TestEnvironment::readFile(listingPath());
        // Each book found adds two rows to the four fixed ones.
        QCOMPARE(page.count("<TR>"), 1 + 3 + 2 * 2);
        const qsizetype gemma = page.indexOf(">Gemma</TD>");
        const qsizetype gamma = page.indexOf(">Gamma</TD>");
        QVERIFY(gemma > 0 && gamma > gemma);
        QVERIFY(!page.contains(">Alfa</TD>"));
        QVERIFY(!page.contains(">Beta</TD>"));
    }

    void emptyCatalogueWritesAndOpensNothing()
    {
        window->StampaHTMLselezione1Click();
        QVERIFY(!QFile::exists(listingPath()));
        QVERIFY(opened.isEmpty());
        // With no book the command writes nothing, opens nothing and shows no message.
        QVERIFY(!QApplication::activeModalWidget());
    }

    void fileThatCannotBeCreatedShowsTheErrorAndOpensNothing()
    {
        addBooks({"Alfa"});
        // A folder in the way of the page.
        QVERIFY(QDir().mkpath(listingPath() + u"/dentro"));
        QString text;
        QMessageBox::Icon icon = QMessageBox::NoIcon;
        // Handles the next modal window: it records the box's text and icon and accepts it, so the
        // command can return.
        onNextModal([&](QWidget* modal) {
            auto* box = qobject_cast<QMessageBox*>(modal);
            QVERIFY(box);
            text = box->text();
            icon = box->icon();
            box->accept();
        });
        window->StampaHTMLselezione1Click();
        QVERIFY2(
            text.startsWith(u"Cannot create file \"" + listingPath() + u"\". "), qPrintable(text));
        QVERIFY(text.endsWith(u'.'));
        QCOMPARE(icon, QMessageBox::Critical);
        QVERIFY(opened.isEmpty());
        // The folder in the way is left as it was.
        QVERIFY(QFileInfo(listingPath()).isDir());
    }
};

int main(int argc, char** argv)
{
    // Runs offscreen unless a platform is already set.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // The application is created before the test object and lives until qExec returns.
    Application app(argc, argv);
    HtmlCommandTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "htmlcommand_test.moc"
