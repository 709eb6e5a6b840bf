#include "ui/label.h"

#include <QAccessible>
#include <QMouseEvent>
#include <QPainter>

namespace ui {

namespace {

// Tells assistive technology that the label's text changed from before to
// what it reads now. Sends nothing while no assistive technology listens, so
// that without one a slider step costs nothing here.
void spokenTextChanged(Label *label, const QString &before)
{
    if (!QAccessible::isActive())
        return;
    const QString after = label->spokenText();
    if (after == before)
        return;
    QAccessibleTextUpdateEvent event(label, 0, before, after);
    QAccessible::updateAccessibility(&event);
}

} // namespace

Label::Label(const QString &name, QWidget *parent) : QLabel(parent)
{
    setObjectName(name);
    setTextFormat(Qt::PlainText);
    setWordWrap(true);
    setAlignment(Qt::AlignLeft | Qt::AlignTop);
    setFocusPolicy(Qt::NoFocus);
    // The label paints its own background and never uses the palette's.
    setAutoFillBackground(false);
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void Label::setCaption(const QString &caption)
{
    if (caption == text())
        return;
    const QString spoken = spokenText();
    setText(caption);
    spokenTextChanged(this, spoken);
    emit Change();
}

QString Label::spokenText() const
{
    return m_hasSpokenText ? m_spokenText : caption();
}

void Label::setSpokenText(const QString &text)
{
    const QString before = spokenText();
    m_spokenText = text;
    m_hasSpokenText = true;
    spokenTextChanged(this, before);
}

void Label::setBackColor(HeldColor color)
{
    if (color == m_backColor)
        return;
    m_backColor = color;
    if (m_backStyle == BackStyle::Opaque)
        update();
    emit colorChanged();
}

void Label::setForeColor(HeldColor color)
{
    if (color == m_foreColor)
        return;
    m_foreColor = color;
    // A new text color changes only the pixels that the glyphs cover.
    if (!text().isEmpty())
        update(m_captionPainter.changedByColor(contentsRect()));
    emit colorChanged();
}

void Label::setBackStyle(BackStyle style)
{
    m_backStyle = style;
    // Only an opaque label covers every pixel; behind a transparent one Qt paints what lies beneath.
    setAttribute(Qt::WA_OpaquePaintEvent, style == BackStyle::Opaque);
    update();
}

void Label::setSingleBorder(bool on)
{
    m_border = on;
    setContentsMargins(on ? QMargins(1, 1, 1, 1) : QMargins());
    update();
}

void Label::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::FontChange)
        m_captionPainter.fontChanged();
    QLabel::changeEvent(event);
}

void Label::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    const qreal ratio = painter.device()->devicePixelRatioF();
    const bool whole = ratio == int(ratio);
    // At whole device pixels the border is the margin around the contents: an
    // opaque label fills it black and the contents in its back color.
    const bool borderFirst = m_border && whole && m_backStyle == BackStyle::Opaque;
    if (borderFirst) {
        painter.fillRect(rect(), Qt::black);
        painter.fillRect(contentsRect(), m_backColor.shown());
    } else if (m_backStyle == BackStyle::Opaque) {
        painter.fillRect(rect(), m_backColor.shown());
    }
    if (!text().isEmpty())
        m_captionPainter.draw(painter, *this, m_foreColor.shown(), m_border);
    if (m_border && !borderFirst) {
        // The border is the window frame's black, whatever the text color, and
        // whole device pixels wide: at 1.5 times it takes one, so that the
        // caption keeps its margin, where a pixel and a half would round to two.
        painter.setClipping(false);
        const int line = whole ? 1 : qMax(1, int(ratio));
        if (!whole)
            painter.setWorldTransform(QTransform::fromScale(1 / ratio, 1 / ratio));
        const QRect r = whole ? rect() : QRect(0, 0, qRound(width() * ratio), qRound(height() * ratio));
        painter.fillRect(QRect(r.left(), r.top(), r.width(), line), Qt::black);
        painter.fillRect(QRect(r.left(), r.bottom() + 1 - line, r.width(), line), Qt::black);
        painter.fillRect(QRect(r.left(), r.top() + line, line, r.height() - 2 * line), Qt::black);
        painter.fillRect(QRect(r.right() + 1 - line, r.top() + line, line, r.height() - 2 * line), Qt::black);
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

} // namespace ui
