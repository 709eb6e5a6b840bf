#pragma once

#include <QPoint>
#include <QRect>

class QScreen;

// Qt's screens in the X server's own pixels, where the eyedropper reads.
namespace eyedropper {

// A screen's rectangle in the X server's pixels. Qt keeps each screen's
// corner where it is and divides only its size by the screen's ratio.
QRect nativeGeometry(const QScreen *screen);
// The screen that holds that pixel of the server's, if any.
QScreen *screenAtNative(QPoint p);
// Where that pixel of the server's lies in Qt's coordinates on screen.
QPoint logicalOf(QPoint native, const QScreen *screen);

} // namespace eyedropper
