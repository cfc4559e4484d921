/*
 * Drives the statistics window through the main window against a catalogue of six books in an
 * Italian data module, checking the figures it shows and the filters, pictures and printouts it
 * produces. Each test starts from init, which fills a fresh module, builds the main window around
 * it and hands it the report form; cleanup tears these down again. Tests reach the statistics
 * window only through open(), which presses the main window's button and returns the same window
 * on later presses. The expected figures are counted by hand from the books table.
 */
#include "app/mainwindow.h"
#include "app/statisticswindow.h"
#include "components/grid/bandedgrid.h"
#include "components/grid/bandedtableview.h"
#include "components/grid/filterdropdown.h"
#include "data/datamodule.h"
#include "listings/report/catalogreport.h"
#include "testenvironment.h"
#include "texts/italiantexts.h"

#include <QAbstractBarSeries>
#include <QApplication>
#include <QBarSet>
#include <QClipboard>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QListView>
#include <QPrintDialog>
#include <QPrinter>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::Literals::StringLiterals;

namespace {

// One book as typed into the catalogue's fields, with prices and costs using a decimal comma to
// match the Italian regional settings; an empty text leaves that field blank, and the expectations
// count such books as having no value.
struct Book
{
    const char* titolo;
    const char* autore;
    const char* lingua;
    const char* date;
    const char* prezzo;
    const char* costo;
};

// Three books in Italian, one of them spelt in capitals and first in the
// catalogue's order, two in English, one without a language.
const Book books[] = {
    {"0 PRIMO", "ROSSI", "ITALIANO", "01/02/1950", "10", "5"},
    {"ALFA", "Rossi", "Italiano", "03/04/1975", "12,5", "8"},
    {"BETA", "Bianchi", "Inglese", "01/01/1900", "7", "7"},
    {"GAMMA", "Verdi", "Italiano", "", "20", "1"},
    {"DELTA", "Neri", "Inglese", "05/06/1977", "", ""},
    {"EPSILON", "Bianchi", "", "07/08/2001", "3,333", "2"},
};

} // namespace

// Each test gets a new temporary directory, data module, report form and main window from init, so
// nothing carries over between tests.
class StatisticsWindowTest : public QObject
{
    Q_OBJECT

private:
    // Holds the executable path given to the data module and every file the tests write; it is
    // released last in cleanup.
    std::unique_ptr<QTemporaryDir> dir;
    std::unique_ptr<TDM1> dm;
    std::unique_ptr<TFFQRSTSCAD> reportForm;
    std::unique_ptr<TFFMAIN> window;

    CatalogueTable& table() const { return dm->ScadData; }
    BandedTableView& view() const { return *window->cxGrid1DBTableView1; }

    // Appends and posts a whole record in one go, so a window that follows the catalogue sees one
    // change per book.
    void addBook(const Book& book)
    {
        table().append();
        table().setText(Field::Titolo, QString::fromUtf8(book.titolo));
        table().setText(Field::Autore, QString::fromUtf8(book.autore));
        table().setText(Field::Lingua, QString::fromUtf8(book.lingua));
        table().setText(Field::AnnoPubblicazione, QString::fromUtf8(book.date));
        table().setText(Field::Prezzo, QString::fromUtf8(book.prezzo));
        table().setText(Field::Costo, QString::fromUtf8(book.costo));
        table().post();
    }

    StatisticsWindow* open()
    {
        // Opens the window the way a user does; on a second press it returns the existing window
        // instead of building another.
        QTest::mouseClick(window->BBStatistiche, Qt::LeftButton);
        // Null when the press opened nothing, as happens with an empty catalogue.
        StatisticsWindow* statistics = window->statisticsWindow();
        if (statistics) {
            (void)QTest::qWaitForWindowExposed(statistics);
            // Lets pending layout and chart updates run, so callers read positions and values from
            // a settled window.
            QCoreApplication::processEvents();
        }
        return statistics;
    }

    static QStringList categories(const StatisticsChart& chart) { return chart.categories(); }

    static QList<qreal> barValues(const StatisticsChart& chart, int set = 0)
    {
        const std::vector<double>& values = chart.values(set);
        return QList<qreal>(values.begin(), values.end());
    }

    // A point of a chart in its view's coordinates.
    static QPoint onView(const StatisticsChartView& view, QPointF chartPoint)
    {
        // Goes through the scene because chart positions are in the chart item's coordinates,
        // while clicks and grabbed images use the view's.
        return view.mapFromScene(view.chart()->mapToScene(chartPoint));
    }

    static bool isColour(const QImage& image, QPoint at, const QColor& colour)
    {
        // Compares RGB only: rgb() fixes alpha, so a translucent pixel of the same hue still
        // matches.
        return image.pixelColor(at).rgb() == colour.rgb();
    }

private slots:
    void initTestCase()
    {
        TestEnvironment::pin();
        ApplyInterfaceTexts();
    }

    void init()
    {
        dir = std::make_unique<QTemporaryDir>();
        TDM1::Options options;
        // The executable path lies inside the temporary directory, so the module's files are
        // confined to it.
        options.executablePath = dir->filePath(u"Tomario"_s);
        // Italian settings make "12,5" parse as 12.5 and format sums as "52,83".
        options.settings = RegionalSettings::italian();
        dm = std::make_unique<TDM1>(options);
        dm->DataModuleCreate(); // with the change journal, for undo
        for (const Book& book : books)
            addBook(book);
        window = std::make_unique<TFFMAIN>(*dm);
        reportForm = std::make_unique<TFFQRSTSCAD>(dm->ScadData);
        window->setReportForm(reportForm.get());
        window->resize(1000, 700);
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
    }

    // Destroyed in reverse order of dependence: the window refers to the report form and the
    // module, the report form to the module's table, and the module to the directory.
    void cleanup()
    {
        window.reset();
        reportForm.reset();
        dm.reset();
        dir.reset();
    }

    void openedNotModalAndRaisedOnASecondPress()
    {
        StatisticsWindow* statistics = open();
        QVERIFY(statistics);
        QVERIFY(statistics->isVisible());
        QCOMPARE(statistics->windowTitle(), u"STATISTICHE"_s);
        QVERIFY(!statistics->isModal());
        QVERIFY(!QApplication::activeModalWidget());
        QVERIFY(window->isEnabled());
        QCOMPARE(statistics->CBLibriPer->currentText(), u"Lingua"_s);
        QStringList choices;
        for (int i = 0; i < statistics->CBLibriPer->count(); ++i)
            choices << statistics->CBLibriPer->itemText(i);
        QCOMPARE(choices,
            (QStringList {u"Lingua"_s, u"Formato"_s, u"Argomento"_s, u"Casa editrice"_s,
                u"Autore"_s, u"Collana"_s}));

        // A second press must raise the same window rather than create a second child.
        QCOMPARE(open(), statistics);
        QCOMPARE(window->findChildren<StatisticsWindow*>().size(), 1);
        QVERIFY(statistics->isVisible());
    }

    void anEmptyCatalogueOpensNothing()
    {
        while (table().recordCount() > 0) {
            table().first();
            table().remove();
        }
        QVERIFY(!open());
    }

    void showsTheFiguresAndFollowsEveryChange()
    {
        StatisticsWindow* statistics = open();
        QVERIFY(statistics);
        // Hand counts: prices 10+12,5+7+20+3,333 = 52,83 over the five priced books, mean 10,57;
        // costs 5+8+7+1+2 = 23 over five, mean 4,60. BETA's 1900 date counts among the two books
        // without a date, alongside GAMMA's empty one.
        QCOMPARE(statistics->LSommario->text(),
            u"Libri mostrati: 6 su 6 \u2014 Prezzo: somma 52,83, media 10,57, minimo 3,33, "
            u"massimo 20,00 \u2014 Costo: somma 23,00, media 4,60, minimo 1,00, massimo 8,00 "
            u"\u2014 Pagine in tutto: 0 \u2014 Senza codice: 6, senza autore: 0, senza data: 2"_s);
        const GroupChart& groups = statistics->groupChart();
        QCOMPARE(categories(groups), (QStringList {u"Italiano"_s, u"Inglese"_s, u"(Vuoti)"_s}));
        QCOMPARE(barValues(groups), (QList<qreal> {3, 2, 1}));
        const StatisticsChart& years
            = statistics->chartView(StatisticsWindow::Chart::Years).statisticsChart();
        QCOMPARE(categories(years),
            (QStringList {u"1950-1959"_s, u"1960-1969"_s, u"1970-1979"_s, u"1980-1989"_s,
                u"1990-1999"_s, u"2000-2009"_s, u"Senza data"_s}));
        // Decades from 1950 to 2009: 1950, then 1975 and 1977, then 2001, with BETA's 1900 and
        // GAMMA's blank falling under "Senza data".
        QCOMPARE(barValues(years), (QList<qreal> {1, 0, 2, 0, 0, 1, 2}));

        addBook({"ZETA", "Gialli", "inglese", "02/02/1980", "1", "1"});
        // QTRY_ because the window updates from the table's notifications, not within addBook; the
        // lower-case "inglese" joins the "Inglese" group.
        QTRY_COMPARE(barValues(groups), (QList<qreal> {3, 3, 1}));
        QVERIFY(statistics->LSommario->text().startsWith(u"Libri mostrati: 7 su 7"_s));
        QCOMPARE(barValues(years), (QList<qreal> {1, 0, 2, 1, 0, 1, 2}));

        table().first(); // "0 PRIMO"
        table().remove();
        QTRY_COMPARE(barValues(groups), (QList<qreal> {3, 2, 1}));
        // With 0 PRIMO gone, Inglese leads with three books and Italiano drops to two, so bars are
        // ordered by count.
        QCOMPARE(categories(groups), (QStringList {u"Inglese"_s, u"Italiano"_s, u"(Vuoti)"_s}));
        // 1975 to 2001 now: less than 30 years, a bar a year.
        QCOMPARE(categories(years).size(), 2001 - 1975 + 1 + 1);
        // Dated years are now 1975, 1977, 1980 and 2001: 27 years, so there is a bar a year plus
        // "Senza data", giving 28.
        QCOMPARE(categories(years).front(), u"1975"_s);

        // Undo goes through the module's change journal, enabled in init; the window must follow
        // it like any other change.
        dm->journal().undo();
        QTRY_COMPARE(barValues(groups), (QList<qreal> {3, 3, 1}));

        statistics->CBLibriPer->setCurrentIndex(statistics->CBLibriPer->findText(u"Autore"_s));
        // ROSSI and Rossi fall together under the first spelling in catalogue order; within equal
        // counts the expected order is alphabetical.
        QTRY_COMPARE(categories(groups),
            (QStringList {u"Bianchi"_s, u"ROSSI"_s, u"Gialli"_s, u"Neri"_s, u"Verdi"_s}));
        QCOMPARE(groups.title(), u"Libri per autore"_s);
    }

    void aClickOnABarFiltersAsTheDropDownDoes_data()
    {
        QTest::addColumn<QString>("bar");
        QTest::addColumn<QString>("entry");
        // The books spell it "Italiano"; the first in the catalogue "ITALIANO".
        QTest::newRow("value") << u"Italiano"_s << u"ITALIANO"_s;
        QTest::newRow("no value") << u"(Vuoti)"_s << u"(Vuoti)"_s;
    }

    // Clicking the bar must give exactly the filter the column's drop-down builds for the matching
    // entry.
    void aClickOnABarFiltersAsTheDropDownDoes()
    {
        QFETCH(QString, bar);
        QFETCH(QString, entry);
        StatisticsWindow* statistics = open();
        QVERIFY(statistics);
        StatisticsChartView& chartView = statistics->chartView(StatisticsWindow::Chart::Groups);
        const GroupChart& groups = statistics->groupChart();
        const int index = int(categories(groups).indexOf(bar));
        QVERIFY(index >= 0);
        // Just inside the bar's end.
        const QPoint at = onView(chartView, groups.barEnd(0, index) - QPointF(3, 0));
        QTest::mouseClick(chartView.viewport(), Qt::LeftButton, {}, at);
        QVERIFY(view().hasFilter());
        const FilterExpression fromTheBar = view().filter();
        // Once filtered, only the chosen group's books are shown, so the chart shrinks to one bar.
        QTRY_COMPARE(barValues(groups).size(), 1);

        // Cleared first so that the drop-down builds its filter from an unfiltered view.
        view().setFilter(FilterExpression());
        BandedGrid& grid = *window->cxGrid1;
        grid.openFilterDropDown(view().layout().columnOf(Field::Lingua));
        FilterDropDown* dropDown = grid.findChild<FilterDropDown*>();
        QVERIFY(dropDown && dropDown->isVisible());
        QAbstractItemModel& entries = *dropDown->list()->model();
        int row = 0;
        while (row < entries.rowCount() && entries.index(row, 0).data().toString() != entry)
            ++row;
        QVERIFY(row < entries.rowCount());
        dropDown->list()->setCurrentIndex(entries.index(row, 0));
        QTest::keyClick(dropDown->list(), Qt::Key_Return);
        // FilterExpression equality is what ties the two paths together.
        QCOMPARE(view().filter(), fromTheBar);
    }

    void aClickOnOthersOrBesideTheBarsFiltersNothing()
    {
        // 25 authors of one book more: "Altri" holds the smallest groups.
        for (int i = 0; i < 25; ++i)
            addBook({"OMEGA", qPrintable(u"Autore %1"_s.arg(i)), "", "", "", ""});
        StatisticsWindow* statistics = open();
        QVERIFY(statistics);
        statistics->CBLibriPer->setCurrentIndex(statistics->CBLibriPer->findText(u"Autore"_s));
        QCoreApplication::processEvents();
        const GroupChart& groups = statistics->groupChart();
        // Five existing authors plus 25 new ones make 30 groups; the chart keeps 20 and folds the
        // rest into "Altri" as the 21st bar.
        QCOMPARE(categories(groups).size(), 21);
        QCOMPARE(categories(groups).back(), u"Altri"_s);
        StatisticsChartView& chartView = statistics->chartView(StatisticsWindow::Chart::Groups);
        QTest::mouseClick(chartView.viewport(), Qt::LeftButton, {},
            onView(chartView, groups.barEnd(0, 20) - QPointF(3, 0)));
        // The top-left corner of the viewport lies outside every bar.
        QTest::mouseClick(chartView.viewport(), Qt::LeftButton, {}, QPoint(2, 2));
        QVERIFY(!view().hasFilter());
    }

    // Drawn offscreen, each bar ends where its count says, in the bars'
    // colour, and does not go on after it (where its label stands off).
    void chartsShowTheirBarsWhereExpected()
    {
        StatisticsWindow* statistics = open();
        QVERIFY(statistics);
        const struct
        {
            StatisticsWindow::Chart chart;
            int set;
            std::vector<double> expected;
        } cases[] = {
            {StatisticsWindow::Chart::Groups, 0, {3, 2, 1}},
            {StatisticsWindow::Chart::Years, 0, {1, 0, 2, 0, 0, 1, 2}},
            {StatisticsWindow::Chart::Value, 0, {42.5, 7, 3.333}}, // Prezzo
            {StatisticsWindow::Chart::Value, 1, {14, 7, 2}}, // Costo
        };
        for (const auto& c : cases) {
            StatisticsChartView& chartView = statistics->chartView(c.chart);
            const StatisticsChart& chart = chartView.statisticsChart();
            // The colour is read from the series' bar set, so the check holds whatever palette the
            // chart uses.
            const QColor colour = qobject_cast<QAbstractBarSeries*>(chart.series().front())
                                      ->barSets()[c.set]
                                      ->color();
            const QImage image = statistics->chartImage(c.chart);
            // Only the years chart has vertical bars; its values grow upward, against the y axis,
            // hence the negative direction.
            const bool horizontal = c.chart != StatisticsWindow::Chart::Years;
            const QPointF along = horizontal ? QPointF(1, 0) : QPointF(0, -1);
            for (std::size_t bar = 0; bar < c.expected.size(); ++bar) {
                const QString where = u"%1, bar %2"_s.arg(chartView.objectName()).arg(bar);
                const QPointF base = chart.positionOf(0, int(bar), c.set);
                const QPointF end = chart.positionOf(c.expected[bar], int(bar), c.set);
                // A bar of zero has no body to find, so only the "longer" check applies to it.
                if (c.expected[bar] > 0) {
                    QVERIFY2(isColour(image, onView(chartView, (base + end) / 2), colour),
                        qPrintable(where + u": no bar"_s));
                    QVERIFY2(isColour(image, onView(chartView, end - 3 * along), colour),
                        qPrintable(where + u": shorter"_s));
                }
                // Two pixels past the end must already be background: the label stands off from
                // the bar.
                QVERIFY2(!isColour(image, onView(chartView, end + 2 * along), colour),
                    qPrintable(where + u": longer"_s));
            }
        }
    }

    void picturesOfTheChartsAndThePageAsPdf()
    {
        StatisticsWindow* statistics = open();
        QVERIFY(statistics);
        const QString png = dir->filePath(u"libri.png"_s);
        statistics->saveChart(StatisticsWindow::Chart::Groups, png);
        const QImage image(png);
        // The PNG has the widget's own size in pixels.
        QCOMPARE(image.size(), statistics->ChartLibri->size());

        // The upper-case extension must still select SVG output.
        const QString svg = dir->filePath(u"anni.SVG"_s);
        statistics->saveChart(StatisticsWindow::Chart::Years, svg);
        const QByteArray drawing = TestEnvironment::readFile(svg);
        QVERIFY(drawing.startsWith("<?xml"));
        QVERIFY(drawing.contains("<svg"));
        QVERIFY(drawing.contains("Anno di pubblicazione"));

        statistics->copyChart(StatisticsWindow::Chart::Value);
        QCOMPARE(QGuiApplication::clipboard()->image().size(), statistics->ChartValore->size());

        const QString pdf = dir->filePath(u"statistiche.pdf"_s);
        statistics->savePdf(pdf);
        QVERIFY(TestEnvironment::readFile(pdf).startsWith("%PDF"));
        const QString pdfinfo = QStandardPaths::findExecutable(u"pdfinfo"_s);
        const QString pdftotext = QStandardPaths::findExecutable(u"pdftotext"_s);
        // Fails rather than skips when the poppler tools are missing, so the PDF's page count and
        // text are always checked.
        QVERIFY2(!pdfinfo.isEmpty() && !pdftotext.isEmpty(), "poppler-utils is not installed");
        QProcess info;
        info.start(pdfinfo, {pdf});
        QVERIFY(info.waitForFinished());
        const QString facts = QString::fromUtf8(info.readAllStandardOutput());
        // The whole statistics page must fit on one A4 page.
        QVERIFY2(facts.contains(QRegularExpression(u"Pages:\\s+1\\n"_s)), qPrintable(facts));
        QVERIFY2(facts.contains(u"(A4)"_s), qPrintable(facts));
        QProcess text;
        text.start(pdftotext, {pdf, u"-"_s});
        QVERIFY(text.waitForFinished());
        const QString words = QString::fromUtf8(text.readAllStandardOutput());
        // "42,50" is the Italiano price sum from the value chart, formatted with Italian settings.
        for (const QString& expected : {u"STATISTICHE"_s, u"Libri mostrati: 6 su 6"_s,
                 u"Libri per lingua"_s, u"Anno di pubblicazione"_s, u"Valore"_s, u"Italiano"_s,
                 u"Senza data"_s, u"42,50"_s})
            QVERIFY2(words.contains(expected), qPrintable(expected + u" not in:\n"_s + words));
    }

    // "Stampa..." asks for the printer in the report's print dialog, which
    // suggests a file named after the window beside the report's own, and
    // prints one page; the report keeps its own job name and file.
    void printsThroughTheReportsPrinter()
    {
        StatisticsWindow* statistics = open();
        QVERIFY(statistics);
        QPrinter& printer = reportForm->report().printer();
        // Sets the report's printer up so the test can prove that printing the statistics leaves
        // these settings and this file untouched.
        printer.setOutputFormat(QPrinter::PdfFormat);
        const QString reportFile = dir->filePath(u"catalogo.pdf"_s);
        printer.setOutputFileName(reportFile);
        QString suggested, job;
        // Registered before the click because the print dialog is modal and blocks until the
        // handler accepts it.
        TestEnvironment::onNextModal([&](QWidget* modal) {
            auto* dialog = qobject_cast<QAbstractPrintDialog*>(modal);
            QVERIFY(dialog);
            suggested = dialog->printer()->outputFileName();
            job = dialog->printer()->docName();
            dialog->accept();
        });
        statistics->BBStampa->click();
        QCOMPARE(suggested, dir->filePath(u"STATISTICHE.pdf"_s));
        QCOMPARE(job, u"STATISTICHE"_s);
        QVERIFY(TestEnvironment::readFile(suggested).startsWith("%PDF"));
        // The page went to the suggested file, never to the report's.
        QVERIFY(!QFile::exists(reportFile));
        QCOMPARE(printer.outputFileName(), reportFile);
        QCOMPARE(printer.docName(), u"STAMPA LIBRI"_s);
    }

    void aClosedWindowFollowsNothingAndCountsAgainWhenOpened()
    {
        StatisticsWindow* statistics = open();
        QVERIFY(statistics);
        statistics->BBChiudi->click();
        QVERIFY(!statistics->isVisible());
        // Hidden means no longer following the table, so the add below must leave the stored count
        // at six.
        QVERIFY(!statistics->statistics().isFollowing());
        addBook({"ZETA", "Gialli", "inglese", "", "", ""});
        QCOMPARE(statistics->statistics().summary().shownBooks, 6);
        QCOMPARE(open(), statistics);
        // Reopening recounts without any further change to the table.
        QCOMPARE(statistics->statistics().summary().shownBooks, 7);
        QVERIFY(statistics->LSommario->text().startsWith(u"Libri mostrati: 7 su 7"_s));
    }
};

QTEST_MAIN(StatisticsWindowTest)
#include "statisticswindow_test.moc"
