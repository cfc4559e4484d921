#pragma once

class QScreen;
class QSize;
class QWidget;

// Moves a window to the centre of the screen's available area, the part that
// panels and docks leave free. Without a screen the window stays where it is.
void centreOnScreen(QWidget& window, const QScreen* screen);

// Gives a window its designed size, or less where the screen's available area
// is too small for it and its frame, and centres it there: shown normally, the
// window with its title bar lies on the screen.
void placeOnScreen(QWidget& window, QSize designed, const QScreen* screen);
