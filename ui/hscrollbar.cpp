#include "ui/hscrollbar.h"

#include <QKeyEvent>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionSlider>

namespace ui {

HScrollBar::HScrollBar(const QString &name, QWidget *parent, int max, int largeChange)
    : QScrollBar(Qt::Horizontal, parent)
{
    setObjectName(name);
    setRange(0, max);
    setSingleStep(1);
    setPageStep(largeChange);
    // Without tracking the value changes only when a dragged thumb is released.
    setTracking(false);
    // QScrollBar steps down on Right by default; these sliders step up with
    // Right (and with PageDown, see keyPressEvent), and they take the focus.
    setInvertedControls(false);
    setFocusPolicy(Qt::StrongFocus);
    connect(this, &QAbstractSlider::valueChanged, this, &HScrollBar::Change);
}

// Without inverted controls Qt pages up on PageUp; on this platform's scroll
// bars PageDown moves towards the maximum, as Right does.
void HScrollBar::keyPressEvent(QKeyEvent *event)
{
    if (event->modifiers() == Qt::NoModifier || event->modifiers() == Qt::KeypadModifier) {
        if (event->key() == Qt::Key_PageDown) {
            triggerAction(SliderPageStepAdd);
            return;
        }
        if (event->key() == Qt::Key_PageUp) {
            triggerAction(SliderPageStepSub);
            return;
        }
    }
    QScrollBar::keyPressEvent(event);
}

namespace {

// A raised box as the classic platform draws its buttons: light top-left edges,
// dark bottom-right ones.
void raisedBox(QPainter &p, const QRect &r, const QPalette &pal, bool sunken)
{
    p.fillRect(r, pal.color(QPalette::Button));
    const QColor light = sunken ? pal.color(QPalette::Dark) : pal.color(QPalette::Light);
    const QColor dark = sunken ? pal.color(QPalette::Light) : pal.color(QPalette::Shadow);
    p.fillRect(QRect(r.left(), r.top(), r.width(), 1), light);
    p.fillRect(QRect(r.left(), r.top(), 1, r.height()), light);
    p.fillRect(QRect(r.left(), r.bottom(), r.width(), 1), dark);
    p.fillRect(QRect(r.right(), r.top(), 1, r.height()), dark);
}

void arrow(QPainter &p, const QRect &r, bool right, const QColor &color)
{
    const int h = qMax(2, r.height() / 4);
    const QPoint c = r.center();
    for (int i = 0; i < h; ++i) {
        const int x = right ? c.x() - h / 2 + i : c.x() + h / 2 - i;
        p.fillRect(QRect(x, c.y() - (h - 1 - i), 1, 2 * (h - 1 - i) + 1), color);
    }
}

} // namespace

// Painted in the classic flat way on the rectangles the style lays out, so
// that hit testing and drawing agree; a slider step repaints the bar, and this
// costs a fraction of the default style's gradients.
void HScrollBar::paintEvent(QPaintEvent *)
{
    QStyleOptionSlider opt;
    initStyleOption(&opt);
    const QStyle *s = style();
    const QRect sub = s->subControlRect(QStyle::CC_ScrollBar, &opt, QStyle::SC_ScrollBarSubLine, this);
    const QRect add = s->subControlRect(QStyle::CC_ScrollBar, &opt, QStyle::SC_ScrollBarAddLine, this);
    const QRect thumb = s->subControlRect(QStyle::CC_ScrollBar, &opt, QStyle::SC_ScrollBarSlider, this);
    const QRect groove = s->subControlRect(QStyle::CC_ScrollBar, &opt, QStyle::SC_ScrollBarGroove, this);

    QPainter p(this);
    const QPalette &pal = palette();
    p.fillRect(rect(), pal.color(QPalette::Midlight));
    p.fillRect(groove, pal.color(QPalette::Midlight));
    const bool pressed = opt.state & QStyle::State_Sunken;
    const bool subDown = pressed && (opt.activeSubControls & QStyle::SC_ScrollBarSubLine);
    const bool addDown = pressed && (opt.activeSubControls & QStyle::SC_ScrollBarAddLine);
    raisedBox(p, sub, pal, subDown);
    raisedBox(p, add, pal, addDown);
    const QColor arrows = isEnabled() ? pal.color(QPalette::ButtonText) : pal.color(QPalette::Mid);
    arrow(p, sub, false, arrows);
    arrow(p, add, true, arrows);
    if (thumb.isValid())
        raisedBox(p, thumb, pal, false);
    if (hasFocus()) {
        // The focused bar shows it on its thumb, as the platform's blinking thumb does.
        p.fillRect(thumb.adjusted(3, 3, -3, -3), pal.color(QPalette::Mid));
    }
}

} // namespace ui
