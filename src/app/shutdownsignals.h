#pragma once

#include <QObject>

class QMessageBox;
class QSocketNotifier;

// Turns SIGTERM, SIGINT and SIGHUP into a request to end the program the
// normal way, so that the catalogue is written before it ends.
//
// The signals stay caught for the rest of the process, also while the
// catalogue is written and after this object is gone: a signal then changes
// nothing, so a second one cannot cut the save short. A signal that comes
// while a message box is open answers it as Esc would; once one has come,
// every message box that opens is answered so, so that nothing waits for a
// user who is not there.
class ShutdownSignals : public QObject
{
    Q_OBJECT

public:
    explicit ShutdownSignals(QObject* parent = nullptr);
    ~ShutdownSignals() override;

    // Whether a signal has come, including one that waits to be seen by the
    // event loop.
    bool received();

signals:
    void shutdownRequested();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void takeSignals();
    void noteSignal();
    static void answer(QMessageBox* box);

    QSocketNotifier* m_notifier = nullptr;
    bool m_received = false;
};
