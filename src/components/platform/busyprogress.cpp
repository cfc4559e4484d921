#include "components/platform/busyprogress.h"

#include "components/platform/windowplacement.h"

#include <QApplication>
#include <QLabel>
#include <QProgressBar>
#include <QVBoxLayout>

#include <algorithm>

using namespace Qt::Literals::StringLiterals;

namespace {

// Paints and shows windows, and nothing else: no input, no notifier.
void paintWindows()
{
    QCoreApplication::processEvents(
        QEventLoop::ExcludeUserInputEvents | QEventLoop::ExcludeSocketNotifiers);
}

constexpr qint64 repaintEveryMs = 100;

} // namespace

BusyProgress::BusyProgress(QString text, QWidget* parent, QString caption, int delay)
    : m_text(std::move(text))
    , m_caption(parent ? parent->window()->windowTitle() : std::move(caption))
    , m_delay(delay)
    , m_parent(parent)
{
    m_clock.start();
}

BusyProgress::~BusyProgress()
{
    pause();
}

void BusyProgress::pause()
{
    delete m_window;
    m_window = nullptr;
    m_label = nullptr;
    m_bar = nullptr;
    if (m_cursor)
        QApplication::restoreOverrideCursor();
    m_cursor = false;
    m_percent = -1;
    m_paintedAt = 0;
    m_clock.restart();
}

void BusyProgress::setPercent(int percent)
{
    percent = std::clamp(percent, 0, 100);
    if (percent == m_percent)
        return;
    m_percent = percent;
    if (m_clock.elapsed() < m_delay)
        return;
    if (!m_window)
        show();
    else if (m_clock.elapsed() - m_paintedAt >= repaintEveryMs)
        paint();
}

void BusyProgress::show()
{
    QApplication::setOverrideCursor(Qt::WaitCursor);
    m_cursor = true;
    m_window = new QWidget(m_parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    m_window->setObjectName(u"BusyProgress"_s);
    m_window->setWindowTitle(m_caption);
    m_window->setWindowModality(Qt::ApplicationModal);
    auto* layout = new QVBoxLayout(m_window);
    m_label = new QLabel(m_text, m_window);
    m_bar = new QProgressBar(m_window);
    m_bar->setRange(0, 100);
    m_bar->setMinimumWidth(320);
    layout->addWidget(m_label);
    layout->addWidget(m_bar);
    m_window->adjustSize();
    centreOnScreen(*m_window, m_parent ? m_parent->screen() : QGuiApplication::primaryScreen());
    m_window->show();
    // It shows at once how far the work has gone.
    paint();
}

void BusyProgress::paint()
{
    m_bar->setValue(m_percent);
    paintWindows();
    m_paintedAt = m_clock.elapsed();
}
