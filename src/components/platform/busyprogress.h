#pragma once

#include <QElapsedTimer>
#include <QPointer>
#include <QString>

class QLabel;
class QProgressBar;
class QWidget;

// Shows that long work is going on in the window thread: a busy cursor and a
// small window with the text and the percentage done. Both appear only once
// the work has lasted half a second (or the delay given, in milliseconds), so
// quick work shows nothing. While the
// work runs, only the windows are painted: no input reaches the program, so
// nothing else of it runs meanwhile. Ends when destroyed.
class BusyProgress
{
public:
    // The window is captioned as the parent's window, or with caption when
    // there is no parent.
    BusyProgress(QString text, QWidget* parent, QString caption = QString(), int delay = delayMs);
    ~BusyProgress();
    BusyProgress(const BusyProgress&) = delete;
    BusyProgress& operator=(const BusyProgress&) = delete;

    // Cheap enough to call for every few thousand units of work.
    void setPercent(int percent);
    // Takes the window and the busy cursor away, as for a message box that is
    // to show; work that goes on shows them again after its own delay.
    void pause();

    // The window, once shown.
    QWidget* window() const { return m_window; }

    static constexpr int delayMs = 500;

private:
    void show();
    void paint();

    QString m_text;
    QString m_caption;
    int m_delay;
    QPointer<QWidget> m_parent;
    QElapsedTimer m_clock;
    qint64 m_paintedAt = 0;
    int m_percent = -1;
    bool m_cursor = false;
    QWidget* m_window = nullptr;
    QLabel* m_label = nullptr;
    QProgressBar* m_bar = nullptr;
};
