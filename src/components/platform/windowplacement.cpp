#include "components/platform/windowplacement.h"

#include <QScreen>
#include <QWidget>

void centreOnScreen(QWidget& window, const QScreen* screen)
{
    if (screen)
        window.move(screen->availableGeometry().center() - window.rect().center());
}
