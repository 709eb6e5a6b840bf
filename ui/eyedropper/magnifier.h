#pragma once

#include "ui/eyedropper/view.h"

#include <QImage>
#include <QRect>
#include <QString>
#include <QWidget>

#include <functional>

class QPainter;

namespace eyedropper {

// The small window beside the pointer. While picking it holds the pointer and
// the keyboard, so every click and key comes to it, wherever the pointer is.
class Magnifier : public QWidget
{
public:
    std::function<void()> moved;
    std::function<void(Qt::MouseButton)> pressed;
    std::function<void(Qt::MouseButton)> released;
    std::function<void(int steps, Qt::KeyboardModifiers)> wheeled;
    std::function<void()> hidden;

    Magnifier();

    void setView(const View &view);

    // pixels: the view's cells around the hot spot, transparent where there is
    // none; frame: the cells taken, counted from the hot spot; code: their
    // color, empty off the screens; size: the area's size in words, if more
    // than one pixel.
    void showPixels(const QImage &pixels, const QRect &frame, const QString &code, const QString &size);

    // What it says under the cells: the code taken, and the area's size.
    QString text() const { return m_text; }

    // Beside the hot spot, on the screen it is on, turned to the other side
    // near an edge so that it stays on that screen and off the pixels it shows.
    void place(QPoint hotSpot, const QScreen *screen);

protected:
    void mousePressEvent(QMouseEvent *event) override;

    // A click ends on its release, so that no release is left over for the
    // window under the pointer once the grab is gone.
    void mouseReleaseEvent(QMouseEvent *event) override;

    void mouseMoveEvent(QMouseEvent *event) override;

    void wheelEvent(QWheelEvent *event) override;

    void hideEvent(QHideEvent *event) override;

    void paintEvent(QPaintEvent *) override;

private:
    QSize sizeFor(qreal r) const;

    // A black line outside the cells and a white one inside, each as thick as
    // the view's line, cut where the grid ends.
    void drawFrame(QPainter &p, const QRect &cells, const QRect &grid) const;

    static void drawOutline(QPainter &p, const QRect &rect, const QColor &color);

    View m_view;
    QImage m_pixels;
    QRect m_frame;
    QString m_text;
    Qt::MouseButtons m_pressed;
    int m_wheel = 0;
};

} // namespace eyedropper
