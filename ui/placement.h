#pragma once

#include <QMargins>
#include <QPoint>
#include <QRect>

class QWidget;

namespace ui {

// Where a window's outer rectangle (its frame, or its client area when it has
// none) goes on the available area of a screen: where it is when it fits
// there, else moved the least along each axis that brings it wholly onto the
// area. One larger than the area keeps its top and left edges on it, so that
// the title bar and the close button stay within reach.
QPoint placedOnScreen(const QRect &outer, const QRect &available);

// The available area of the screen that holds most of the rectangle; the
// primary screen's when it lies on none.
QRect availableAreaFor(const QRect &rect);

// Moves a window that keeps a place of its own the least needed to lie wholly
// on its screen, frame included. Windows the window system places are left alone.
void keepOnScreen(QWidget *window, const QMargins &frame);

} // namespace ui
