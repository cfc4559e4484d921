#include "components/report/reportpreview.h"

#include "components/report/pagestorefile.h"
#include "components/report/previewicons.h"
#include "components/report/previewpageview.h"
#include "components/report/report.h"
#include "data/error.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QFileDialog>
#include <QKeySequence>
#include <QLabel>
#include <QMessageBox>
#include <QPrinter>
#include <QPushButton>
#include <QShortcut>
#include <QStatusBar>
#include <QToolBar>

using namespace Qt::Literals::StringLiterals;

namespace {

const QString fileSuffix = u"trp"_s;
const QString fileFilter = u"Report pages (*.trp);;All files (*)"_s;

} // namespace

ReportPreview::ReportPreview(Report& report, QWidget* parent)
    : QMainWindow(parent)
    , m_report(report)
    , m_view(new PreviewPageView(this))
    , m_progressLabel(new QLabel(this))
    , m_pageLabel(new QLabel(this))
{
    setWindowTitle(report.layout().title);
    setAttribute(Qt::WA_QuitOnClose, false);
    setCentralWidget(m_view);
    m_view->setPages(&m_pages);
    m_view->setZoom(PreviewPageView::Zoom::Width);

    auto* tools = new QToolBar(this);
    tools->setObjectName(u"previewTools"_s);
    tools->setMovable(false);
    tools->setFloatable(false);
    tools->setContextMenuPolicy(Qt::PreventContextMenu);
    tools->setIconSize(QSize(24, 24));
    addToolBar(tools);
    addTool(u"Zoom to fit"_s, previewIcon(PreviewIcon::ZoomToFit), &ReportPreview::zoomToFit);
    addTool(u"100%"_s, previewIcon(PreviewIcon::Zoom100), &ReportPreview::zoom100);
    addTool(u"Zoom to width"_s, previewIcon(PreviewIcon::ZoomToWidth), &ReportPreview::zoomToWidth);
    tools->addSeparator();
    m_firstAction
        = addTool(u"First page"_s, previewIcon(PreviewIcon::FirstPage), &ReportPreview::firstPage);
    m_previousAction = addTool(
        u"Previous page"_s, previewIcon(PreviewIcon::PreviousPage), &ReportPreview::previousPage);
    m_nextAction
        = addTool(u"Next page"_s, previewIcon(PreviewIcon::NextPage), &ReportPreview::nextPage);
    m_lastAction
        = addTool(u"Last page"_s, previewIcon(PreviewIcon::LastPage), &ReportPreview::lastPage);
    tools->addSeparator();
    m_setupAction = addTool(
        u"Printer setup"_s, previewIcon(PreviewIcon::PrinterSetup), &ReportPreview::printerSetup);
    m_printAction = addTool(u"Print"_s, previewIcon(PreviewIcon::Print), &ReportPreview::print);
    tools->addSeparator();
    m_saveAction = addTool(u"Save Report"_s, previewIcon(PreviewIcon::Save), &ReportPreview::save);
    m_loadAction = addTool(u"Load Report"_s, previewIcon(PreviewIcon::Load), &ReportPreview::load);
    tools->addSeparator();
    m_closeButton = new QPushButton(u"&Close"_s, tools);
    m_closeButton->setObjectName(u"closeButton"_s);
    m_closeButton->setFocusPolicy(Qt::NoFocus);
    tools->addWidget(m_closeButton);
    connect(m_closeButton, &QPushButton::clicked, this, &QWidget::close);

    m_progressLabel->setObjectName(u"progressLabel"_s);
    m_pageLabel->setObjectName(u"pageLabel"_s);
    m_progressLabel->setMinimumWidth(60);
    statusBar()->addWidget(m_progressLabel);
    statusBar()->addWidget(m_pageLabel, 1);
    statusBar()->setSizeGripEnabled(false);

    setUpShortcuts();
    updateActions();
    m_view->setFocus();
}

ReportPreview::~ReportPreview()
{
    if (m_generating)
        m_report.cancel();
}

QAction* ReportPreview::addTool(
    const QString& hint, const QIcon& icon, void (ReportPreview::*slot)())
{
    auto* tools = findChild<QToolBar*>(u"previewTools"_s);
    QAction* action = tools->addAction(icon, hint);
    action->setToolTip(hint);
    connect(action, &QAction::triggered, this, slot);
    return action;
}

void ReportPreview::setUpShortcuts()
{
    const struct
    {
        QKeySequence key;
        void (ReportPreview::*slot)();
    } keys[] = {
        {QKeySequence(Qt::Key_PageUp), &ReportPreview::previousPage},
        {QKeySequence(Qt::Key_PageDown), &ReportPreview::nextPage},
        {QKeySequence(Qt::Key_Home), &ReportPreview::firstPage},
        {QKeySequence(Qt::Key_End), &ReportPreview::lastPage},
        {QKeySequence(Qt::CTRL | Qt::Key_PageUp), &ReportPreview::firstPage},
        {QKeySequence(Qt::CTRL | Qt::Key_PageDown), &ReportPreview::lastPage},
    };
    for (const auto& [key, slot] : keys) {
        auto* shortcut = new QShortcut(key, this);
        connect(shortcut, &QShortcut::activated, this, slot);
    }
    auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    connect(escape, &QShortcut::activated, this, &QWidget::close);
}

void ReportPreview::generate()
{
    if (m_generating || m_closed)
        return;
    m_generating = true;
    m_complete = false;
    m_loaded = false;
    m_view->setPage(-1);
    setProgress(0);
    updatePageText();
    updateActions();
    Report::Handlers handlers;
    handlers.pageFinished = [this](int page) { pageFinished(page); };
    handlers.progress = [this](int percent) { setProgress(percent); };
    bool complete = false;
    try {
        complete = m_report.generate(m_pages, m_report.printer(), handlers);
    } catch (...) {
        m_generating = false;
        setProgress(100);
        updateActions();
        throw;
    }
    m_generating = false;
    m_complete = complete;
    setProgress(100);
    updatePageText();
    updateActions();
    emit generated(complete);
}

void ReportPreview::pageFinished(int page)
{
    if (page == 0) {
        m_view->setZoom(PreviewPageView::Zoom::Width);
        m_view->setPage(0);
    }
    updatePageText();
    updateActions();
}

// The percentage shows when it has grown by at least 5 since it was last
// shown; it is cleared at 0 and at 100.
void ReportPreview::setProgress(int percent)
{
    if (percent <= 0 || percent >= 100) {
        m_shownProgress = percent;
        m_progressLabel->clear();
    } else if (percent - m_shownProgress >= 5) {
        m_shownProgress = percent;
        m_progressLabel->setText(QString::number(percent) + u'%');
    }
}

QString ReportPreview::progressText() const
{
    return m_progressLabel->text();
}

QString ReportPreview::pageText() const
{
    return m_pageLabel->text();
}

int ReportPreview::currentPage() const
{
    return m_view->page();
}

void ReportPreview::showPage(int page)
{
    if (pageCount() == 0)
        return;
    m_view->setPage(std::clamp(page, 0, pageCount() - 1));
    updatePageText();
    updateActions();
}

void ReportPreview::updatePageText()
{
    if (pageCount() == 0 || currentPage() < 0)
        m_pageLabel->clear();
    else
        m_pageLabel->setText(u"Page %1 of %2"_s.arg(currentPage() + 1).arg(pageCount()));
}

void ReportPreview::updateActions()
{
    const int page = currentPage();
    const bool any = pageCount() > 0 && page >= 0;
    m_firstAction->setEnabled(any && page > 0);
    m_previousAction->setEnabled(any && page > 0);
    m_nextAction->setEnabled(any && page + 1 < pageCount());
    m_lastAction->setEnabled(any && page + 1 < pageCount());
    const bool done = !m_generating && (m_complete || m_loaded);
    m_setupAction->setEnabled(done && !m_loaded);
    m_printAction->setEnabled(done);
    m_saveAction->setEnabled(done && pageCount() > 0);
    m_loadAction->setEnabled(!m_generating);
}

void ReportPreview::firstPage()
{
    showPage(0);
}

void ReportPreview::previousPage()
{
    showPage(currentPage() - 1);
}

void ReportPreview::nextPage()
{
    showPage(currentPage() + 1);
}

void ReportPreview::lastPage()
{
    showPage(pageCount() - 1);
}

void ReportPreview::zoomToFit()
{
    m_view->setZoom(PreviewPageView::Zoom::Fit);
}

void ReportPreview::zoom100()
{
    m_view->setZoom(PreviewPageView::Zoom::Actual);
}

void ReportPreview::zoomToWidth()
{
    m_view->setZoom(PreviewPageView::Zoom::Width);
}

void ReportPreview::printerSetup()
{
    if (!m_setupAction->isEnabled())
        return;
    m_report.printerSetup(this, pageCount());
}

void ReportPreview::print()
{
    if (!m_printAction->isEnabled())
        return;
    // Without a printer the user sees where the pages will go: the print
    // dialog opens on a PDF file.
    if (!m_report.chooseDestination(this, pageCount()))
        return;
    if (m_loaded)
        m_report.printPages(m_pages, this);
    else
        m_report.print(this);
}

void ReportPreview::save()
{
    if (!m_saveAction->isEnabled())
        return;
    QFileDialog dialog(this, u"Save Report"_s, QString(), fileFilter);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    // A name typed without an extension gets the one the load dialog looks
    // for; the dialog asks before replacing a file of the completed name.
    dialog.setDefaultSuffix(fileSuffix);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return;
    saveToFile(dialog.selectedFiles().constFirst());
}

void ReportPreview::load()
{
    if (!m_loadAction->isEnabled())
        return;
    const QString path
        = QFileDialog::getOpenFileName(this, u"Load Report"_s, QString(), fileFilter);
    if (!path.isEmpty())
        loadFromFile(path);
}

bool ReportPreview::saveToFile(const QString& path)
{
    try {
        PageStoreFile::save(m_pages, path);
        return true;
    } catch (const Error& error) {
        showMessage(withFullStop(error.message()));
        return false;
    }
}

bool ReportPreview::loadFromFile(const QString& path)
{
    if (m_generating)
        return false;
    try {
        PageStoreFile::load(path, m_pages);
    } catch (const Error& error) {
        showMessage(error.message());
        return false;
    }
    m_loaded = true;
    m_view->setPage(-1);
    m_view->refresh();
    if (pageCount() > 0)
        m_view->setPage(0);
    updatePageText();
    updateActions();
    return true;
}

void ReportPreview::showMessage(const QString& message)
{
    QMessageBox::warning(this, applicationTitle(), message);
}

void ReportPreview::closeEvent(QCloseEvent* event)
{
    if (m_generating)
        m_report.cancel();
    m_closed = true;
    m_pages.clear();
    m_view->setPage(-1);
    QMainWindow::closeEvent(event);
    emit closed();
}
