#pragma once

#include <QSize>
#include <QStringList>

class QWidget;

// What a window must fit on the smallest screens the program runs on.
namespace WindowFit {

// The room a maximised window has under its title bar: an 800 x 600 screen,
// and a 1600 x 1000 one at scale 2, which is 800 x 500 logical pixels.
struct Screen
{
    const char* name;
    QSize room;
};
inline constexpr Screen smallScreens[] = {
    {"800 x 600", {800, 570}},
    {"1600 x 1000 at scale 2", {800, 470}},
};

// The shown controls of a window that do not show whole: cut by their parent
// or by the window's edge, each named by its object name or, without one,
// its class, with the names of its parents. What scrolls inside a scroll
// area is its own business and left out.
QStringList cutControls(const QWidget& window);

} // namespace WindowFit
