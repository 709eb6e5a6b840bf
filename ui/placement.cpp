/*
 * Clamps a window, frame included, onto the available area of the screen it overlaps most, working
 * out each axis on its own and applying the resulting offset to the client geometry.
 */
#include "ui/placement.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

namespace ui {

namespace {

int placedAlong(int start, int length, int areaStart, int areaLength)
{
    // The far edge goes first so that the near edge wins when both cannot fit: on 0 to 1920, start
    // 1800 with length 400 becomes 1520, while length 2000 gives -80 and then 0.
    if (start + length > areaStart + areaLength)
        start = areaStart + areaLength - length;
    return start < areaStart ? areaStart : start;
}

} // namespace

QPoint placedOnScreen(const QRect &outer, const QRect &available)
{
    return {placedAlong(outer.x(), outer.width(), available.x(), available.width()),
            placedAlong(outer.y(), outer.height(), available.y(), available.height())};
}

QRect availableAreaFor(const QRect &rect)
{
    QScreen *best = nullptr;
    qint64 bestArea = 0;
    const auto screens = QGuiApplication::screens();
    for (QScreen *screen : screens) {
        const QRect common = screen->geometry().intersected(rect);
        const qint64 area = qint64(common.width()) * common.height();
        // Strictly greater, so a screen without overlap is not chosen and a tie keeps the earlier
        // one.
        if (area > bestArea) {
            best = screen;
            bestArea = area;
        }
    }
    if (!best)
        best = QGuiApplication::primaryScreen();
    return best ? best->availableGeometry() : QRect();
}

void keepOnScreen(QWidget *window, const QMargins &frame)
{
    if (!window->testAttribute(Qt::WA_Moved))
        return;
    const QRect outer = window->geometry().marginsAdded(frame);
    const QRect available = availableAreaFor(outer);
    if (available.isEmpty())
        return;
    const QPoint placed = placedOnScreen(outer, available);
    // The client area keeps being what is placed, as the design rectangle is.
    if (placed != outer.topLeft())
        window->setGeometry(window->geometry().translated(placed - outer.topLeft()));
}

} // namespace ui
