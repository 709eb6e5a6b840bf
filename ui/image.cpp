#include "ui/image.h"

#include <QPaintEvent>
#include <QPainter>

#include <cmath>

namespace ui {

Image::Image(const QString &name, QWidget *parent) : QWidget(parent)
{
    setObjectName(name);
    setFocusPolicy(Qt::NoFocus);
}

void Image::setPicture(const QImage &picture)
{
    // The same pixels at the same scale change nothing shown: no repaint, nothing to tell.
    if (m_picture.toImage() == picture
        && (picture.isNull() || m_picture.devicePixelRatio() == devicePixelRatioF()))
        return;
    m_picture = QPixmap::fromImage(picture);
    m_picture.setDevicePixelRatio(devicePixelRatioF());
    // With a picture every pixel is covered, so Qt need not paint what lies beneath.
    setAttribute(Qt::WA_OpaquePaintEvent, hasPicture());
    update();
    emit pictureChanged();
}

void Image::setVisible(bool visible)
{
    const bool wasHidden = isHidden();
    QWidget::setVisible(visible);
    if (isHidden() != wasHidden)
        emit shownChanged();
}

QSize Image::devicePixelSize() const
{
    const qreal ratio = devicePixelRatioF();
    return {static_cast<int>(std::lround(width() * ratio)), static_cast<int>(std::lround(height() * ratio))};
}

void Image::paintEvent(QPaintEvent *event)
{
    if (m_picture.isNull())
        return;
    QPainter painter(this);
    const qreal ratio = m_picture.devicePixelRatio();
    const QRect dirty = event->rect();
    // Copy only the damaged part; the picture already has the control's size.
    const QRectF source(dirty.x() * ratio, dirty.y() * ratio, dirty.width() * ratio, dirty.height() * ratio);
    painter.drawPixmap(QRectF(dirty), m_picture, source);
}

} // namespace ui
