#include "components/platform/windowplacement.h"

#include <QScreen>
#include <QStyle>
#include <QWidget>

#include <algorithm>

void centreOnScreen(QWidget& window, const QScreen* screen)
{
    if (screen)
        window.move(screen->availableGeometry().center() - window.rect().center());
}

namespace {

// The room that the window system's frame takes around a window. It is known
// only once the window is shown; until then, a title bar and borders as the
// style draws them stand in for it.
QSize frameAllowance(const QWidget& window)
{
    const QStyle* style = window.style();
    const int border = style->pixelMetric(QStyle::PM_MdiSubWindowFrameWidth, nullptr, &window);
    const int titleBar = style->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, &window);
    return {2 * border, titleBar + 2 * border};
}

// The position that keeps a span within [first, first + room): the span's
// own where it fits, else the nearest that does.
int keptWithin(int position, int span, int first, int room)
{
    return std::max(first, std::min(position, first + room - span));
}

} // namespace

void placeOnScreen(QWidget& window, QSize designed, const QScreen* screen)
{
    if (!screen) {
        window.resize(designed);
        return;
    }
    const QRect area = screen->availableGeometry();
    const QSize frame = frameAllowance(window);
    window.resize(designed.boundedTo(area.size() - frame));
    centreOnScreen(window, screen);
    // A window's position is that of its frame.
    const QSize framed = window.size() + frame;
    window.move(keptWithin(window.x(), framed.width(), area.x(), area.width()),
        keptWithin(window.y(), framed.height(), area.y(), area.height()));
}
