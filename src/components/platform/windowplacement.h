#pragma once

class QScreen;
class QWidget;

// Moves a window to the centre of the screen's available area, the part that
// panels and docks leave free. Without a screen the window stays where it is.
void centreOnScreen(QWidget& window, const QScreen* screen);
