/*
 * Converts between Qt's logical screens and the server's pixels by scaling about each screen's top
 * left corner.
 */
#include "ui/eyedropper/nativescreens.h"

#include <QGuiApplication>
#include <QScreen>

#include <cmath>

namespace eyedropper {

QRect nativeGeometry(const QScreen *screen)
{
    const QRect g = screen->geometry();
    const qreal r = screen->devicePixelRatio();
    return QRect(g.topLeft(), QSize(int(std::lround(g.width() * r)), int(std::lround(g.height() * r))));
}

QScreen *screenAtNative(QPoint p)
{
    for (QScreen *s : QGuiApplication::screens()) {
        if (nativeGeometry(s).contains(p))
            return s;
    }
    return nullptr;
}

QPoint logicalOf(QPoint native, const QScreen *screen)
{
    const QPoint corner = screen->geometry().topLeft();
    const qreal r = screen->devicePixelRatio();
    // Rounds down, so every native pixel inside a logical one maps to it: at ratio 2 and corner
    // 1920, 1925 gives 1922.
    return corner + QPoint(int(std::floor((native.x() - corner.x()) / r)), int(std::floor((native.y() - corner.y()) / r)));
}

} // namespace eyedropper
