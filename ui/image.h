#pragma once

#include <QImage>
#include <QPixmap>
#include <QWidget>

namespace ui {

// An image control with Stretch on. The picture is handed over already scaled
// to the control's size in device pixels, so painting is a plain copy.
// Without a picture it paints nothing and what lies behind shows through.
class Image : public QWidget
{
    Q_OBJECT

public:
    Image(const QString &name, QWidget *parent);

    const QPixmap &picture() const { return m_picture; }
    // Emits pictureChanged when the pixels shown change.
    void setPicture(const QImage &picture);
    bool hasPicture() const { return !m_picture.isNull(); }

    // The size a picture should be decoded to, in device pixels.
    QSize devicePixelSize() const;

    // Emits shownChanged when the control is shown or hidden within its window.
    void setVisible(bool visible) override;

signals:
    void pictureChanged();
    void shownChanged();

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QPixmap m_picture;
};

} // namespace ui
