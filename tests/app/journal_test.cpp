// Undo, redo and saving from the main window, and the journal that makes a
// session survive a crash, through the program's own windows.
#include "app/application.h"
#include "app/dbcontrols.h"
#include "app/entrydialog.h"
#include "app/mainwindow.h"
#include "app/program.h"
#include "components/grid/bandedgrid.h"
#include "components/grid/bandedtableview.h"
#include "data/datamodule.h"
#include "messageboxes.h"
#include "testenvironment.h"

#include <QAction>
#include <QFile>
#include <QPushButton>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTest>

#include <functional>
#include <memory>

using namespace Qt::Literals::StringLiterals;

using MessageBoxes::whenReady;
using TestEnvironment::readFile;
using TestEnvironment::writeFile;

namespace {

// Every book has its key: a book loaded without one takes the second of the
// load, which differs between the first start and the one that recovers.
const QByteArray catalogue = "barcode\ttitolo\tautore\tlingua\tprezzo\tNumScad\r\n"
                             "A1\tIL NOME DELLA ROSA\tECO\tITALIANO\t18,00\t050412183001\r\n"
                             "A2\tSIDDHARTHA\tHESSE\tTEDESCO\t9,50\t050412183002\r\n"
                             "A3\tLA COSCIENZA DI ZENO\tSVEVO\tITALIANO\t12,00\t050412183003\r\n"
                             "A4\tDER STEPPENWOLF\tHESSE\tTEDESCO\t14,00\t050412183004\r\n"
                             "A5\tSENILITA'\tSVEVO\tITALIANO\t3,00\t050412183005\r\n"
                             "A6\tIL PENDOLO DI FOUCAULT\tECO\tITALIANO\t21,00\t050412183006\r\n"
                             "A7\tNARCISO E BOCCADORO\tHESSE\tITALIANO\t11,00\t050412183007\r\n"
                             "A8\tBAUDOLINO\tECO\tITALIANO\t16,00\t050412183008\r\n";

// Types into a control, replacing what it shows.
void type(QWidget* control, const QString& text)
{
    control->setFocus();
    if (auto* edit = qobject_cast<QLineEdit*>(control))
        edit->selectAll();
    QTest::keyClicks(control, text);
}

} // namespace

class JournalWindowTest : public QObject
{
    Q_OBJECT

private:
    QStringList told;

    std::unique_ptr<TomarioProgram> startIn(const QString& folder)
    {
        auto program
            = std::make_unique<TomarioProgram>(TomarioProgram::Options {folder + u"/Tomario"_s,
                RegionalSettings::italian(), [this](const QString& m) { told << m; }});
        if (!program->start())
            return nullptr;
        TFFMAIN* window = program->FFMAIN();
        window->show();
        window->activateWindow();
        if (!QTest::qWaitForWindowActive(window))
            return nullptr;
        return program;
    }

    // The main window's grid sorted by author, from Z to A, grouped by
    // language and showing only the books of 5 euro or more.
    static void arrangeTheGrid(TomarioProgram& program)
    {
        BandedTableView& view = *program.FFMAIN()->cxGrid1DBTableView1;
        view.sortBy(view.layout().columnOf(Field::Autore), SortOrder::Descending);
        view.groupBy(view.layout().columnOf(Field::Lingua));
        FilterExpression fiveOrMore;
        fiveOrMore.root.items.push_back(
            FilterCondition {Field::Prezzo, FilterOperator::GreaterOrEqual, {5.0}});
        view.setFilter(fiveOrMore);
        view.expandAll();
    }

    static int shownRowOf(const BandedTableView& view, const QString& title)
    {
        for (int index = 0; index < view.rowCount(); ++index) {
            const BandedTableView::Row row = view.row(index);
            if (row.kind == BandedTableView::Row::Kind::Data
                && view.table().displayText(row.row, Field::Titolo) == title)
                return index;
        }
        return -1;
    }

    static void deleteWithTheKey(TomarioProgram& program, const QString& title)
    {
        TFFMAIN* window = program.FFMAIN();
        BandedTableView& view = *window->cxGrid1DBTableView1;
        const int index = shownRowOf(view, title);
        QVERIFY2(index >= 0, qPrintable(title));
        view.setFocusedRow(index);
        window->cxGrid1->setFocus();
        QTest::keyClick(window->cxGrid1, Qt::Key_Delete);
    }

    // Runs a main window command that opens the entry dialog, and the user's
    // steps in it.
    static void inDialog(
        TomarioProgram& program, QPushButton* command, const std::function<void(TFMFSCAD*)>& steps)
    {
        TFMFSCAD* dialog = program.FMFSCAD();
        bool ran = false;
        whenReady(
            [dialog] {
                return QApplication::activeModalWidget() == dialog && dialog->isActiveWindow();
            },
            [&] {
                steps(dialog);
                ran = true;
                if (dialog->isVisible())
                    dialog->BBEsci->click();
            });
        command->click();
        QVERIFY(ran);
    }

    // Keys pressed in the main window, active again after a dialog.
    static void press(TomarioProgram& program, QKeyCombination keys)
    {
        TFFMAIN* window = program.FFMAIN();
        window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(window));
        QTest::keyClick(window, keys.key(), keys.keyboardModifiers());
    }

    static QString statusLine(TomarioProgram& program)
    {
        return program.FFMAIN()->statusBar()->currentMessage();
    }

private slots:
    void initTestCase() { TestEnvironment::pin(); }
    void init() { told.clear(); }

    // Three deletions, a change and a new book, in a sorted, grouped and
    // filtered grid; then each taken back in turn and some made again; then a
    // crash, and the replay ends in the same state with the same changes
    // left to take back.
    void undoRedoAndReplayInAnArrangedGrid()
    {
        QTemporaryDir dir;
        writeFile(dir.filePath(u"Librdata.dat"_s), catalogue);
        std::unique_ptr<TomarioProgram> program = startIn(dir.path());
        QVERIFY(program);
        CatalogueTable& table = program->DM1()->ScadData;
        arrangeTheGrid(*program);

        std::vector<QByteArray> states {table.saveToBytes()};
        for (const QString& title : {u"SIDDHARTHA"_s, u"BAUDOLINO"_s, u"LA COSCIENZA DI ZENO"_s}) {
            deleteWithTheKey(*program, title);
            QCOMPARE(
                statusLine(*program), u"Cancellato \"%1\". Ctrl+Z lo ripristina."_s.arg(title));
            states.push_back(table.saveToBytes());
        }
        QCOMPARE(table.recordCount(), 5);

        BandedTableView& view = *program->FFMAIN()->cxGrid1DBTableView1;
        view.setFocusedRow(shownRowOf(view, u"DER STEPPENWOLF"_s));
        inDialog(*program, program->FFMAIN()->BBModifica, [](TFMFSCAD* dialog) {
            type(dialog->ETitolo, u"IL LUPO DELLA STEPPA"_s);
            type(dialog->ELingua, u"ITALIANO"_s);
            dialog->BBInserisci->click();
        });
        states.push_back(table.saveToBytes());
        QVERIFY(states.back().contains("\tIL LUPO DELLA STEPPA\t"));

        inDialog(*program, program->FFMAIN()->BBInserisci, [](TFMFSCAD* dialog) {
            type(dialog->ETitolo, u"GOMORRA"_s);
            type(dialog->EAutore, u"SAVIANO"_s);
            type(dialog->EPrezzo, u"13,00"_s);
            dialog->BBInserisci->click();
        });
        states.push_back(table.saveToBytes());
        QCOMPARE(table.recordCount(), 6);

        // Back to the start, one change at a time.
        for (int undone = 1; undone <= 5; ++undone) {
            press(*program, Qt::CTRL | Qt::Key_Z);
            QCOMPARE(table.saveToBytes(), states[std::size_t(5 - undone)]);
        }
        QCOMPARE(statusLine(*program),
            u"Annullato: cancellazione di \"SIDDHARTHA\". Ctrl+Y per ripetere."_s);
        // The book deleted first is back, current, and focused in the grid.
        QCOMPARE(table.displayText(Field::Titolo), u"SIDDHARTHA"_s);
        QCOMPARE(view.row(view.focusedRow()).row, table.currentRow());
        press(*program, Qt::CTRL | Qt::Key_Z);
        QCOMPARE(statusLine(*program), u"Nessuna modifica da annullare."_s);
        QCOMPARE(table.saveToBytes(), states[0]);

        press(*program, Qt::CTRL | Qt::Key_Y);
        press(*program, Qt::CTRL | Qt::SHIFT | Qt::Key_Z);
        QCOMPARE(table.saveToBytes(), states[2]);
        QCOMPARE(statusLine(*program), u"Ripetuto: cancellazione di \"BAUDOLINO\"."_s);

        // The crash: what is on disk now is all the next start has.
        QTemporaryDir crashed;
        for (const QString& name : {u"Librdata.dat"_s, u"Librdata.journal"_s})
            QVERIFY(QFile::copy(dir.filePath(name), crashed.filePath(name)));
        const QByteArray beforeCrash = table.saveToBytes();
        const int shownBeforeCrash = view.dataRowCount();
        press(*program, Qt::CTRL | Qt::Key_Z);
        const QByteArray afterOneMoreUndo = table.saveToBytes();
        program.reset();
        QVERIFY(!QFile::exists(dir.filePath(u"Librdata.journal"_s)));
        QCOMPARE(readFile(dir.filePath(u"Librdata.dat"_s)), afterOneMoreUndo);

        told.clear();
        std::unique_ptr<TomarioProgram> recovered = startIn(crashed.path());
        QVERIFY(recovered);
        QCOMPARE(told.size(), 1);
        QVERIFY2(told[0].startsWith(u"Recuperate 12 modifiche della sessione interrotta del "_s),
            qPrintable(told[0]));
        QCOMPARE(recovered->DM1()->ScadData.saveToBytes(), beforeCrash);
        arrangeTheGrid(*recovered);
        QCOMPARE(recovered->FFMAIN()->cxGrid1DBTableView1->dataRowCount(), shownBeforeCrash);
        press(*recovered, Qt::CTRL | Qt::Key_Z);
        QCOMPARE(recovered->DM1()->ScadData.saveToBytes(), afterOneMoreUndo);
    }

    // Ctrl+S writes the data file at once and the journal starts afresh; the
    // changes made since the start can still be taken back.
    void controlSSavesNow()
    {
        QTemporaryDir dir;
        writeFile(dir.filePath(u"Librdata.dat"_s), catalogue);
        std::unique_ptr<TomarioProgram> program = startIn(dir.path());
        QVERIFY(program);
        CatalogueTable& table = program->DM1()->ScadData;
        deleteWithTheKey(*program, u"SENILITA'"_s);
        QVERIFY(QFile::exists(dir.filePath(u"Librdata.journal"_s)));

        press(*program, Qt::CTRL | Qt::Key_S);
        QCOMPARE(statusLine(*program), u"Catalogo salvato."_s);
        QCOMPARE(readFile(dir.filePath(u"Librdata.dat"_s)), table.saveToBytes());
        QVERIFY(!QFile::exists(dir.filePath(u"Librdata.journal"_s)));
        press(*program, Qt::CTRL | Qt::Key_Z);
        QCOMPARE(table.recordCount(), 8);
        QVERIFY(QFile::exists(dir.filePath(u"Librdata.journal"_s)));
        QVERIFY(told.isEmpty());
    }
};

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    Application app(argc, argv);
    JournalWindowTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "journal_test.moc"
