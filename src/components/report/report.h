#pragma once

#include "components/report/reportpreview.h"
#include "components/report/reporttemplate.h"

#include <QObject>
#include <QPointer>

#include <functional>
#include <memory>

class PageStore;
class QPaintDevice;
class QPainter;
class QPrinter;
class QRect;
class QWidget;
class RecordSource;
class ReportGenerator;

// A report at run time: its template over a source of records, the printer
// with the choices confirmed in its set-up, and the busy mark that refuses a
// further preview or print while pages are being made.
class Report : public QObject
{
    Q_OBJECT

public:
    Report(const ReportTemplate& layout, RecordSource& source, QObject* parent = nullptr);
    ~Report() override;

    const ReportTemplate& layout() const { return m_layout; }
    RecordSource& source() const { return m_source; }
    bool isBusy() const { return m_busy; }

    // The printer and the choices confirmed in its set-up (A4, one copy,
    // portrait, all pages at first), kept for every later print. Its device
    // is the one preview pages are measured on, so that they break their
    // lines as the printed ones do.
    QPrinter& printer();
    // The template as the next generation uses it: in the printer's
    // orientation.
    ReportTemplate effectiveLayout();

    struct Handlers
    {
        std::function<void(int page)> pageFinished;
        std::function<void(int percent)> progress;
    };
    // Makes the pages into the store, measured on the device, letting pending
    // events run between records. Returns false when refused because the
    // report is busy, or when cancelled.
    bool generate(PageStore& pages, const QPaintDevice& device, const Handlers& handlers);
    // Stops the generation under way.
    void cancel();

    // Opens the preview window, maximised, and makes the pages into it;
    // returns when the window is closed. While a preview is open, that one
    // comes to the front instead, whether its pages are complete or still
    // being made; otherwise refused while busy.
    void preview();
    // Opens the preview window on the pages saved in a file, as preview()
    // does on pages it makes; a file that cannot be read is told and the
    // window closes again. While a preview is open, the file is shown there.
    void previewFile(const QString& path);
    ReportPreview* previewWindow() const { return m_preview; }

    // True when print can send pages: a printer is installed, or the set-up
    // chose a file.
    bool canPrint();
    // The PDF file proposed where there is no printer to print on.
    const QString& proposedOutputFile() const { return m_proposedOutputFile; }
    void setProposedOutputFile(const QString& path) { m_proposedOutputFile = path; }
    // Where print has nowhere to send pages, opens the print dialog with
    // output to the proposed PDF file chosen, so that the user sees where the
    // pages will go and may choose otherwise. True when print can send pages
    // then; a cancelled dialog leaves nothing chosen.
    bool chooseDestination(QWidget* parent, int pageCount);
    // The system's print dialog on the held printer: printer, copies,
    // orientation, page range within 1 and pageCount. True when confirmed.
    bool printerSetup(QWidget* parent, int pageCount);
    // Makes the pages again for the printer, as the job named by the title,
    // and sends those within the chosen range, with a progress window that
    // can cancel. Does nothing without a printer or while busy.
    void print(QWidget* parent);
    // Sends pages already made, as they are, the same way.
    void printPages(const PageStore& pages, QWidget* parent);

    // One page drawn by the caller on the whole paper (in device pixels),
    // sent as the job named jobName after the print dialog on the held
    // printer, whose choices of printer, copies and orientation stay for
    // later prints; the report's own job name, page range and file stay its
    // own. False when the dialog was cancelled, there is no printer, or the
    // report is busy.
    using PageDrawing = std::function<void(QPainter& painter, const QRect& paper)>;
    bool printDrawnPage(const QString& jobName, const PageDrawing& draw, QWidget* parent);
    // The same page as a PDF file: A4 in the printer's orientation, written
    // as a printed file is, complete or not at all.
    void writeDrawnPageAsPdf(
        const QString& path, const QString& title, const PageDrawing& draw, QWidget* parent);

signals:
    void busyChanged(bool busy);

private:
    class BusyMark;
    // Shows a preview window, lets fill put pages into it, and returns when
    // it closes.
    void runPreview(const std::function<void(ReportPreview&)>& fill);
    class PrintJob;

    void sendDrawnPage(QPrinter& target, const PageDrawing& draw, QWidget* parent);

    const ReportTemplate& m_layout;
    RecordSource& m_source;
    std::unique_ptr<QPrinter> m_printer;
    QString m_proposedOutputFile;
    bool m_busy = false;
    ReportGenerator* m_generator = nullptr;
    QPointer<ReportPreview> m_preview;
};
