#include "app/shutdownsignals.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMessageBox>
#include <QPointer>
#include <QSocketNotifier>
#include <QTimer>

#include <cerrno>
#include <csignal>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// The signal handler may only write a byte; the event loop reads it. The pair
// is made once and never closed, since the handler stays for the life of the
// process; both ends are non-blocking, so a handler whose bytes nobody reads
// any more never waits.
int signalSockets[2] = {-1, -1};

void onSignal(int)
{
    const int savedErrno = errno;
    const char byte = 1;
    [[maybe_unused]] const ssize_t written = ::write(signalSockets[0], &byte, 1);
    errno = savedErrno;
}

const int handledSignals[] = {SIGTERM, SIGINT, SIGHUP};

bool installHandlers()
{
    static const bool installed = [] {
        if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0, signalSockets)
            != 0)
            return false;
        struct sigaction action
        {
        };
        action.sa_handler = onSignal;
        sigemptyset(&action.sa_mask);
        action.sa_flags = SA_RESTART;
        for (const int signal : handledSignals)
            ::sigaction(signal, &action, nullptr);
        return true;
    }();
    return installed;
}

// Reads the bytes of the signals that came; true when there was any.
bool drainSignals()
{
    bool any = false;
    char bytes[64];
    while (::read(signalSockets[1], bytes, sizeof bytes) > 0)
        any = true;
    return any;
}

} // namespace

ShutdownSignals::ShutdownSignals(QObject* parent)
    : QObject(parent)
{
    if (!installHandlers())
        return;
    // Signals that an earlier owner in this process left unread are not ours.
    drainSignals();
    m_notifier = new QSocketNotifier(signalSockets[1], QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &ShutdownSignals::takeSignals);
}

ShutdownSignals::~ShutdownSignals()
{
    if (m_received && QCoreApplication::instance())
        QCoreApplication::instance()->removeEventFilter(this);
}

bool ShutdownSignals::received()
{
    if (m_notifier && drainSignals())
        noteSignal();
    return m_received;
}

void ShutdownSignals::takeSignals()
{
    if (!drainSignals())
        return;
    noteSignal();
    for (QWidget* window : QApplication::topLevelWidgets()) {
        if (auto* box = qobject_cast<QMessageBox*>(window))
            answer(box);
    }
    emit shutdownRequested();
}

void ShutdownSignals::noteSignal()
{
    if (m_received)
        return;
    m_received = true;
    QCoreApplication::instance()->installEventFilter(this);
}

// Message boxes that open after a signal are answered as soon as they run.
bool ShutdownSignals::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::Show) {
        if (auto* box = qobject_cast<QMessageBox*>(watched))
            QTimer::singleShot(0, box, [box] { answer(box); });
    }
    return QObject::eventFilter(watched, event);
}

void ShutdownSignals::answer(QMessageBox* box)
{
    if (!box->isVisible())
        return;
    QPointer<QMessageBox> guard(box);
    QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QCoreApplication::sendEvent(box, &escape);
    // A box without an answer for Esc is closed all the same.
    if (guard && guard->isVisible())
        guard->reject();
}
