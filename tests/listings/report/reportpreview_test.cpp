/*
 * Tests the report preview window over a catalogue of books. It covers opening and reusing the
 * preview from the form, page generation and its progress, and the toolbar's order and look. It
 * also covers paging and zooming, fitting small screens, and printing to PDF with progress,
 * cancellation and write errors. Finally it covers saving, loading and damaged report files. Calls
 * such as PreviewReport, generate, print and a tool's trigger return only when their work is done,
 * so a test creates its Poll or MessageBoxAnswer before the call; the zero-interval timer then
 * inspects or answers windows from the event processing those calls run. Results land in locals
 * captured by reference and are checked once the call returns.
 */
#include "components/report/previewpageview.h"
#include "components/report/printprogressdialog.h"
#include "components/report/reportpreview.h"
#include "data/catalogtable.h"
#include "data/error.h"
#include "listings/report/catalogreport.h"
#include "reporttestsupport.h"
#include "testenvironment.h"
#include "windowfit.h"

#include <QAbstractPrintDialog>
#include <QAction>
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileDialog>
#include <QKeySequence>
#include <QLineEdit>
#include <QMessageBox>
#include <QPrinter>
#include <QPushButton>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <optional>

using namespace Qt::Literals::StringLiterals;

namespace {

// A catalogue of plain books and the report form over it.
struct Catalogue
{
    // Opens the table before filling it. Above 1000 books the filling goes through loadPlainBooks,
    // which the tests use for their 20000 and 100000 book catalogues.
    explicit Catalogue(int books)
    {
        table.open();
        if (books > 1000)
            loadPlainBooks(table, books);
        else
            addPlainBooks(table, books);
    }

    // A preview window over the report, its pages made.
    std::unique_ptr<ReportPreview> completePreview()
    {
        // The caller owns the returned window, and generate has run to its end. For example, 30
        // books give 3 pages and 60 books give 5.
        auto window = std::make_unique<ReportPreview>(form.report());
        window->resize(900, 700);
        window->show();
        window->generate();
        return window;
    }

    // Declared before form, so the table is constructed first and destroyed last, as form is built
    // over it.
    CatalogueTable table {RegionalSettings::italian()};
    TFFQRSTSCAD form {table};
};

// Runs check on every pass of the event loop, also those that report
// generation and printing let run, until it returns true.
class Poll : public QObject
{
public:
    // A zero-interval timer times out on each pass of the event loop, so check runs whenever any
    // loop processes events. It stops after the first true. A check that always returns false
    // keeps sampling until the Poll is destroyed at the end of the test's scope.
    explicit Poll(std::function<bool()> check)
        : m_check(std::move(check))
    {
        // The connection takes this as its context and the timer is a member, so destroying the
        // Poll ends the polling.
        connect(&m_timer, &QTimer::timeout, this, [this] {
            if (m_check())
                m_timer.stop();
        });
        m_timer.start(0);
    }

private:
    std::function<bool()> m_check;
    QTimer m_timer;
};

// Notes the text of the next message box and closes it.
struct MessageBoxAnswer
{
    QString text;
    QString title;
    // Declared after text and title, so both exist before the timer can write them. Polling starts
    // on construction, so the answer must exist before the call that opens the box. Only the first
    // modal message box is read, and accepting it lets the blocked call go on.
    Poll poll {[this] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box)
            return false;
        text = box->text();
        title = box->windowTitle();
        box->accept();
        return true;
    }};
};

// Looks at the first toolbar only and matches the tooltip exactly. It gives null when nothing
// matches, and callers dereference the result directly.
QAction* tool(ReportPreview& window, const QString& hint)
{
    for (QAction* action : window.findChild<QToolBar*>()->actions()) {
        if (action->toolTip() == hint)
            return action;
    }
    return nullptr;
}

// How a tool button's picture stands out from the button: the mean colour
// difference from the button's face over the picture's square, and the mean
// saturation of the pixels that differ from it.
struct IconLook
{
    double contrast = 0;
    double saturation = 0;
};

IconLook lookOf(QToolButton& button)
{
    // Converted to RGB32 so that pixelColor reads plain red, green and blue values whatever format
    // the grab produced.
    const QImage image = button.grab().toImage().convertToFormat(QImage::Format_RGB32);
    const QSize size = button.iconSize();
    // The picture is taken to sit centred in the button. For example, a 32 by 32 button with a 24
    // by 24 icon gives the square from (4, 4) to (27, 27).
    const QRect square(
        QPoint((image.width() - size.width()) / 2, (image.height() - size.height()) / 2), size);
    // The button's face colour is sampled two pixels in from the left edge at mid height, outside
    // the picture.
    const QColor face = image.pixelColor(2, image.height() / 2);
    double difference = 0;
    double saturation = 0;
    int marked = 0;
    for (int y = square.top(); y <= square.bottom(); ++y) {
        for (int x = square.left(); x <= square.right(); ++x) {
            const QColor c = image.pixelColor(x, y);
            // The largest of the three channel differences, from 0 to 255, so a change in one
            // channel alone counts fully.
            const int d = std::max({std::abs(c.red() - face.red()),
                std::abs(c.green() - face.green()), std::abs(c.blue() - face.blue())});
            difference += d;
            // Pixels within 12 of the face are treated as background and left out of the
            // saturation mean.
            if (d > 12) {
                saturation += c.hsvSaturationF();
                ++marked;
            }
        }
    }
    IconLook look;
    // Normalised to 0..1 by the square's area and 255. For example, a 24 by 24 square where 144
    // pixels differ by 128 and the rest by 0 gives 144 × 128 / (576 × 255) ≈ 0.125.
    look.contrast = difference / (square.width() * square.height() * 255.0);
    // Zero when no pixel stands out, which also avoids dividing by zero.
    look.saturation = marked ? saturation / marked : 0;
    return look;
}

// Compares page count, styles, then each page's elements in order by box and lines. A failing
// QCOMPARE returns from this helper at once, and the failure is recorded on the calling test.
void expectSamePages(const PageStore& a, const PageStore& b)
{
    QCOMPARE(a.pageCount(), b.pageCount());
    QVERIFY(a.styles() == b.styles());
    for (int page = 0; page < a.pageCount(); ++page) {
        const PageContent x = a.content(page);
        const PageContent y = b.content(page);
        QCOMPARE(x.elements.size(), y.elements.size());
        for (std::size_t i = 0; i < x.elements.size(); ++i) {
            QVERIFY(x.elements[i].box == y.elements[i].box);
            QCOMPARE(x.elements[i].lines, y.elements[i].lines);
        }
    }
}

} // namespace

class ReportPreviewTest : public QObject
{
    Q_OBJECT

private slots:
    // QTest calls this once, before the first test slot.
    void initTestCase()
    {
        TestEnvironment::pin();
        registerReportFonts();
    }

    void previewReportShowsAWindowThatIsNotModalAndReturnsWhenItCloses()
    {
        Catalogue catalogue(30);
        catalogue.table.first();
        QString caption;
        bool maximised = false;
        Qt::WindowModality modality = Qt::ApplicationModal;
        bool secondReturned = false;
        // PreviewReport below returns only after its window closes, so these checks run from its
        // event processing. They wait until the pages are complete, and clicking the close button
        // ends the call.
        Poll poll([&] {
            ReportPreview* window = catalogue.form.report().previewWindow();
            if (!window || !window->isComplete())
                return false;
            caption = window->windowTitle();
            maximised = window->isMaximized();
            modality = window->windowModality();
            // A second request while the preview is open does not open another.
            catalogue.form.PreviewReport();
            // The nested PreviewReport must return at once and keep the same window; a second
            // window or a blocking call would fail here.
            secondReturned = catalogue.form.report().previewWindow() == window;
            window->findChild<QPushButton*>(u"closeButton"_s)->click();
            return true;
        });
        catalogue.form.PreviewReport();
        QCOMPARE(caption, u"STAMPA LIBRI"_s);
        QVERIFY(maximised);
        QCOMPARE(modality, Qt::NonModal);
        QVERIFY(secondReturned);
        // The form no longer holds a window once it has closed.
        QVERIFY(!catalogue.form.report().previewWindow());
        // The walk left the table on its last book.
        QCOMPARE(catalogue.table.currentPosition(), 29);
        QCOMPARE(catalogue.form.windowTitle(), u"STAMPA LIBRI"_s);
    }

    void aSecondRequestWhileGeneratingBringsThePreviewToTheFront_data()
    {
        QTest::addColumn<bool>("minimised");
        QTest::newRow("behind another window") << false;
        QTest::newRow("minimised") << true;
    }

    // As it does once the pages are complete.
    void aSecondRequestWhileGeneratingBringsThePreviewToTheFront()
    {
        QFETCH(bool, minimised);
        // 20000 books keep generation running long enough for the three steps below, each of which
        // takes at least one pass of the loop.
        Catalogue catalogue(20000);
        QWidget other;
        other.setWindowTitle(u"Tomario"_s);
        other.resize(300, 200);
        other.show();
        // Each pass does at most one step and returns false, giving the window system time to act
        // on the previous step.
        enum class Step { HidePreview, AskAgain, AwaitFront, Done } step = Step::HidePreview;
        bool secondReturned = false;
        bool frontWhileGenerating = false;
        bool stillOne = false;
        Poll poll([&] {
            ReportPreview* window = catalogue.form.report().previewWindow();
            // Starts once the first page is shown (currentPage is -1 before), while later pages
            // are still being made.
            if (!window || window->currentPage() < 0)
                return false;
            switch (step) {
            case Step::HidePreview:
                if (minimised)
                    window->showMinimized();
                else
                    other.activateWindow();
                step = Step::AskAgain;
                return false;
            case Step::AskAgain:
                // Asks again only after the hiding has taken effect: the preview is minimised, or
                // the other window is active.
                if (minimised ? !window->isMinimized() : QApplication::activeWindow() != &other)
                    return false;
                catalogue.form.PreviewReport();
                secondReturned = true;
                stillOne = catalogue.form.report().previewWindow() == window;
                step = Step::AwaitFront;
                return false;
            case Step::AwaitFront:
                // Waits while generation runs and the preview is not yet active. If generation
                // ends first, frontWhileGenerating stays false and the test fails.
                if (window->isGenerating() && QApplication::activeWindow() != window)
                    return false;
                frontWhileGenerating = window->isGenerating() && !window->isMinimized();
                step = Step::Done;
                // Closing the preview lets the outer PreviewReport return.
                window->close();
                return true;
            case Step::Done:
                return true;
            }
            // Every case above returns, so this line only closes off the function for the
            // compiler.
            return true;
        });
        catalogue.form.PreviewReport();
        QVERIFY(secondReturned);
        QVERIFY(stillOne);
        QVERIFY(frontWhileGenerating);
    }

    void theToolsComeInOrderWithTheirHints()
    {
        Catalogue catalogue(3);
        ReportPreview window(catalogue.form.report());
        QStringList hints;
        for (QAction* action : window.findChild<QToolBar*>()->actions()) {
            // Only icon tools with a tooltip are listed. The close button is a push button and is
            // checked separately below.
            if (!action->isSeparator() && !action->toolTip().isEmpty() && !action->icon().isNull())
                hints << action->toolTip();
        }
        QCOMPARE(hints,
            QStringList({u"Zoom to fit"_s, u"100%"_s, u"Zoom to width"_s, u"First page"_s,
                u"Previous page"_s, u"Next page"_s, u"Last page"_s, u"Printer setup"_s, u"Print"_s,
                u"Save Report"_s, u"Load Report"_s}));
        auto* close = window.findChild<QPushButton*>(u"closeButton"_s);
        QVERIFY(close);
        QCOMPARE(close->text(), u"&Close"_s);
        // The close button comes last.
        QVERIFY(window.findChild<QToolBar*>()->widgetForAction(
                    window.findChild<QToolBar*>()->actions().last())
            == close);
    }

    // Every tool shows its picture in full colour while it can be used, and
    // grey and faded while it cannot: the two are told apart at a glance.
    void enabledAndDisabledToolsLookClearlyDifferent()
    {
        Catalogue catalogue(30);
        auto window = catalogue.completePreview();
        auto* tools = window->findChild<QToolBar*>();
        QStringList faults;
        // Every button is graded twice, forced enabled and then disabled whatever its real state.
        // Faults are collected rather than stopping at the first, so one run names every offending
        // tool.
        for (QAction* action : tools->actions()) {
            auto* button = qobject_cast<QToolButton*>(tools->widgetForAction(action));
            // The close button is skipped here, since its widget is a QPushButton and not a
            // QToolButton.
            if (!button || action->icon().isNull())
                continue;
            action->setEnabled(true);
            const IconLook enabled = lookOf(*button);
            action->setEnabled(false);
            const IconLook disabled = lookOf(*button);
            // The measures are logged for every tool, so thresholds can be judged from a passing
            // run too.
            qInfo("%-14s enabled contrast %.3f saturation %.3f, disabled contrast %.3f "
                  "saturation %.3f",
                qPrintable(action->toolTip()), enabled.contrast, enabled.saturation,
                disabled.contrast, disabled.saturation);
            // Thresholds on the 0..1 scales of lookOf. For example, an enabled contrast of 0.20
            // allows a disabled contrast of at most 0.10.
            if (enabled.saturation < 0.35)
                faults << action->toolTip() + u": pale when enabled"_s;
            if (disabled.saturation > 0.06)
                faults << action->toolTip() + u": coloured when disabled"_s;
            if (disabled.contrast > enabled.contrast / 2)
                faults << action->toolTip() + u": not faded when disabled"_s;
        }
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join(u"; "_s)));
    }

    void page1ShowsAtOnceWhateverTheCatalogueSize()
    {
        // With 100000 books, generation is far from done when page 1 appears.
        Catalogue catalogue(100000);
        QElapsedTimer clock;
        qint64 shownAfter = -1;
        bool zoomedToWidth = false;
        std::optional<bool> completed;
        Poll poll([&] {
            ReportPreview* window = catalogue.form.report().previewWindow();
            if (!window || window->currentPage() != 0)
                return false;
            // Measured from clock.start, just before PreviewReport, to the first pass that sees
            // page index 0.
            shownAfter = clock.elapsed();
            zoomedToWidth
                = window->view()->zoom() == PreviewPageView::Zoom::Width && window->isGenerating();
            // Connected before closing, so the generated signal sent when closing stops the
            // generation is caught. A value of false means the pages were not completed.
            connect(
                window, &ReportPreview::generated, [&](bool complete) { completed = complete; });
            window->close();
            return true;
        });
        clock.start();
        catalogue.form.PreviewReport();
        const qint64 total = clock.elapsed();
        qInfo("page 1 shown after %lld ms; preview closed and returned after %lld ms", shownAfter,
            total);
        QVERIFY(shownAfter >= 0);
        // Page 1 must appear within 150 ms, whatever the catalogue size; the failure message gives
        // the measured time.
        QVERIFY2(shownAfter < 150, qPrintable(QString::number(shownAfter)));
        QVERIFY(zoomedToWidth);
        // Closing stopped the generation, which left the table on its last
        // book all the same.
        QCOMPARE(completed, std::optional<bool>(false));
        QCOMPARE(catalogue.table.currentPosition(), catalogue.table.recordCount() - 1);
    }

    void theStatusBarShowsProgressInStepsAndThePagePosition()
    {
        // 600 books make 41 pages, enough progress steps to check their spacing.
        Catalogue catalogue(600);
        ReportPreview window(catalogue.form.report());
        window.show();
        QStringList progress;
        QStringList pages;
        bool printableMeanwhile = false;
        // Samples both texts on every pass while generating and appends only changes, so each list
        // is the sequence of distinct texts shown.
        Poll poll([&] {
            if (!window.isGenerating())
                return false;
            if (progress.isEmpty() || progress.last() != window.progressText())
                progress << window.progressText();
            if (pages.isEmpty() || pages.last() != window.pageText())
                pages << window.pageText();
            // Once either print tool is seen enabled during generation, the flag stays true.
            printableMeanwhile = printableMeanwhile || tool(window, u"Print"_s)->isEnabled()
                || tool(window, u"Printer setup"_s)->isEnabled();
            return false;
        });
        // generate returns when the pages are complete. The Poll keeps running afterwards, but it
        // returns early because generation has stopped.
        window.generate();

        QCOMPARE(window.pageCount(), 41); // 13 + 39 x 15 + 7
        // The progress text is cleared and the page text kept once generation ends.
        QCOMPARE(window.progressText(), QString());
        QCOMPARE(window.pageText(), u"Page 1 of 41"_s);
        QVERIFY(!printableMeanwhile);
        QVERIFY(tool(window, u"Print"_s)->isEnabled());
        QVERIFY(tool(window, u"Printer setup"_s)->isEnabled());

        // Empty progress texts are dropped before the steps are checked.
        progress.removeAll(QString());
        QVERIFY(progress.size() > 5);
        int last = 0;
        for (const QString& text : progress) {
            QVERIFY2(text.endsWith(u'%'), qPrintable(text));
            const int percent = text.chopped(1).toInt();
            // Each shown percentage is at least 5 above the one before it, starting from 0. For
            // example, 5%, 10%, 17% passes, while 5%, 8% fails.
            QVERIFY2(percent - last >= 5, qPrintable(progress.join(u' ')));
            last = percent;
        }
        // The first text sampled precedes any page and is empty. The next counts the first page
        // alone, and the total then grows as pages are made.
        QCOMPARE(pages.first(), QString());
        QCOMPARE(pages.at(1), u"Page 1 of 1"_s);
        QVERIFY(pages.contains(u"Page 1 of 2"_s));
        QVERIFY(pages.contains(u"Page 1 of 40"_s));
    }

    void keysTurnThePagesAndEscCloses()
    {
        Catalogue catalogue(60); // 5 pages
        auto window = catalogue.completePreview();
        // Made active so that the key clicks reach the preview's shortcuts.
        QApplication::setActiveWindow(window.get());
        QVERIFY(QTest::qWaitForWindowActive(window.get()));
        QCOMPARE(window->pageCount(), 5);
        // The page field is the expected zero-based page after each key. PageDown on the last page
        // and PageUp on the first page stay put, and Ctrl with either key jumps to the end in that
        // direction.
        const struct
        {
            Qt::Key key;
            Qt::KeyboardModifiers modifiers;
            int page;
        } steps[] = {
            {Qt::Key_PageDown, Qt::NoModifier, 1},
            {Qt::Key_PageDown, Qt::NoModifier, 2},
            {Qt::Key_PageUp, Qt::NoModifier, 1},
            {Qt::Key_End, Qt::NoModifier, 4},
            {Qt::Key_PageDown, Qt::NoModifier, 4},
            {Qt::Key_Home, Qt::NoModifier, 0},
            {Qt::Key_PageUp, Qt::NoModifier, 0},
            {Qt::Key_PageDown, Qt::ControlModifier, 4},
            {Qt::Key_PageUp, Qt::ControlModifier, 0},
        };
        for (const auto& step : steps) {
            QTest::keyClick(window.get(), step.key, step.modifiers);
            // The failure message names the key sequence and the page it should reach.
            QVERIFY2(window->currentPage() == step.page,
                qPrintable(QKeySequence(step.key | step.modifiers).toString() + u" to page "_s
                    + QString::number(step.page)));
        }
        // The last step left page index 0, shown counted from one.
        QCOMPARE(window->pageText(), u"Page 1 of 5"_s);
        // The spy is made before Esc, so the single closed signal it sends is counted.
        QSignalSpy closed(window.get(), &ReportPreview::closed);
        QTest::keyClick(window.get(), Qt::Key_Escape);
        QCOMPARE(closed.count(), 1);
        QVERIFY(!window->isVisible());
        // Closing discards the pages.
        QCOMPARE(window->pageCount(), 0);
    }

    void theToolsTurnPagesAndZoom()
    {
        Catalogue catalogue(30);
        auto window = catalogue.completePreview();
        tool(*window, u"Last page"_s)->trigger();
        QCOMPARE(window->pageText(), u"Page 3 of 3"_s);
        // On the last page, Next page is disabled; on the first, Previous page is disabled.
        QVERIFY(!tool(*window, u"Next page"_s)->isEnabled());
        tool(*window, u"Previous page"_s)->trigger();
        QCOMPARE(window->currentPage(), 1);
        tool(*window, u"First page"_s)->trigger();
        QCOMPARE(window->currentPage(), 0);
        QVERIFY(!tool(*window, u"Previous page"_s)->isEnabled());

        PreviewPageView* view = window->view();
        // Taken before any zoom, so the last check can tell whether zooming to width made the
        // viewport wider.
        const int room = view->viewport()->width();
        tool(*window, u"Zoom to fit"_s)->trigger();
        QVERIFY(view->paperRect().height() <= view->viewport()->height());
        tool(*window, u"100%"_s)->trigger();
        // 100% means real size: logical dots per inch over 25.4 millimetres per inch. For example,
        // 96 dpi gives about 3.78 pixels per millimetre.
        QCOMPARE(view->pixelsPerMm(), view->logicalDpiX() / 25.4);
        tool(*window, u"Zoom to width"_s)->trigger();
        // Zoom to width leaves the paper 24 pixels narrower than the viewport, within 1 pixel of
        // rounding.
        QVERIFY(qAbs(view->paperRect().width() - (view->viewport()->width() - 24)) <= 1);
        QVERIFY(view->viewport()->width() <= room);
    }

    // Maximised on the smallest screens, the preview shows every tool of
    // its toolbar and its status bar whole.
    void fitsSmallScreens_data()
    {
        QTest::addColumn<QSize>("room");
        // One row for each entry of WindowFit::smallScreens, named after the screen.
        for (const WindowFit::Screen& screen : WindowFit::smallScreens)
            QTest::newRow(screen.name) << screen.room;
    }

    void fitsSmallScreens()
    {
        QFETCH(QSize, room);
        Catalogue catalogue(30);
        const auto window = catalogue.completePreview();
        window->resize(room);
        // Delivers the posted layout requests now, so the toolbar and status bar are laid out for
        // the new size before they are measured.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        QCOMPARE(window->size(), room);
        const QStringList cut = WindowFit::cutControls(*window);
        QVERIFY2(cut.isEmpty(), qPrintable(cut.join(u", "_s)));
        auto* tools = window->findChild<QToolBar*>();
        for (QAction* action : tools->actions()) {
            const QWidget* shown = tools->widgetForAction(action);
            // QToolBar hides widgets that do not fit and moves them to its extension menu, so
            // every widget shown for an action must still be visible.
            QVERIFY2(!shown || shown->isVisible(), qPrintable(action->toolTip()));
        }
    }

    void printerSetupOffersOneCopyPortraitAndTheRangeOfThePages()
    {
        Catalogue catalogue(30);
        auto window = catalogue.completePreview();
        int minPage = -1;
        int maxPage = -1;
        int copies = -1;
        QPageLayout::Orientation orientation = QPageLayout::Landscape;
        // Reads the dialog's settings and rejects it, so nothing is printed.
        Poll poll([&] {
            auto* dialog = qobject_cast<QAbstractPrintDialog*>(QApplication::activeModalWidget());
            if (!dialog)
                return false;
            minPage = dialog->minPage();
            maxPage = dialog->maxPage();
            copies = dialog->printer()->copyCount();
            orientation = dialog->printer()->pageLayout().orientation();
            dialog->reject();
            return true;
        });
        tool(*window, u"Printer setup"_s)->trigger();
        QCOMPARE(minPage, 1);
        // The range runs over the preview's pages, counted from one: 30 books give pages 1 to 3.
        QCOMPARE(maxPage, 3);
        QCOMPARE(copies, 1);
        QCOMPARE(orientation, QPageLayout::Portrait);
    }

    void withoutAPrinterPrintProposesAPdfFile_data()
    {
        QTest::addColumn<bool>("confirmed");
        QTest::newRow("confirmed") << true;
        QTest::newRow("cancelled") << false;
    }

    // With no printer, "Print" opens the print dialog on a PDF file in the
    // catalogue's folder. Confirmed, the pages go there, and that file stays
    // chosen: the next "Print" goes there without asking. Cancelled, nothing
    // is written or chosen, and the next "Print" asks again.
    void withoutAPrinterPrintProposesAPdfFile()
    {
        QFETCH(bool, confirmed);
        Catalogue catalogue(30);
        QTemporaryDir folder;
        catalogue.form.setCatalogueFolder(folder.path());
        // The printer belongs to the report, so its settings hold for every preview made over that
        // report.
        QPrinter& printer = catalogue.form.report().printer();
        printer.setOutputFormat(QPrinter::PdfFormat); // as with no printer installed
        // With no file name set, the preview proposes its own name in the catalogue folder.
        printer.setOutputFileName(QString());
        auto window = catalogue.completePreview();
        const QString proposed = folder.filePath(u"Catalogo.pdf"_s);

        int dialogs = 0;
        bool pdfChosen = false;
        QString shownFile;
        // Returns false so that every print dialog is answered and counted, including a second
        // one.
        Poll poll([&] {
            auto* dialog = qobject_cast<QAbstractPrintDialog*>(QApplication::activeModalWidget());
            if (!dialog)
                return false;
            ++dialogs;
            pdfChosen = dialog->printer()->outputFormat() == QPrinter::PdfFormat;
            shownFile.clear();
            // The proposed file is read from the dialog's visible line edit whose text ends in
            // .pdf; if several match, the last one wins.
            for (const QLineEdit* edit : dialog->findChildren<QLineEdit*>()) {
                if (edit->isVisible() && edit->text().endsWith(u".pdf"_s))
                    shownFile = edit->text();
            }
            if (confirmed)
                dialog->accept();
            else
                dialog->reject();
            return false;
        });
        tool(*window, u"Print"_s)->trigger();
        QCOMPARE(dialogs, 1);
        QVERIFY(pdfChosen);
        QCOMPARE(shownFile, proposed);
        if (confirmed) {
            QCOMPARE(pdfPageCount(TestEnvironment::readFile(proposed)), window->pageCount());
            // Removed, so the file's presence after the second Print shows that it was written
            // again.
            QFile::remove(proposed);
        }

        tool(*window, u"Print"_s)->trigger();
        if (confirmed) {
            QCOMPARE(dialogs, 1);
            QCOMPARE(pdfPageCount(TestEnvironment::readFile(proposed)), window->pageCount());
        } else {
            QCOMPARE(dialogs, 2);
            // Cancelled both times, nothing is written in the folder.
            QVERIFY(QDir(folder.path()).isEmpty());
        }
    }

    void printsToAPdfWithAProgressWindow()
    {
        // 300 books give 21 pages, so the print passes through several progress steps.
        Catalogue catalogue(300);
        auto window = catalogue.completePreview();
        QTemporaryDir dir;
        const QString path = dir.filePath(u"stampa.pdf"_s);
        QPrinter& printer = catalogue.form.report().printer();
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(path);
        QStringList texts;
        QString caption;
        // Records each distinct text of any visible progress dialog, together with its caption.
        Poll poll([&] {
            for (QWidget* widget : QApplication::topLevelWidgets()) {
                auto* progress = qobject_cast<PrintProgressDialog*>(widget);
                if (progress && progress->isVisible()) {
                    caption = progress->windowTitle();
                    if (texts.isEmpty() || texts.last() != progress->text())
                        texts << progress->text();
                }
            }
            return false;
        });
        tool(*window, u"Print"_s)->trigger();

        QCOMPARE(pdfPageCount(TestEnvironment::readFile(path)), window->pageCount());
        QCOMPARE(caption, u"Printing progress"_s);
        QVERIFY(texts.size() > 3);
        // Two spaces separate the percentage from the word.
        const QRegularExpression form(u"^(\\d+)%  Completed$"_s);
        int last = -1;
        for (const QString& text : texts) {
            const QRegularExpressionMatch match = form.match(text);
            QVERIFY2(match.hasMatch(), qPrintable(text));
            const int percent = match.captured(1).toInt();
            // last starts at -1, so 0% may come first. After that, each value must be a multiple
            // of 5 above the one before, so 0%, 5%, 10% passes, while a repeat or 7% fails.
            QVERIFY2(percent % 5 == 0 && percent > last, qPrintable(text));
            last = percent;
        }
        // The preview keeps its pages.
        QCOMPARE(window->pageCount(), 21);
    }

    void cancelStopsThePrinting_data()
    {
        QTest::addColumn<QByteArray>("earlier");
        QTest::newRow("no earlier file") << QByteArray();
        QTest::newRow("over an earlier file") << QByteArray("%PDF-1.4 la stampa di ieri\n");
    }

    // The pages printed so far go to a file beside the chosen one, which is
    // removed: an earlier file of the chosen name stays as it was.
    void cancelStopsThePrinting()
    {
        QFETCH(QByteArray, earlier);
        // 600 books keep the print running long enough to cancel it halfway.
        Catalogue catalogue(600);
        auto window = catalogue.completePreview();
        QTemporaryDir dir;
        const QString path = dir.filePath(u"stampa.pdf"_s);
        if (!earlier.isEmpty())
            TestEnvironment::writeFile(path, earlier);
        QPrinter& printer = catalogue.form.report().printer();
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(path);
        int printed = -1;
        int lastPercent = -1;
        Poll poll([&] {
            for (QWidget* widget : QApplication::topLevelWidgets()) {
                auto* progress = qobject_cast<PrintProgressDialog*>(widget);
                if (!progress || !progress->isVisible())
                    continue;
                lastPercent = std::max(lastPercent, progress->shownPercent());
                // Acts only once, at the first pass showing 50% or more.
                if (printed < 0 && progress->shownPercent() >= 50) {
                    // The pages printed so far are in a single file named after the chosen one
                    // plus a suffix, possibly hidden. Any other count leaves printed at 0 and
                    // fails the check below.
                    const QStringList written
                        = QDir(dir.path())
                              .entryList({u"stampa.pdf.*"_s}, QDir::Files | QDir::Hidden);
                    printed = written.size() == 1
                        ? pdfPageCount(TestEnvironment::readFile(dir.filePath(written.first())))
                        : 0;
                    progress->findChild<QPushButton*>(u"cancelButton"_s)->click();
                }
            }
            return false;
        });
        tool(*window, u"Print"_s)->trigger();
        QVERIFY2(
            printed > 0 && printed < window->pageCount(), qPrintable(QString::number(printed)));
        // The dialog never showed 100% once cancelled.
        QVERIFY2(lastPercent < 100, qPrintable(QString::number(lastPercent)));
        QVERIFY(!catalogue.form.report().isBusy());
        if (earlier.isEmpty()) {
            // Without an earlier file, the partial file is removed and nothing else is left in the
            // folder.
            QVERIFY(
                QDir(dir.path()).isEmpty(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot));
        } else {
            QCOMPARE(TestEnvironment::readFile(path), earlier);
            QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden),
                QStringList {u"stampa.pdf"_s});
        }
        // The chosen file stays the printer's for the next print.
        QCOMPARE(printer.outputFileName(), path);
    }

    // A complete print takes the place of the earlier file, with its
    // permissions, and leaves nothing else behind.
    void aCompletePrintReplacesTheEarlierFile()
    {
        Catalogue catalogue(30);
        auto window = catalogue.completePreview();
        QTemporaryDir dir;
        const QString path = dir.filePath(u"stampa.pdf"_s);
        TestEnvironment::writeFile(path, "%PDF-1.4 la stampa di ieri\n");
        // Permissions unlike the usual defaults, so that keeping them is visible after the file is
        // replaced.
        const QFileDevice::Permissions permissions = QFileDevice::ReadOwner
            | QFileDevice::WriteOwner | QFileDevice::ReadUser | QFileDevice::WriteUser
            | QFileDevice::ReadGroup;
        QVERIFY(QFile::setPermissions(path, permissions));
        QPrinter& printer = catalogue.form.report().printer();
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(path);
        tool(*window, u"Print"_s)->trigger();
        // Three pages replaced the one-line earlier file.
        QCOMPARE(pdfPageCount(TestEnvironment::readFile(path)), 3);
        QCOMPARE(QFile::permissions(path), permissions);
        QCOMPARE(
            QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList {u"stampa.pdf"_s});
        QCOMPARE(printer.outputFileName(), path);
    }

    void aFileThatCannotBeWrittenStopsThePrinting_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("folder");
        QTest::addColumn<QString>("message");
        QTest::newRow("its folder is missing")
            << u"nessuna/stampa.pdf"_s << QString() << u"Cannot start printing on \"%1\""_s;
        QTest::newRow("a folder has its name")
            << u"stampa.pdf"_s << u"stampa.pdf"_s << u"Cannot create file \"%1\". Is a directory"_s;
    }

    // The message names the chosen file, not the one written meanwhile,
    // which is removed.
    void aFileThatCannotBeWrittenStopsThePrinting()
    {
        QFETCH(QString, name);
        QFETCH(QString, folder);
        QFETCH(QString, message);
        Catalogue catalogue(30);
        auto window = catalogue.completePreview();
        QTemporaryDir dir;
        // In the second row, a folder takes the chosen file's name.
        if (!folder.isEmpty())
            QVERIFY(QDir(dir.path()).mkdir(folder));
        const QString path = dir.filePath(name);
        QPrinter& printer = catalogue.form.report().printer();
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(path);
        QString shown;
        // When called directly, print throws Error rather than showing a box. If it did not throw,
        // shown would stay empty and the comparison below would fail.
        try {
            window->print();
        } catch (const Error& error) {
            shown = error.message();
        }
        QCOMPARE(shown, message.arg(path));
        QVERIFY(!catalogue.form.report().isBusy());
        QCOMPARE(printer.outputFileName(), path);
        // Only the folder made for the second row may remain; no partial file is left.
        const QStringList left = folder.isEmpty() ? QStringList() : QStringList {folder};
        QCOMPARE(QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
            left);
    }

    void savedPagesLoadBackAndPrintAsTheyAre()
    {
        Catalogue catalogue(30);
        auto window = catalogue.completePreview();
        QTemporaryDir dir;
        const QString path = dir.filePath(u"libri.trp"_s);
        QVERIFY(window->saveToFile(path));

        ReportPreview other(catalogue.form.report());
        other.show();
        // A fresh preview has no pages, so it cannot print before loading.
        QVERIFY(!tool(other, u"Print"_s)->isEnabled());
        QVERIFY(other.loadFromFile(path));
        expectSamePages(window->pages(), other.pages());
        QCOMPARE(other.currentPage(), 0);
        QCOMPARE(other.pageText(), u"Page 1 of 3"_s);
        // Loaded pages are not tied to the printer setup, which is disabled, but they can still be
        // printed.
        QVERIFY(other.showsLoadedPages());
        QVERIFY(!tool(other, u"Printer setup"_s)->isEnabled());
        QVERIFY(tool(other, u"Print"_s)->isEnabled());

        // Printed as they are: the catalogue has changed since.
        addPlainBooks(catalogue.table, 30, 100);
        const QString pdf = dir.filePath(u"libri.pdf"_s);
        QPrinter& printer = catalogue.form.report().printer();
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(pdf);
        tool(other, u"Print"_s)->trigger();
        // Still the three saved pages, not pages made from the changed table.
        QCOMPARE(pdfPageCount(TestEnvironment::readFile(pdf)), 3);
    }

    void saveReportAddsTheExtensionToANameWithoutOne_data()
    {
        // Only a missing extension is added. The report extension in any case, and any other
        // extension, stay as typed.
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("saved");
        QTest::newRow("no extension") << u"libri"_s << u"libri.trp"_s;
        QTest::newRow("the extension") << u"libri.trp"_s << u"libri.trp"_s;
        QTest::newRow("the extension in capitals") << u"LIBRI.TRP"_s << u"LIBRI.TRP"_s;
        QTest::newRow("a dot in the name") << u"libri 2024.ott"_s << u"libri 2024.ott"_s;
    }

    // So that the load dialog, which lists the report files, shows it.
    void saveReportAddsTheExtensionToANameWithoutOne()
    {
        QFETCH(QString, typed);
        QFETCH(QString, saved);
        Catalogue catalogue(30);
        auto window = catalogue.completePreview();
        QTemporaryDir dir;
        QString caption;
        // Handles the next modal widget: a file dialog gets the test folder and the typed name,
        // and any other modal is closed.
        TestEnvironment::onNextModal([&](QWidget* modal) {
            auto* dialog = qobject_cast<QFileDialog*>(modal);
            if (!dialog) {
                modal->close();
                return;
            }
            caption = dialog->windowTitle();
            dialog->setDirectory(dir.path());
            auto* name = dialog->findChild<QLineEdit*>(u"fileNameEdit"_s);
            QVERIFY(name);
            QTest::keyClicks(name, typed);
            // Return accepts the typed name and closes the dialog.
            QTest::keyClick(name, Qt::Key_Return);
        });
        tool(*window, u"Save Report"_s)->trigger();
        QCOMPARE(caption, u"Save Report"_s);
        // Exactly one file is written, under the expected name.
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList {saved});

        ReportPreview other(catalogue.form.report());
        other.show();
        QVERIFY(other.loadFromFile(dir.filePath(saved)));
        QCOMPARE(other.pageCount(), 3);
    }

    void aDamagedFileIsRefusedAndThePagesStay()
    {
        Catalogue catalogue(30);
        auto window = catalogue.completePreview();
        // Moved off the first page, so the check below can tell that the page stayed.
        window->showPage(1);
        QTemporaryDir dir;
        const QString path = dir.filePath(u"libri.trp"_s);
        QVERIFY(window->saveToFile(path));
        QByteArray bytes = TestEnvironment::readFile(path);
        // XOR with 0x55 always changes the byte, so the middle of the file is sure to differ.
        bytes[bytes.size() / 2] = char(bytes[bytes.size() / 2] ^ 0x55);
        TestEnvironment::writeFile(path, bytes);

        // Captioned like every other box of the program, not with the
        // product's name.
        QCoreApplication::setApplicationName(u"TOMARIO"_s);
        // Created before the load, which blocks while its message box is open.
        MessageBoxAnswer answer;
        QVERIFY(!window->loadFromFile(path));
        QCOMPARE(answer.text,
            u"Il file %1 e' danneggiato: le pagine del report che contiene non si possono "
            "leggere."_s.arg(QDir::toNativeSeparators(path)));
        QCOMPARE(answer.title, applicationTitle());
        QVERIFY(answer.title != u"TOMARIO"_s);
        // The refused load leaves the shown pages, the current page and the printer setup as they
        // were.
        QCOMPARE(window->pageCount(), 3);
        QCOMPARE(window->currentPage(), 1);
        QVERIFY(!window->showsLoadedPages());
        QVERIFY(tool(*window, u"Printer setup"_s)->isEnabled());
    }

    void aFileThatDoesNotExistSaysSo()
    {
        Catalogue catalogue(30);
        auto window = catalogue.completePreview();
        QTemporaryDir dir;
        MessageBoxAnswer answer;
        QVERIFY(!window->loadFromFile(dir.filePath(u"nessuno.trp"_s)));
        // A missing file gets its own message, and the preview keeps its pages on page index 0.
        QCOMPARE(answer.text, u"File does not exist"_s);
        QCOMPARE(window->pageCount(), 3);
        QCOMPARE(window->currentPage(), 0);
    }
};

// Creates the application object and runs every private slot above in order. The moc include below
// is needed because the Q_OBJECT class is defined in this file.
QTEST_MAIN(ReportPreviewTest)
#include "reportpreview_test.moc"
