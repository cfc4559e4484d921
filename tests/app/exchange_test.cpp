// Books out to a CSV file and in from one, through the main window's menu:
// the export read back by Python's csv module and by LibreOffice, the import
// through its dialog as one change that one Ctrl+Z takes back and that a
// crash does not lose.
#include "app/gridexport.h"
#include "app/importdialog.h"
#include "app/mainwindow.h"
#include "app/program.h"
#include "components/grid/bandedtableview.h"
#include "components/platform/splitbutton.h"
#include "data/datamodule.h"
#include "messageboxes.h"
#include "testenvironment.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QFileDialog>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QStandardPaths>
#include <QStatusBar>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>

#include <functional>
#include <memory>

using namespace Qt::Literals::StringLiterals;

using MessageBoxes::whenReady;
using TestEnvironment::readFile;
using TestEnvironment::writeFile;

namespace {

// The six books written as Librdata.dat before every start, one per CRLF line with tab-separated
// fields. The first book's note holds a semicolon and the sixth title holds double quotes, so the
// export has to quote them. SENILITA' costs 3,00, the only price under the 5 euro filter in
// arrangeTheGrid, which is why five books reach the export.
const QByteArray catalogue = TestEnvironment::dataFileHeader()
    + "9788845278655\tIL NOME DELLA ROSA\tECO\tBOMPIANI\tROMANZO\t15/03/1980\t\t503\tITALIANO\t"
      "CARTACEO\t18,00\t9,50\tuno; due\t050412183001\r\n"
      "A2\tSIDDHARTHA\tHESSE\tADELPHI\tROMANZO\t01/01/1922\t\t198\tTEDESCO\tCARTACEO\t9,50\t0,00\t"
      "\t050412183002\r\n"
      "0306406152\tLA COSCIENZA DI ZENO\tSVEVO\tCAPPELLI\tROMANZO\t01/01/1923\tI GRANDI\t420\t"
      "ITALIANO\tE-BOOK\t12,00\t0,00\t\t050412183003\r\n"
      "A4\tDER STEPPENWOLF\tHESSE\tFISCHER\tROMANZO\t01/01/1927\t\t250\tTEDESCO\tCARTACEO\t14,00\t"
      "7,25\t\t050412183004\r\n"
      "A5\tSENILITA'\tSVEVO\tVECCHI\tROMANZO\t01/01/1898\t\t300\tITALIANO\tCARTACEO\t3,00\t0,00\t"
      "\t050412183005\r\n"
      "A6\t\"L'ISOLA\" DI ARTURO\tMORANTE\tEINAUDI\tROMANZO\t01/01/1957\t\t380\tITALIANO\t"
      "CARTACEO\t11,00\t0,00\t\t050412183006\r\n";

// A spreadsheet's own CSV: two books, a date that does not exist and a page
// count that is no number.
const QByteArray spreadsheet = "Codice;Titolo;Autore;Data pubblicazione;N.Pagine;Prezzo\r\n"
                               "88-04-07245-8;GOMORRA;SAVIANO;20/04/2006;331;12,50\r\n"
                               "B2;ACCABADORA;MURGIA;31/02/2009;166;9,90\r\n"
                               "B3;IL GATTOPARDO;TOMASI;01/01/1958;tre;8,00\r\n"
                               "B4;LA STORIA;MORANTE;01/01/1974;;\r\n";

// Runs an action on the next modal window of that name once it is active;
// another modal window met instead is closed, so that a failing test does
// not hang.
void inModal(const QString& name, std::function<void(QWidget*)> action)
{
    // The first callback is the readiness test and the second the work. The work checks the name
    // again because the active modal widget may have changed by the time it runs.
    whenReady(
        [name] {
            // Visibility is required as well as the name, so the action does not run on a dialog
            // that is still opening.
            QWidget* modal = QApplication::activeModalWidget();
            return modal && modal->objectName() == name && modal->isVisible();
        },
        [name, action = std::move(action)] {
            // If the modal widget is null or is not a QDialog, qobject_cast gives null and the
            // window is left as it is.
            QWidget* modal = QApplication::activeModalWidget();
            if (modal && modal->objectName() == name) {
                action(modal);
            } else if (auto* dialog = qobject_cast<QDialog*>(modal)) {
                // The warning names both windows, so a hang-free failure still shows which dialog
                // came up in place of the expected one.
                qWarning("expected %s, met %s", qPrintable(name), qPrintable(modal->objectName()));
                dialog->reject();
            }
        });
}

// Chooses a file in the program's file dialog.
void chooseFile(const char* dialogName, const QString& path, QString* proposed = nullptr)
{
    // The handler has to be queued before the menu action is triggered, because the trigger blocks
    // inside the modal file dialog.
    inModal(QString::fromLatin1(dialogName), [path, proposed](QWidget* modal) {
        auto* dialog = static_cast<QFileDialog*>(modal);
        // The proposed file is read before selectFile replaces the selection, so exportTheGrid can
        // check the default name the program offered.
        if (proposed)
            *proposed = dialog->selectedFiles().value(0);
        dialog->selectFile(path);
        static_cast<QDialog*>(dialog)->accept();
    });
}

// Runs csvcheck.py, found beside the test, with the given arguments and waits up to 60 s. A
// timeout or a non-zero exit prints stderr and returns an empty array, so the callers' size checks
// fail instead of indexing into nothing. Output that is not a JSON array also gives an empty
// array.
QJsonArray runPython(const QStringList& arguments)
{
    QProcess python;
    python.start(QStandardPaths::findExecutable(u"python3"_s),
        QStringList {QFINDTESTDATA("csvcheck.py")} + arguments);
    if (!python.waitForFinished(60000) || python.exitCode() != 0) {
        qWarning("%s", python.readAllStandardError().constData());
        return {};
    }
    return QJsonDocument::fromJson(python.readAllStandardOutput()).array();
}

// Turns one JSON row into strings. A value that is not a string becomes an empty QString, and a
// row that is not an array gives an empty list.
QStringList strings(const QJsonValue& row)
{
    QStringList texts;
    for (const auto& value : row.toArray())
        texts << value.toString();
    return texts;
}

} // namespace

// Each test gets a fresh temporary folder and a freshly started program. The helpers queue
// handlers for the modal dialogs before triggering a menu action, because the actions run those
// dialogs modally and only return once they close.
class ExchangeTest : public QObject
{
    Q_OBJECT

private:
    // Messages the program passes to the callback given in Options. The list is cleared in init
    // and again before a restart, so its size counts the messages of one start.
    QStringList told;
    std::unique_ptr<QTemporaryDir> dir;
    std::unique_ptr<TomarioProgram> program;

    // Returns null if the program fails to start or its main window never becomes active. The
    // window has to be active for the key presses and dialogs the tests drive.
    std::unique_ptr<TomarioProgram> startIn(const QString& folder)
    {
        auto started
            = std::make_unique<TomarioProgram>(TomarioProgram::Options {folder + u"/Tomario"_s,
                RegionalSettings::italian(), [this](const QString& m) { told << m; }});
        if (!started->start())
            return nullptr;
        TFFMAIN* window = started->FFMAIN();
        window->show();
        window->activateWindow();
        if (!QTest::qWaitForWindowActive(window))
            return nullptr;
        return started;
    }

    TFFMAIN& window() const { return *program->FFMAIN(); }
    BandedTableView& view() const { return *window().cxGrid1DBTableView1; }
    CatalogueTable& table() const { return program->DM1()->ScadData; }
    // Maps a field to its grid column through the view's layout. Sort and group take column
    // indices, not fields.
    int column(Field field) const { return view().layout().columnOf(field); }

    // Sorted by author from Z to A, grouped by language with the German
    // books collapsed, only the books of 5 euro or more; a note over lines.
    void arrangeTheGrid()
    {
        // Walks every record to find SIDDHARTHA. Its note gets a newline, a semicolon and double
        // quotes, the characters a CSV writer must quote.
        for (int position = 0; position < table().recordCount(); ++position) {
            if (table().displayText(table().rowAt(position), Field::Titolo) == u"SIDDHARTHA"_s) {
                table().moveTo(position);
                table().edit();
                table().setText(Field::Note, u"prima riga\nseconda; \"terza\""_s);
                table().post();
            }
        }
        // The order the export is checked against comes from this sort and grouping: within each
        // language group, by author from Z to A.
        view().sortBy(column(Field::Autore), SortOrder::Descending);
        view().groupBy(column(Field::Lingua));
        FilterExpression fiveOrMore;
        // The filter keeps prices of 5.0 or more. That drops only SENILITA' (3,00), leaving five
        // of the six books.
        fiveOrMore.root.items.push_back(
            FilterCondition {Field::Prezzo, FilterOperator::GreaterOrEqual, {5.0}});
        view().setFilter(fiveOrMore);
        // All groups are expanded first and only the German group is then collapsed. The export
        // should still include the books of that collapsed group.
        view().expandAll();
        for (int g = 0; g < view().groupCount(); ++g) {
            if (view().groupText(g).endsWith(u"TEDESCO"_s))
                view().setExpanded(g, false);
        }
    }

    QString exportTheGrid()
    {
        QString path = dir->filePath(u"libri.csv"_s);
        QString proposed;
        // Queued before the trigger, because the trigger blocks in the export file dialog until
        // the handler accepts it.
        chooseFile("ExportFileDialog", path, &proposed);
        window().EsportaCSVselezione1->trigger();
        // QCOMPARE returns from the function it is in when the check fails. A bare return would
        // not compile in a function that returns a QString, so the check sits in a lambda that is
        // called at once.
        [&] { QCOMPARE(proposed, program->DM1()->ProgramDir + u"LibrLst.csv"_s); }();
        return path;
    }

    // The file chosen, the import dialog's own steps, then "Importa"; the
    // report is read and closed.
    struct Reported
    {
        QString summary;
        QString rows;
    };
    // Three handlers are nested in the order the dialogs appear: file, import dialog, report. The
    // report handler is queued before Importa is clicked, since the click opens the report
    // modally. The report handler fills reported while the trigger below runs the modal dialogs.
    Reported importFile(const QString& path, const std::function<void(ImportDialog*)>& steps = {})
    {
        Reported reported;
        chooseFile("ImportFileDialog", path);
        inModal(u"ImportDialog"_s, [&](QWidget* modal) {
            auto* dialog = static_cast<ImportDialog*>(modal);
            if (steps)
                steps(dialog);
            inModal(u"ImportReport"_s, [&](QWidget* report) {
                reported.summary = report->findChild<QLabel*>(u"ImportSummary"_s)->text();
                // The rows box is optional. If it is absent, rows stays empty.
                if (auto* rows = report->findChild<QPlainTextEdit*>(u"ImportRows"_s))
                    reported.rows = rows->toPlainText();
                static_cast<QDialog*>(report)->accept();
            });
            dialog->importButton()->click();
        });
        window().ImportaCSV1->trigger();
        return reported;
    }

    // Shortcuts such as Ctrl+Z reach the window only while it is active, so it is activated and
    // waited for first. A failed QVERIFY returns before the key is sent.
    static void press(TFFMAIN& main, QKeyCombination keys)
    {
        main.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&main));
        QTest::keyClick(&main, keys.key(), keys.keyboardModifiers());
    }

    // Titles in the table's record order, not the grid's.
    QStringList titles() const
    {
        QStringList found;
        for (int position = 0; position < table().recordCount(); ++position)
            found << table().displayText(table().rowAt(position), Field::Titolo);
        return found;
    }

private slots:
    void initTestCase() { TestEnvironment::pin(); }

    // Every test starts from the same six books, so counts start at 6; importOfEachFormat relies
    // on this with 6 + added.
    void init()
    {
        told.clear();
        dir = std::make_unique<QTemporaryDir>();
        writeFile(dir->filePath(u"Librdata.dat"_s), catalogue);
        program = startIn(dir->path());
        QVERIFY(program);
    }

    void cleanup()
    {
        // The program is destroyed before the folder that holds its files is removed.
        program.reset();
        dir.reset();
    }

    // The two entries follow the designed two and a separator.
    void menuEntries()
    {
        QStringList texts;
        // Separators are written as "-" so the expected list shows where they fall.
        for (const QAction* action : window().PopupMenu1->actions())
            texts << (action->isSeparator() ? u"-"_s : action->text());
        QCOMPARE(texts,
            (QStringList {u"Stampa TOTALE"_s, u"Stampa HTML (selezione)"_s, u"-"_s,
                u"Esporta CSV (selezione)"_s, u"Importa CSV..."_s}));
    }

    // What the grid shows, read back by Python's csv module: the grouped
    // column first, then the shown columns as on screen; the books in the
    // grid's order, those of the collapsed group too, none filtered out.
    void exportReadBackByPython()
    {
        if (QStandardPaths::findExecutable(u"python3"_s).isEmpty())
            QSKIP("python3 is not installed");
        arrangeTheGrid();
        const QString path = exportTheGrid();
        const QByteArray bytes = readFile(path);
        // The file must begin with the three bytes shown, followed by the grouped column's header
        // and ';' as the separator.
        QVERIFY(bytes.startsWith("\xEF\xBB\xBF"
                                 "Lingua;Codice;Titolo;"));
        QVERIFY(bytes.endsWith("\r\n"));

        // The rows are as Python's csv module splits them with ';'. Six rows means the header plus
        // the five books that pass the filter.
        const QJsonArray rows = runPython({u"csv"_s, path, u";"_s});
        QCOMPARE(rows.size(), 6);
        QCOMPARE(strings(rows[0]),
            (QStringList {u"Lingua"_s, u"Codice"_s, u"Titolo"_s, u"Data pubblicazione"_s,
                u"Formato"_s, u"N.Pagine"_s, u"Prezzo"_s, u"Costo"_s, u"note"_s, u"Autore"_s,
                u"Argomento"_s, u"Collana"_s, u"Casa editrice"_s}));
        // ZENO has no note, so the expected empty note is given as QString(). Index 8 is the note
        // column.
        QCOMPARE(strings(rows[1]),
            (QStringList {u"ITALIANO"_s, u"0306406152"_s, u"LA COSCIENZA DI ZENO"_s,
                u"01/01/1923"_s, u"E-BOOK"_s, u"420"_s, u"12,00"_s, u"0,00"_s, QString(),
                u"SVEVO"_s, u"ROMANZO"_s, u"I GRANDI"_s, u"CAPPELLI"_s}));
        QStringList shownTitles;
        // Index 2 is Titolo. Italian comes first (SVEVO, MORANTE, ECO), then the collapsed German
        // group.
        for (int r = 1; r < rows.size(); ++r)
            shownTitles << strings(rows[r])[2];
        QCOMPARE(shownTitles,
            (QStringList {u"LA COSCIENZA DI ZENO"_s, u"\"L'ISOLA\" DI ARTURO"_s,
                u"IL NOME DELLA ROSA"_s, u"DER STEPPENWOLF"_s, u"SIDDHARTHA"_s}));
        // Row 3 is IL NOME DELLA ROSA, whose semicolon in the note must not split the field.
        QCOMPARE(strings(rows[3])[8], u"uno; due"_s);
        QCOMPARE(strings(rows[5])[8], u"prima riga\nseconda; \"terza\""_s);
        // Index 6 is Prezzo. Row 5 is SIDDHARTHA at 9,50, from the collapsed group, with its
        // three-line note read back whole.
        QCOMPARE(strings(rows[5])[6], u"9,50"_s);
        // The count in the status message matches the five rows exported.
        QVERIFY(window().statusBar()->currentMessage().startsWith(u"Esportati 5 libri"_s));
    }

    // LibreOffice reads the same values (numbers and dates as such, with the
    // text columns taken as text, as one opens a catalogue's codes), and
    // writes them back to CSV.
    void exportReadByLibreOffice()
    {
        const QString soffice = QStandardPaths::findExecutable(u"soffice"_s);
        if (soffice.isEmpty() || QStandardPaths::findExecutable(u"python3"_s).isEmpty())
            QSKIP("LibreOffice (soffice) or python3 is not installed");
        arrangeTheGrid();
        const QString path = exportTheGrid();
        // The columns come in export order. Each 1-based column number is paired with "2" for a
        // text field and "1" for any other kind, and the pairs are joined by '/'. If Lingua,
        // Codice and Titolo are text fields and the date is not, the list starts
        // "1/2/2/2/3/2/4/1".
        const std::vector<int> columns = GridExport::columns(view());
        QStringList formats;
        for (std::size_t k = 0; k < columns.size(); ++k) {
            const bool text
                = fieldDef(view().layout().column(columns[k]).field).kind == FieldKind::Text;
            formats << QString::number(k + 1) << (text ? u"2"_s : u"1"_s);
        }
        // The per-column list fills the fifth comma-separated field of the fixed filter options.
        const QString options = u"59,34,76,1,%1,1040"_s.arg(formats.join(u'/'));
        // HOME is pointed into the temporary folder so LibreOffice keeps its user profile there,
        // not in the real home. Each run may take up to 180 s.
        auto convert = [&](const QStringList& arguments) {
            QProcess office;
            QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
            environment.insert(u"HOME"_s, dir->filePath(u"office-home"_s));
            office.setProcessEnvironment(environment);
            office.start(soffice, QStringList {u"--headless"_s} + arguments);
            return office.waitForFinished(180000) && office.exitCode() == 0;
        };
        // The .ods takes the exported file's base name, so it lands at libri.ods in the same
        // folder.
        QVERIFY(convert({u"--infilter=CSV:"_s + options, u"--convert-to"_s, u"ods"_s, u"--outdir"_s,
            dir->path(), path}));
        const QString ods = dir->filePath(u"libri.ods"_s);
        // Each row is a list of cells, each given as a kind and a value. Adding one row for the
        // header, the count must match the grid's data rows.
        const QJsonArray cells = runPython({u"ods"_s, ods});
        QCOMPARE(cells.size(), view().dataRowCount() + 1);

        // The round trip goes into "back" because a CSV of the same base name in the same folder
        // would overwrite the exported libri.csv.
        const QString back = dir->filePath(u"back/libri.csv"_s);
        QVERIFY(convert({u"--convert-to"_s, u"csv:Text - txt - csv (StarCalc):59,34,76,1"_s,
            u"--outdir"_s, dir->filePath(u"back"_s), ods}));
        const QJsonArray backRows = runPython({u"csv"_s, back, u";"_s});
        QCOMPARE(backRows.size(), cells.size());

        for (int r = 0; r < view().dataRowCount(); ++r) {
            const RowId book = view().dataRow(r);
            const QJsonArray row = cells[r + 1].toArray();
            const QStringList written = strings(backRows[r + 1]);
            for (std::size_t k = 0; k < columns.size(); ++k) {
                const Field field = view().layout().column(columns[k]).field;
                const QString where = u"row %1 %2"_s.arg(r).arg(fieldDef(field).nameString());
                // A row can be shorter than the column list. Each missing cell is treated as an
                // empty one.
                const QJsonArray cell = k < std::size_t(row.size()) ? row[int(k)].toArray()
                                                                    : QJsonArray {u"empty"_s, {}};
                const QString kind = cell[0].toString();
                const QString shown = written.value(int(k));
                switch (fieldDef(field).kind) {
                case FieldKind::Text: {
                    const QString text = table().displayText(book, field);
                    // An empty text must come back as an empty cell and any other text as a
                    // string, unchanged both in the .ods and in the CSV written back.
                    QVERIFY2(
                        kind == (text.isEmpty() ? u"empty"_s : u"string"_s), qPrintable(where));
                    QVERIFY2(cell[1].toString() == text, qPrintable(where));
                    QVERIFY2(shown == text, qPrintable(where));
                    break;
                }
                case FieldKind::Date: {
                    const QDate date = std::get<QDate>(table().value(book, field));
                    QVERIFY2(kind == u"date"_s, qPrintable(where));
                    // The .ods holds the date in ISO form, and the CSV written back uses
                    // month/day/year.
                    QVERIFY2(cell[1].toString() == date.toString(Qt::ISODate), qPrintable(where));
                    QVERIFY2(QDate::fromString(shown, u"MM/dd/yyyy"_s) == date, qPrintable(where));
                    break;
                }
                case FieldKind::Integer:
                case FieldKind::Float: {
                    const double value = *table().number(book, field);
                    QVERIFY2(kind == u"float"_s, qPrintable(where));
                    // One is added on both sides because qFuzzyCompare cannot compare against 0. A
                    // cost of 0,00 would otherwise never match.
                    QVERIFY2(qFuzzyCompare(cell[1].toDouble() + 1, value + 1), qPrintable(where));
                    QVERIFY2(qFuzzyCompare(shown.toDouble() + 1, value + 1), qPrintable(where));
                    break;
                }
                // Record numbers are not compared.
                case FieldKind::RecordNumber:
                    break;
                }
            }
        }
    }

    // An empty catalogue exports nothing and asks nothing.
    void exportOfAnEmptyCatalogueDoesNothing()
    {
        table().close();
        table().open();
        // The watch records any modal window that opens. The 50 ms wait gives a queued dialog time
        // to appear.
        const MessageBoxes::ModalWatch watch;
        window().EsportaCSVselezione1->trigger();
        QTest::qWait(50);
        QVERIFY(!watch.opened());
    }

    // The import's books come in as one change: the report says how many
    // and lists the rows it could not read; one Ctrl+Z takes them all back,
    // Ctrl+Y brings them back.
    void importIsOneChangeThatOneUndoTakesBack()
    {
        const QString path = dir->filePath(u"nuovi.csv"_s);
        writeFile(path, spreadsheet);
        // Byte snapshots of the whole table let undo and redo be checked exactly, not just by
        // counts.
        const QByteArray before = table().saveToBytes();
        const Reported reported = importFile(path, [](ImportDialog* dialog) {
            QTableWidget* preview = dialog->previewTable();
            // All four spreadsheet rows are previewed, the failed ones included. Column 1 gives
            // the outcome and column 3 the title.
            QCOMPARE(preview->rowCount(), 4);
            QCOMPARE(preview->horizontalHeaderItem(1)->text(), u"Esito"_s);
            QCOMPARE(preview->item(0, 1)->text(), u"aggiunta"_s);
            QCOMPARE(preview->item(0, 3)->text(), u"GOMORRA"_s);
            QCOMPARE(
                preview->item(1, 1)->text(), u"non aggiunta: '31/02/2009' is not a valid date"_s);
            QCOMPARE(preview->item(1, 3)->text(), u"ACCABADORA"_s);
        });
        // Only the summary's first two lines are compared. Of the four rows, GOMORRA and LA STORIA
        // are added; LA STORIA's empty pages and price do not stop it.
        QCOMPARE(reported.summary.section(u'\n', 0, 1),
            u"Aggiunti 2 libri.\n2 righe non lette: per esse non e' stato aggiunto nessun libro."_s);
        QCOMPARE(reported.rows,
            u"Righe non lette:\nRiga 3: '31/02/2009' is not a valid date\nRiga 4: 'tre' is not a "
            "valid integer value for field 'npagine'"_s);
        // 6 books before plus 2 added gives 8. No filter is set in this test, so the grid shows
        // all 8 too.
        QCOMPARE(table().recordCount(), 8);
        QVERIFY(titles().contains(u"GOMORRA"_s) && titles().contains(u"LA STORIA"_s));
        QCOMPARE(view().dataRowCount(), 8);
        QCOMPARE(window().statusBar()->currentMessage(),
            u"Importati 2 libri. Ctrl+Z li toglie tutti."_s);
        const QByteArray after = table().saveToBytes();

        // One Ctrl+Z must restore the bytes taken before the import, and one Ctrl+Y the bytes
        // taken after it.
        press(window(), Qt::CTRL | Qt::Key_Z);
        QCOMPARE(table().saveToBytes(), before);
        QCOMPARE(window().statusBar()->currentMessage(),
            u"Annullato: importazione di 2 libri. Ctrl+Y per ripetere."_s);
        press(window(), Qt::CTRL | Qt::Key_Y);
        QCOMPARE(table().saveToBytes(), after);
    }

    // A crash after the import: the next start replays it, still one change.
    void importSurvivesACrash()
    {
        const QString path = dir->filePath(u"nuovi.csv"_s);
        writeFile(path, spreadsheet);
        const QByteArray before = table().saveToBytes();
        importFile(path);
        const QByteArray imported = table().saveToBytes();
        QCOMPARE(table().recordCount(), 8);

        // The data and journal files are copied while the first program still runs, so the copy is
        // the state left behind without a shutdown.
        QTemporaryDir crashed;
        for (const QString& name : {u"Librdata.dat"_s, u"Librdata.journal"_s})
            QVERIFY(QFile::copy(dir->filePath(name), crashed.filePath(name)));
        program.reset();
        told.clear();
        program = startIn(crashed.path());
        QVERIFY(program);
        // Exactly one message is expected: the recovery notice counting one change.
        QCOMPARE(told.size(), 1);
        QVERIFY2(told[0].startsWith(u"Recuperata 1 modifica della sessione interrotta"_s),
            qPrintable(told[0]));
        QCOMPARE(table().saveToBytes(), imported);
        // Even after replay the import remains a single undo step.
        press(window(), Qt::CTRL | Qt::Key_Z);
        QCOMPARE(table().saveToBytes(), before);
    }

    // Each real export format through the dialog, as guessed.
    void importOfEachFormat_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<int>("added");
        QTest::addColumn<QString>("firstTitle");
        QTest::newRow("goodreads")
            << u"goodreads_library_export.csv"_s << 3 << u"Il nome della rosa"_s;
        QTest::newRow("librarything") << u"librarything_export.tsv"_s << 1 << u"Il Gattopardo"_s;
        QTest::newRow("calibre") << u"calibre_catalog.csv"_s << 2 << u"Se questo \u00E8 un uomo"_s;
    }
    void importOfEachFormat()
    {
        QFETCH(QString, file);
        QFETCH(int, added);
        QFETCH(QString, firstTitle);
        const QString path = QFINDTESTDATA(u"../exchange/data/"_s + file);
        QVERIFY(!path.isEmpty());
        const Reported reported = importFile(path, [&](ImportDialog* dialog) {
            QCOMPARE(dialog->previewTable()->item(0, 3)->text(), firstTitle);
        });
        // One book takes the singular "Aggiunto 1 libro." and any other count the plural form.
        QVERIFY2(reported.summary.startsWith(
                     added == 1 ? u"Aggiunto 1 libro."_s : u"Aggiunti %1 libri."_s.arg(added)),
            qPrintable(reported.summary));
        // The six starting books plus those the file added.
        QCOMPARE(table().recordCount(), 6 + added);
    }

    // A file that is no catalogue is refused with a message; no dialog opens
    // and nothing changes.
    void importRefusesWhatIsNoCatalogue_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("message");
        QTest::newRow("empty") << QByteArray() << u"Il file e' vuoto."_s;
        // The length is given because the literal contains null bytes, and a QByteArray built from
        // a bare char pointer would stop at the first one.
        QTest::newRow("binary")
            << QByteArray("\x89PNG\r\n\x1A\n\0\0\0\rIHDR", 16)
            << u"Il file contiene byte nulli: non e' un file di testo CSV (forse e' "
               "un foglio di calcolo o un file binario; salvarlo come CSV dal "
               "programma che lo ha creato)."_s;
    }
    void importRefusesWhatIsNoCatalogue()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, message);
        const QString path = dir->filePath(u"strano.csv"_s);
        writeFile(path, bytes);
        const QByteArray before = table().saveToBytes();
        chooseFile("ImportFileDialog", path);
        // Queued before the trigger. It records the next message box and closes it; shown stays
        // false if none appears.
        const auto seen = MessageBoxes::closeNext();
        window().ImportaCSV1->trigger();
        QVERIFY(seen->shown);
        QCOMPARE(seen->text, message);
        QCOMPARE(seen->icon, QMessageBox::NoIcon);
        QCOMPARE(table().saveToBytes(), before);
    }

    // Cancelled, the dialog adds nothing.
    void importCancelledAddsNothing()
    {
        const QString path = dir->filePath(u"nuovi.csv"_s);
        writeFile(path, spreadsheet);
        const QByteArray before = table().saveToBytes();
        chooseFile("ImportFileDialog", path);
        // The import dialog is rejected instead of Importa being pressed.
        inModal(u"ImportDialog"_s, [](QWidget* modal) { static_cast<QDialog*>(modal)->reject(); });
        window().ImportaCSV1->trigger();
        QCOMPARE(table().saveToBytes(), before);
        // An empty undo history shows that no change was recorded, not merely that the data is
        // unchanged.
        QVERIFY(!program->DM1()->journal().canUndo());
    }

    // The dialog follows the user's choices: separator, header, fields.
    void dialogFollowsTheChoices()
    {
        // With ',' guessed, the header splits into Titolo, Autore and "Anno;Lingua". The third
        // column matches no field, so it is not imported.
        ImportPlan plan("Titolo,Autore,Anno;Lingua\r\nLA ROSA,ECO,1980;ITALIANO\r\n",
            RegionalSettings::italian());
        ImportDialog dialog(plan, u"prova.csv"_s, RegionalSettings::italian());
        QCOMPARE(dialog.separatorBox()->currentData().toChar(), QChar(u','));
        QCOMPARE(dialog.columnsTable()->rowCount(), 3);
        QCOMPARE(dialog.fieldBox(0)->currentText(), u"Titolo"_s);
        QCOMPARE(dialog.fieldBox(1)->currentText(), u"Autore"_s);
        QCOMPARE(dialog.fieldBox(2)->currentText(), u"(non importare)"_s);

        // With ';' the same header gives two columns, "Titolo,Autore,Anno" and Lingua. Only the
        // second is then mapped.
        dialog.separatorBox()->setCurrentIndex(dialog.separatorBox()->findData(QChar(u';')));
        QCOMPARE(dialog.columnsTable()->rowCount(), 2);
        QCOMPARE(dialog.columnsTable()->item(0, 0)->text(), u"Titolo,Autore,Anno"_s);
        QCOMPARE(dialog.fieldBox(0)->currentText(), u"(non importare)"_s);
        QCOMPARE(dialog.fieldBox(1)->currentText(), u"Lingua"_s);
        QVERIFY(dialog.importButton()->isEnabled());

        // With the first entry chosen for the second column, Importa turns disabled. Mapping the
        // first column to Titolo turns it back on.
        dialog.fieldBox(1)->setCurrentIndex(0);
        QVERIFY(!dialog.importButton()->isEnabled());
        dialog.fieldBox(0)->setCurrentIndex(dialog.fieldBox(0)->findText(u"Titolo"_s));
        QVERIFY(dialog.importButton()->isEnabled());
        QCOMPARE(dialog.previewTable()->horizontalHeaderItem(2)->text(), u"Titolo"_s);
        QCOMPARE(dialog.previewTable()->item(0, 2)->text(), u"LA ROSA,ECO,1980"_s);

        // Without a header, the columns take generic names and the header line becomes a data row,
        // so the preview shows two rows.
        dialog.headerBox()->setChecked(false);
        QCOMPARE(dialog.columnsTable()->item(0, 0)->text(), u"Colonna 1"_s);
        QCOMPARE(dialog.previewTable()->rowCount(), 2);
    }
};

// The moc output is included because the Q_OBJECT class is declared in this .cpp file.
QTEST_MAIN(ExchangeTest)
#include "exchange_test.moc"
