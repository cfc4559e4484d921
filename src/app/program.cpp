#include "app/program.h"

#include "app/application.h"
#include "app/entrydialog.h"
#include "app/mainwindow.h"
#include "app/programlock.h"
#include "app/shutdownsignals.h"
#include "components/grid/bandedgrid.h"
#include "components/grid/gridfilter.h"
#include "components/platform/busyprogress.h"
#include "data/error.h"
#include "listings/html/cellstyle.h"
#include "listings/report/catalogreport.h"
#include "lookup/isbnlookup.h"

#include <QDir>
#include <QFileInfo>
#include <QTimer>

using namespace Qt::Literals::StringLiterals;

TomarioProgram::TomarioProgram(Options options)
    : m_options(std::move(options))
{
    if (!m_options.report) {
        m_options.report = &Application::showErrorBox;
        if (!m_options.inform)
            m_options.inform = &Application::showMessage;
        if (!m_options.ask) {
            m_options.ask = [](const TDM1::Question& question) {
                return Application::askQuestion(question.text, question.yes, question.no);
            };
        }
    }
}

TomarioProgram::~TomarioProgram()
{
    finish();
}

bool TomarioProgram::start()
{
    // A signal that comes while the catalogue loads, or while a start-up box
    // is open, answers the box and ends the program once start-up is done.
    m_signals = std::make_unique<ShutdownSignals>();
    m_lock = std::make_unique<ProgramLock>(catalogueDir());
    if (!m_lock->acquire()) {
        m_lock.reset();
        m_options.report(ProgramLock::refusalMessage());
        return false;
    }
    // The system colours of the cells' default look are those of start-up.
    rememberDefaultCellStyleColours(QApplication::palette());

    // A large catalogue takes a while to load: the user sees it is loading.
    // The progress goes away before any box of the start-up shows.
    auto loading = std::make_shared<BusyProgress>(u"Caricamento del catalogo..."_s, nullptr,
        Application::title(), m_options.loadProgressDelayMs);
    const std::weak_ptr<BusyProgress> progress = loading;
    auto pauseProgress = [progress] {
        if (const auto shown = progress.lock())
            shown->pause();
    };
    TDM1::Options dm;
    dm.executablePath = m_options.executablePath;
    dm.catalogueDir = m_options.catalogueDir;
    dm.settings = m_options.settings;
    dm.report = [pauseProgress, report = m_options.report](const QString& message) {
        pauseProgress();
        report(message);
    };
    if (m_options.inform) {
        dm.inform = [pauseProgress, inform = m_options.inform](const QString& message) {
            pauseProgress();
            inform(message);
        };
    }
    if (m_options.ask) {
        dm.ask = [pauseProgress, ask = m_options.ask](const TDM1::Question& question) {
            pauseProgress();
            return ask(question);
        };
    }
    dm.loadProgress = [progress](int percent) {
        if (const auto shown = progress.lock())
            shown->setPercent(percent);
    };
    m_dm1 = std::make_unique<TDM1>(std::move(dm));
    m_dm1->DataModuleCreate();
    loading.reset();

    m_ffmain = std::make_unique<TFFMAIN>(*m_dm1);
    // The entry dialog and the report form stay hidden; the main window's
    // commands use them.
    m_fmfscad = std::make_unique<TFMFSCAD>(m_dm1->ScadData);
    m_lookup = std::make_unique<IsbnLookup>(m_options.lookup);
    m_fmfscad->setBookLookup(m_lookup.get());
    m_ffmain->setEntryForm(m_fmfscad.get());
    m_ffqrstscad = std::make_unique<TFFQRSTSCAD>(m_dm1->ScadData);
    m_ffqrstscad->setCatalogueFolder(m_dm1->ProgramDir);
    m_ffmain->setReportForm(m_ffqrstscad.get());
    // Closing the main window ends the program, whatever else is open.
    QObject::connect(m_ffmain.get(), &TFFMAIN::closed, qApp, &QCoreApplication::quit);

    QObject::connect(
        m_signals.get(), &ShutdownSignals::shutdownRequested, m_ffmain.get(), &QWidget::close);
    QObject::connect(qApp, &QGuiApplication::commitDataRequest, m_ffmain.get(), &QWidget::close);
    return true;
}

int TomarioProgram::run()
{
    // A signal that came during start-up ends the program before its window
    // shows.
    int result = 0;
    if (!m_signals->received()) {
        m_ffmain->showMaximized();
        if (!m_fileToOpen.isEmpty()) {
            QTimer::singleShot(0, m_ffmain.get(), [this] { openFile(m_fileToOpen); });
        }
        result = QCoreApplication::exec();
    }
    finish();
    return result;
}

QString TomarioProgram::catalogueDir() const
{
    return m_options.catalogueDir.isEmpty() ? programDirOf(m_options.executablePath)
                                            : folderPathOf(m_options.catalogueDir);
}

void TomarioProgram::openFile(const QString& path)
{
    const QString suffix = QFileInfo(path).suffix().toLower();
    if (suffix == u"flt"_s) {
        m_ffmain->cxGrid1->filter().editFilter(path);
    } else if (suffix == u"trp"_s) {
        m_ffqrstscad->report().previewFile(path);
    } else {
        throw Error(u"Il file \"%1\" non e' un filtro (.flt) ne' un file di pagine di stampa "
                    "(.trp): TOMARIO non lo apre"_s.arg(QDir::toNativeSeparators(path)));
    }
}

void TomarioProgram::finish()
{
    if (!m_dm1)
        return;
    m_ffqrstscad.reset();
    m_fmfscad.reset();
    m_lookup.reset();
    m_ffmain.reset();
    // Signals stay caught while the catalogue is written, and answer the
    // boxes that the shutdown may show.
    m_dm1->DataModuleDestroy();
    m_dm1.reset();
    m_lock.reset();
    m_signals.reset();
}
