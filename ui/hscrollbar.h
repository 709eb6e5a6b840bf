#pragma once

#include <QImage>
#include <QScrollBar>

namespace ui {

// A horizontal scroll bar that emits Change once after each change of its value:
// an arrow steps by 1, a click in the track by LargeChange, a key by its step,
// and a dragged thumb counts only when it is released.
class HScrollBar : public QScrollBar
{
    Q_OBJECT

public:
    HScrollBar(const QString &name, QWidget *parent, int max, int largeChange);

signals:
    void Change();

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void sliderChange(SliderChange change) override;

private:
    QRect thumbRect() const;

    // Where the thumb was last drawn: a step asks for a repaint of only it and
    // where it goes.
    QRect m_paintedThumb;
    struct ThumbLook
    {
        QSize size;
        qreal ratio = 0;
        bool focused = false;
        qint64 palette = 0;
        bool operator==(const ThumbLook &) const = default;
    };
    ThumbLook m_thumbLook;
    QImage m_thumb;
};

} // namespace ui
