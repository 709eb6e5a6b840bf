#include "ui/label.h"

#include <QMouseEvent>
#include <QPainter>

namespace ui {

Label::Label(const QString &name, QWidget *parent) : QLabel(parent)
{
    setObjectName(name);
    setTextFormat(Qt::PlainText);
    setWordWrap(true);
    setAlignment(Qt::AlignLeft | Qt::AlignTop);
    setFocusPolicy(Qt::NoFocus);
    setAutoFillBackground(true);
    applyColors();
}

void Label::setCaption(const QString &caption)
{
    if (caption == text())
        return;
    setText(caption);
    emit Change();
}

void Label::setBackColor(HeldColor color)
{
    if (color == m_backColor)
        return;
    m_backColor = color;
    applyColors();
}

void Label::setForeColor(HeldColor color)
{
    if (color == m_foreColor)
        return;
    m_foreColor = color;
    applyColors();
}

void Label::setBackStyle(BackStyle style)
{
    m_backStyle = style;
    setAutoFillBackground(style == BackStyle::Opaque);
    update();
}

void Label::setSingleBorder(bool on)
{
    m_border = on;
    setContentsMargins(on ? QMargins(1, 1, 1, 1) : QMargins());
    update();
}

void Label::paintEvent(QPaintEvent *event)
{
    QLabel::paintEvent(event);
    if (m_border) {
        // The border is the window frame's black, whatever the text color.
        QPainter painter(this);
        painter.setPen(QPen(Qt::black, 0));
        painter.drawRect(rect().adjusted(0, 0, -1, -1));
    }
}

// A label is a control: a press on it is its own and does not reach the window.
void Label::mousePressEvent(QMouseEvent *event)
{
    event->accept();
}

void Label::mouseDoubleClickEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton)
        emit DblClick();
    QLabel::mouseDoubleClickEvent(event);
}

void Label::applyColors()
{
    QPalette p = palette();
    p.setColor(QPalette::Window, m_backColor.shown());
    p.setColor(QPalette::WindowText, m_foreColor.shown());
    setPalette(p);
}

} // namespace ui
