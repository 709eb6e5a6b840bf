#include "ui/label.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QMouseEvent>
#include <QPainter>

namespace ui {

namespace {

// A label that carries a name of its own ("Red value") still lets a screen
// reader hear what it shows: its caption is its value.
class LabelAccessible : public QAccessibleWidget
{
public:
    explicit LabelAccessible(Label *label) : QAccessibleWidget(label, QAccessible::StaticText) {}

    QString text(QAccessible::Text t) const override
    {
        const auto *label = static_cast<const Label *>(widget());
        switch (t) {
        case QAccessible::Name:
            return label->accessibleName().isEmpty() ? label->caption() : label->accessibleName();
        case QAccessible::Value:
            return label->caption();
        default:
            return QAccessibleWidget::text(t);
        }
    }
};

QAccessibleInterface *labelAccessible(const QString &className, QObject *object)
{
    if (className == QLatin1String("ui::Label") && object->isWidgetType())
        return new LabelAccessible(static_cast<Label *>(object));
    return nullptr;
}

} // namespace

Label::Label(const QString &name, QWidget *parent) : QLabel(parent)
{
    static const bool factoryInstalled = (QAccessible::installFactory(labelAccessible), true);
    Q_UNUSED(factoryInstalled);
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
    if (QAccessible::isActive()) {
        QAccessibleValueChangeEvent event(this, caption);
        QAccessible::updateAccessibility(&event);
    }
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
