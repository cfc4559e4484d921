#include "messageboxes.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTimer>

namespace MessageBoxes {

namespace {

void poll(const std::function<bool()>& ready, const std::function<void()>& action,
    const std::shared_ptr<QElapsedTimer>& clock)
{
    QTimer::singleShot(0, [ready, action, clock] {
        if (ready() || clock->elapsed() > 5000)
            return action();
        poll(ready, action, clock);
    });
}

} // namespace

void whenReady(const std::function<bool()>& ready, const std::function<void()>& action)
{
    auto clock = std::make_shared<QElapsedTimer>();
    clock->start();
    poll(ready, action, clock);
}

ModalWatch::ModalWatch()
{
    QObject::connect(&m_timer, &QTimer::timeout,
        [this] { m_opened |= QApplication::activeModalWidget() != nullptr; });
    m_timer.start(1);
}

std::shared_ptr<SeenBox> closeNext()
{
    auto seen = std::make_shared<SeenBox>();
    std::weak_ptr<SeenBox> wanted = seen;
    whenReady(
        [wanted] {
            return wanted.expired()
                || qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        },
        [wanted] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            const auto record = wanted.lock();
            if (!box || !record)
                return;
            *record
                = {true, box->icon(), box->windowTitle(), box->text(), int(box->buttons().size())};
            box->accept();
        });
    return seen;
}

} // namespace MessageBoxes
