/*
 * Paints a small always-on-top window with a grid of enlarged screen pixels and a text below it,
 * and passes mouse and wheel input on through callbacks. setView supplies the grid's geometry and
 * showPixels the colors and text; both only schedule a repaint. place sizes the window from that
 * geometry and text, so it has to run after them for the size to fit. The callbacks must be set
 * before events arrive, as calling an empty std::function throws.
 */
#include "ui/eyedropper/magnifier.h"

#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>

namespace eyedropper {

namespace {

constexpr int gap = 16; // logical pixels between the hot spot and the magnifier
const QColor frameColor(0x40, 0x40, 0x40);

} // namespace

Magnifier::Magnifier()
    : QWidget(nullptr, Qt::Window | Qt::FramelessWindowHint | Qt::BypassWindowManagerHint
                           | Qt::WindowStaysOnTopHint | Qt::WindowDoesNotAcceptFocus)
{
    setObjectName(QStringLiteral("magnifier"));
    setWindowTitle(QStringLiteral("Tintorama magnifier"));
    setAccessibleName(QStringLiteral("Magnifier"));
    setAttribute(Qt::WA_ShowWithoutActivating);
    // Qt no longer clears the background before painting, so paintEvent has to cover the whole
    // window.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setMouseTracking(true);
    setCursor(Qt::CrossCursor);
}

void Magnifier::setView(const View &view)
{
    if (view.cell == m_view.cell && view.cells == m_view.cells && view.line == m_view.line)
        return;
    m_view = view;
    update();
}

void Magnifier::showPixels(const QImage &pixels, const QRect &frame, const QString &code, const QString &size)
{
    m_pixels = pixels;
    m_frame = frame;
    // The two spaces are a separator: sizeFor counts lines by them and paintEvent turns them into
    // a line break, so neither part may contain two spaces itself.
    const QString text = code.isEmpty() ? QStringLiteral("off screen")
                                        : size.isEmpty() ? code : code + QStringLiteral("  ") + size;
    if (text != m_text) {
        m_text = text;
        setAccessibleDescription(text);
    }
    update();
}

void Magnifier::place(QPoint hotSpot, const QScreen *screen)
{
    const qreal r = screen->devicePixelRatio();
    const QSize size = sizeFor(r);
    if (this->size() != size)
        setFixedSize(size);
    const QRect area = screen->geometry();
    // With a window 101 wide and a hot spot at x 1850 on a screen ending at 1919, 1866 + 101
    // passes 1920, so x becomes 1850 - 16 - 101 = 1733.
    QPoint at = hotSpot + QPoint(gap, gap);
    if (at.x() + size.width() > area.right() + 1)
        at.setX(hotSpot.x() - gap - size.width());
    if (at.y() + size.height() > area.bottom() + 1)
        at.setY(hotSpot.y() - gap - size.height());
    // The inner max keeps the upper bound from falling below the lower one when the window is
    // larger than the screen, which std::clamp does not allow.
    at.setX(std::clamp(at.x(), area.left(), std::max(area.left(), area.right() + 1 - size.width())));
    at.setY(std::clamp(at.y(), area.top(), std::max(area.top(), area.bottom() + 1 - size.height())));
    if (pos() != at)
        move(at);
}

void Magnifier::mousePressEvent(QMouseEvent *event)
{
    // Recorded before the callback, so that hideEvent can clear it if the callback hides the
    // window.
    m_pressed |= event->button();
    event->accept();
    pressed(event->button());
}

void Magnifier::mouseReleaseEvent(QMouseEvent *event)
{
    // A release is passed on only if its press came here too, not for a button already down when
    // the window appeared.
    const bool seen = m_pressed & event->button();
    m_pressed &= ~event->button();
    event->accept();
    if (seen)
        released(event->button());
}

void Magnifier::mouseMoveEvent(QMouseEvent *event)
{
    event->accept();
    moved();
}

void Magnifier::wheelEvent(QWheelEvent *event)
{
    event->accept();
    // Some desktops turn the wheel sideways while Shift is held.
    const QPoint d = event->angleDelta();
    m_wheel += d.y() != 0 ? d.y() : d.x();
    // A step is 120 and the remainder waits for later events: three turns of 50 make 150, which
    // gives one step and leaves 30.
    const int steps = m_wheel / 120;
    m_wheel %= 120;
    if (steps != 0)
        wheeled(steps, event->modifiers());
}

void Magnifier::hideEvent(QHideEvent *event)
{
    m_pressed = {};
    m_wheel = 0;
    QWidget::hideEvent(event);
    hidden();
}

void Magnifier::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    const qreal r = devicePixelRatioF();
    const View &v = m_view;
    // Drawn in device pixels, each cell on whole pixels, so it stays sharp
    // at any ratio and zoom.
    p.save();
    // Undoes Qt's own scaling, so that one unit is one device pixel until restore.
    p.scale(1 / r, 1 / r);
    p.fillRect(QRect(0, 0, int(std::ceil(width() * r)), int(std::ceil(height() * r))), frameColor);
    for (int dy = -v.reach(); dy <= v.reach(); ++dy) {
        for (int dx = -v.reach(); dx <= v.reach(); ++dx) {
            const QRect cell = v.cellRect(dx, dy);
            const QPoint at(dx + v.reach(), dy + v.reach());
            // Cells outside the image, as before the first showPixels, count as transparent.
            const QRgb c = m_pixels.rect().contains(at) ? m_pixels.pixel(at) : 0;
            if (qAlpha(c)) {
                p.fillRect(cell, QColor(c));
            } else {
                // Off the screens: a pattern no screen pixel gives.
                p.fillRect(cell, QColor(0x60, 0x60, 0x60));
                p.fillRect(QRect(cell.topLeft(), cell.size() / 2), QColor(0x90, 0x90, 0x90));
            }
        }
    }
    const QRect grid(v.line, v.line, v.cells * v.cell, v.cells * v.cell);
    drawFrame(p, v.cellRect(0, 0), grid);
    // The area taken; one larger than the grid is framed along the grid's
    // edge, all of what is shown being in it.
    if (m_frame.width() > 1 || m_frame.height() > 1) {
        // With the default view, a frame from -1 to 1 spans 37 to 63 on each axis.
        const QRect area = v.cellRect(m_frame.left(), m_frame.top())
                               .united(v.cellRect(m_frame.right(), m_frame.bottom()));
        drawFrame(p, area & grid, grid);
    }
    p.restore();

    // The code, and under it the area's size, if any.
    const qreal gridSide = v.side() / r;
    const QRectF textArea(0, gridSide, width(), height() - gridSide);
    p.setPen(Qt::white);
    p.drawText(textArea, Qt::AlignCenter, QString(m_text).replace(QStringLiteral("  "), QStringLiteral("\n")));
}

QSize Magnifier::sizeFor(qreal r) const
{
    const int side = int(std::ceil(m_view.side() / r));
    const int lines = m_text.contains(QStringLiteral("  ")) ? 2 : 1;
    return QSize(side, side + lines * fontMetrics().height() + 4);
}

void Magnifier::drawFrame(QPainter &p, const QRect &cells, const QRect &grid) const
{
    const int line = m_view.line;
    p.setClipRect(grid.adjusted(-line, -line, line, line));
    // For a line of 2, black falls 2 and 1 pixels outside the cells and white on their two
    // outermost pixels.
    for (int i = 0; i < line; ++i) {
        drawOutline(p, cells.adjusted(-line + i, -line + i, line - i, line - i), Qt::black);
        drawOutline(p, cells.adjusted(i, i, -i, -i), Qt::white);
    }
    p.setClipping(false);
}

void Magnifier::drawOutline(QPainter &p, const QRect &rect, const QColor &color)
{
    p.fillRect(QRect(rect.left(), rect.top(), rect.width(), 1), color);
    p.fillRect(QRect(rect.left(), rect.bottom(), rect.width(), 1), color);
    p.fillRect(QRect(rect.left(), rect.top(), 1, rect.height()), color);
    p.fillRect(QRect(rect.right(), rect.top(), 1, rect.height()), color);
}

} // namespace eyedropper
