#include "components/report/report.h"

#include "components/report/pagerenderer.h"
#include "components/report/pagestore.h"
#include "components/report/printprogressdialog.h"
#include "components/report/recordsource.h"
#include "components/report/reportgenerator.h"
#include "components/report/reportpreview.h"
#include "data/atomicfile.h"
#include "data/error.h"

#include <QApplication>
#include <QDir>
#include <QEventLoop>
#include <QFileInfo>
#include <QPageSize>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QTemporaryFile>

#include <filesystem>
#include <system_error>

using namespace Qt::Literals::StringLiterals;

class Report::BusyMark
{
public:
    explicit BusyMark(Report& report)
        : m_report(report)
    {
        m_report.m_busy = true;
        emit m_report.busyChanged(true);
    }
    ~BusyMark()
    {
        m_report.m_busy = false;
        emit m_report.busyChanged(false);
    }

private:
    Report& m_report;
};

// Sends pages to the printer as they come: those within the chosen range,
// each on a new sheet after the first. Printing to a file writes a temporary
// file beside it, which takes the file's name only when the job is complete:
// a cancelled or failed job leaves an earlier file of that name as it was.
class Report::PrintJob
{
public:
    using Render = std::function<void(QPainter& painter, int page)>;

    PrintJob(QPrinter& printer, const PageStore& pages)
        : PrintJob(printer, [renderer = PageRenderer(pages)](QPainter& painter, int page) {
            renderer.renderActualSize(painter, page);
        })
    { }

    PrintJob(QPrinter& printer, Render render)
        : m_printer(printer)
        , m_render(std::move(render))
        , m_target(printer.outputFileName())
    {
        if (printer.printRange() == QPrinter::PageRange) {
            m_from = printer.fromPage();
            m_to = printer.toPage();
        }
    }

    ~PrintJob()
    {
        if (m_painter.isActive()) {
            m_printer.abort();
            m_painter.end();
        }
        restoreTarget();
    }

    bool inRange(int page) const
    {
        const int number = page + 1;
        return (m_from <= 0 || number >= m_from) && (m_to <= 0 || number <= m_to);
    }

    // False when the job could not start.
    bool send(int page)
    {
        if (!inRange(page))
            return true;
        if (!m_painter.isActive()) {
            if (!writeToTemporaryFile() || !m_painter.begin(&m_printer)) {
                restoreTarget();
                return false;
            }
        } else {
            m_printer.newPage();
        }
        m_render(m_painter, page);
        return true;
    }

    // Ends the job; a complete job to a file then takes the file's name.
    void finish(bool complete)
    {
        if (!m_painter.isActive())
            return;
        if (!complete)
            m_printer.abort();
        const bool ended = m_painter.end();
        restoreTarget();
        if (!complete || !m_temporary)
            return;
        if (!ended)
            throw Error(u"Stream write error"_s);
        replaceTarget();
    }

private:
    // The printer writes to a new file in the target's folder, with the
    // target's permissions when it exists.
    bool writeToTemporaryFile()
    {
        if (m_target.isEmpty())
            return true;
        m_temporary = std::make_unique<QTemporaryFile>(m_target + u".XXXXXX"_s);
        if (!m_temporary->open())
            return false;
        m_temporary->close();
        const QFileInfo target(m_target);
        const QFileDevice::Permissions usual = QFileDevice::ReadOwner | QFileDevice::WriteOwner
            | QFileDevice::ReadGroup | QFileDevice::ReadOther;
        m_temporary->setPermissions(target.exists() ? target.permissions() : usual);
        m_printer.setOutputFileName(m_temporary->fileName());
        return true;
    }

    void restoreTarget()
    {
        if (m_printer.outputFileName() != m_target)
            m_printer.setOutputFileName(m_target);
    }

    // Renames the written file over the target in one step.
    void replaceTarget()
    {
        std::error_code failure;
        std::filesystem::rename(QFileInfo(m_temporary->fileName()).filesystemAbsoluteFilePath(),
            QFileInfo(m_target).filesystemAbsoluteFilePath(), failure);
        if (failure)
            throw Error(
                cannotCreateFileMessage(m_target, QString::fromLocal8Bit(failure.message())));
        m_temporary->setAutoRemove(false);
    }

    QPrinter& m_printer;
    Render m_render;
    const QString m_target;
    std::unique_ptr<QTemporaryFile> m_temporary;
    QPainter m_painter;
    int m_from = 0;
    int m_to = 0;
};

namespace {

Error printingFailed(const QPrinter& printer)
{
    const QString target
        = printer.printerName().isEmpty() ? printer.outputFileName() : printer.printerName();
    return Error(u"Cannot start printing on \"%1\""_s.arg(target));
}

void bringToFront(QWidget& window)
{
    if (window.isMinimized())
        window.setWindowState(window.windowState() & ~Qt::WindowMinimized);
    window.raise();
    window.activateWindow();
}

} // namespace

Report::Report(const ReportTemplate& layout, RecordSource& source, QObject* parent)
    : QObject(parent)
    , m_layout(layout)
    , m_source(source)
{ }

Report::~Report()
{
    if (m_preview)
        m_preview->close();
}

QPrinter& Report::printer()
{
    if (!m_printer) {
        m_printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
        m_printer->setPageSize(QPageSize(QPageSize::A4));
        m_printer->setPageOrientation(m_layout.page.orientation);
        m_printer->setCopyCount(1);
        m_printer->setDuplex(QPrinter::DuplexNone);
        m_printer->setPaperSource(QPrinter::Auto);
        m_printer->setPrintRange(QPrinter::AllPages);
        m_printer->setFullPage(true);
        m_printer->setDocName(m_layout.title);
    }
    return *m_printer;
}

ReportTemplate Report::effectiveLayout()
{
    ReportTemplate layout = m_layout;
    layout.page.orientation = printer().pageLayout().orientation();
    return layout;
}

bool Report::generate(PageStore& pages, const QPaintDevice& device, const Handlers& handlers)
{
    if (m_busy)
        return false;
    BusyMark busy(*this);
    const ReportTemplate layout = effectiveLayout();
    ReportGenerator generator(layout, m_source, device, pages);
    generator.onPageFinished = handlers.pageFinished;
    generator.onProgress = handlers.progress;
    m_generator = &generator;
    struct Reset
    {
        ReportGenerator*& generator;
        ~Reset() { generator = nullptr; }
    } reset {m_generator};
    return generator.run();
}

void Report::cancel()
{
    if (m_generator)
        m_generator->cancel();
}

void Report::preview()
{
    // The open preview comes to the front, also while its pages are still
    // being made or printed.
    if (m_preview) {
        bringToFront(*m_preview);
        return;
    }
    if (m_busy)
        return;
    runPreview([](ReportPreview& window) { window.generate(); });
}

void Report::previewFile(const QString& path)
{
    if (m_preview) {
        bringToFront(*m_preview);
        m_preview->loadFromFile(path);
        return;
    }
    runPreview([&path](ReportPreview& window) {
        if (!window.loadFromFile(path))
            window.close();
    });
}

void Report::runPreview(const std::function<void(ReportPreview&)>& fill)
{
    ReportPreview window(*this);
    m_preview = &window;
    QEventLoop loop;
    connect(&window, &ReportPreview::closed, &loop, &QEventLoop::quit);
    // The program's last window closed: the preview goes with it.
    connect(qApp, &QGuiApplication::lastWindowClosed, &window, &QWidget::close);
    window.showMaximized();
    fill(window);
    if (window.isVisible())
        loop.exec();
    m_preview = nullptr;
}

bool Report::canPrint()
{
    QPrinter& p = printer();
    if (p.outputFormat() == QPrinter::PdfFormat)
        return !p.outputFileName().isEmpty();
    return !p.printerName().isEmpty();
}

bool Report::chooseDestination(QWidget* parent, int pageCount)
{
    if (canPrint())
        return true;
    QPrinter& p = printer();
    const QPrinter::OutputFormat format = p.outputFormat();
    p.setOutputFormat(QPrinter::PdfFormat);
    p.setOutputFileName(m_proposedOutputFile);
    if (printerSetup(parent, pageCount) && canPrint())
        return true;
    p.setOutputFileName(QString());
    p.setOutputFormat(format);
    return false;
}

bool Report::printerSetup(QWidget* parent, int pageCount)
{
    QPrintDialog dialog(&printer(), parent);
    dialog.setOption(QAbstractPrintDialog::PrintPageRange, true);
    dialog.setOption(QAbstractPrintDialog::PrintToFile, true);
    dialog.setOption(QAbstractPrintDialog::PrintCollateCopies, true);
    dialog.setOption(QAbstractPrintDialog::PrintSelection, false);
    dialog.setOption(QAbstractPrintDialog::PrintCurrentPage, false);
    dialog.setMinMax(1, std::max(1, pageCount));
    return dialog.exec() == QDialog::Accepted;
}

void Report::print(QWidget* parent)
{
    if (m_busy || !canPrint())
        return;
    QPrinter& p = printer();
    p.setDocName(m_layout.title);
    p.setFullPage(true);

    PrintProgressDialog progress(parent);
    connect(&progress, &PrintProgressDialog::cancelled, this, &Report::cancel);
    progress.show();

    PageStore pages;
    PrintJob job(p, pages);
    bool failed = false;
    Handlers handlers;
    handlers.pageFinished = [&](int page) {
        if (!failed && !job.send(page)) {
            failed = true;
            cancel();
        }
        pages.releasePage(page);
    };
    handlers.progress = [&](int percent) { progress.setPercent(percent); };
    const bool complete = generate(pages, p, handlers);
    job.finish(complete);
    if (failed)
        throw printingFailed(p);
}

void Report::printPages(const PageStore& pages, QWidget* parent)
{
    if (m_busy || !canPrint() || pages.pageCount() == 0)
        return;
    BusyMark busy(*this);
    QPrinter& p = printer();
    p.setDocName(m_layout.title);
    p.setFullPage(true);
    // The sheets take the pages' own orientation; the choice of the set-up
    // stays for later generations.
    const QPageLayout::Orientation chosen = p.pageLayout().orientation();
    p.setPageOrientation(
        pages.paperWidth() > pages.paperLength() ? QPageLayout::Landscape : QPageLayout::Portrait);
    struct Restore
    {
        QPrinter& printer;
        QPageLayout::Orientation orientation;
        ~Restore() { printer.setPageOrientation(orientation); }
    } restore {p, chosen};

    PrintProgressDialog progress(parent);
    bool cancelled = false;
    connect(&progress, &PrintProgressDialog::cancelled, this, [&cancelled] { cancelled = true; });
    progress.show();

    PrintJob job(p, pages);
    const int count = pages.pageCount();
    for (int page = 0; page < count && !cancelled; ++page) {
        QCoreApplication::processEvents();
        if (cancelled)
            break;
        if (!job.send(page)) {
            job.finish(false);
            throw printingFailed(p);
        }
        progress.setPercent((page + 1) * 100 / count);
    }
    job.finish(!cancelled);
}

// The print dialog suggests a file named after the job, beside the report's
// own; whatever is chosen there, the report keeps its job name, its page
// range and its file (or, when the printer now writes files and the report
// had none, one named after the report beside the job's).
bool Report::printDrawnPage(const QString& jobName, const PageDrawing& draw, QWidget* parent)
{
    if (m_busy)
        return false;
    QPrinter& p = printer();
    struct Restore
    {
        QPrinter& printer;
        QString name;
        QString file;
        QPrinter::PrintRange range;
        ~Restore()
        {
            printer.setDocName(name);
            printer.setPrintRange(range);
            if (printer.outputFormat() != QPrinter::PdfFormat)
                return;
            if (file.isEmpty()) {
                const QFileInfo job(printer.outputFileName());
                file = job.dir().filePath(name + u".pdf"_s);
            }
            printer.setOutputFileName(file);
        }
    } restore {p, m_layout.title, p.outputFileName(), p.printRange()};
    p.setDocName(jobName);
    if (!p.outputFileName().isEmpty())
        p.setOutputFileName(QFileInfo(p.outputFileName()).dir().filePath(jobName + u".pdf"_s));
    p.setPrintRange(QPrinter::AllPages);
    if (!printerSetup(parent, 1) || !canPrint())
        return false;
    // The one page is printed whatever range was chosen.
    p.setPrintRange(QPrinter::AllPages);
    p.setFullPage(true);
    sendDrawnPage(p, draw, parent);
    return true;
}

void Report::writeDrawnPageAsPdf(
    const QString& path, const QString& title, const PageDrawing& draw, QWidget* parent)
{
    if (m_busy)
        return;
    QPrinter pdf(QPrinter::HighResolution);
    pdf.setOutputFormat(QPrinter::PdfFormat);
    pdf.setOutputFileName(path);
    pdf.setPageSize(QPageSize(QPageSize::A4));
    pdf.setPageOrientation(printer().pageLayout().orientation());
    pdf.setFullPage(true);
    pdf.setDocName(title);
    pdf.setCreator(QCoreApplication::applicationName());
    sendDrawnPage(pdf, draw, parent);
}

void Report::sendDrawnPage(QPrinter& target, const PageDrawing& draw, QWidget* parent)
{
    BusyMark busy(*this);
    PrintProgressDialog progress(parent);
    progress.show();
    PrintJob job(target, [&draw, &target](QPainter& painter, int) {
        draw(painter, target.pageLayout().fullRectPixels(target.resolution()));
    });
    if (!job.send(0)) {
        job.finish(false);
        throw printingFailed(target);
    }
    progress.setPercent(100);
    job.finish(true);
}
