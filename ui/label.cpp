#include "ui/label.h"

#include <QMouseEvent>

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
    setFrameStyle(on ? QFrame::Box | QFrame::Plain : QFrame::NoFrame);
    setLineWidth(1);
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
    // A plain box border is drawn in the text color; keep it black as the platform draws it.
    setPalette(p);
}

} // namespace ui
