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
    // The classic slider has no menu of its own; a menu request goes to the
    // window it stands in, as the menu key pressed on it does.
    setContextMenuPolicy(Qt::NoContextMenu);
    // Every pixel is painted here; nothing beneath need be painted first.
    setAttribute(Qt::WA_OpaquePaintEvent);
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

QRect HScrollBar::thumbRect() const
{
    QStyleOptionSlider opt;
    initStyleOption(&opt);
    return style()->subControlRect(QStyle::CC_ScrollBar, &opt, QStyle::SC_ScrollBarSlider, this);
}

void HScrollBar::sliderChange(SliderChange change)
{
    if (change == SliderValueChange && m_paintedThumb.isValid()) {
        update(m_paintedThumb.united(thumbRect()));
        return;
    }
    QScrollBar::sliderChange(change);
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

// The classic arrow, a triangle one column narrower and two rows shorter per
// column towards its tip, drawn in device pixels so that it stays sharp and
// centred at any scale. A right arrow's columns mirror a left arrow's.
void arrow(QPainter &p, const QRect &box, bool right, const QColor &color)
{
    const qreal ratio = p.device()->devicePixelRatioF();
    const int left = qRound(box.left() * ratio);
    const int top = qRound(box.top() * ratio);
    const int width = qRound((box.right() + 1) * ratio) - left;
    const int height = qRound((box.bottom() + 1) * ratio) - top;
    const int columns = qMax(2, height / 4);
    const int first = (width - columns) / 2;
    if (ratio != 1)
        p.setWorldTransform(QTransform::fromScale(1 / ratio, 1 / ratio));
    for (int i = 0; i < columns; ++i) {
        // An odd box centres odd heights on its middle row, an even box even ones on its middle line.
        const int rows = height % 2 ? 2 * (columns - 1 - i) + 1 : 2 * (columns - i);
        const int x = right ? first + i : width - 1 - (first + i);
        p.fillRect(QRect(left + x, top + (height - rows) / 2, 1, rows), color);
    }
    if (ratio != 1)
        p.setWorldTransform(QTransform());
}

// The classic focus rectangle: dots one pixel apart in the text color.
void focusDots(QPainter &p, const QRect &r, const QColor &color)
{
    for (int x = r.left(); x <= r.right(); x += 2) {
        p.fillRect(QRect(x, r.top(), 1, 1), color);
        p.fillRect(QRect(x, r.bottom(), 1, 1), color);
    }
    for (int y = r.top() + 2; y < r.bottom(); y += 2) {
        p.fillRect(QRect(r.left(), y, 1, 1), color);
        p.fillRect(QRect(r.right(), y, 1, 1), color);
    }
}

} // namespace

// Painted in the classic flat way on the rectangles the style lays out, so
// that hit testing and drawing agree. Every part that lies in the region Qt
// asks for is drawn: what the window shows there is drawn afresh, whatever
// lay there before (the picture behind the controls, a stale frame).
void HScrollBar::paintEvent(QPaintEvent *event)
{
    QStyleOptionSlider opt;
    initStyleOption(&opt);
    const QStyle *s = style();
    const QRect sub = s->subControlRect(QStyle::CC_ScrollBar, &opt, QStyle::SC_ScrollBarSubLine, this);
    const QRect add = s->subControlRect(QStyle::CC_ScrollBar, &opt, QStyle::SC_ScrollBarAddLine, this);
    const QRect thumb = s->subControlRect(QStyle::CC_ScrollBar, &opt, QStyle::SC_ScrollBarSlider, this);
    QPainter p(this);
    const QRect dirty = event->rect();

    const QPalette &pal = palette();
    p.fillRect(rect() & dirty, pal.color(QPalette::Midlight));
    const bool pressed = opt.state & QStyle::State_Sunken;
    const QColor arrows = isEnabled() ? pal.color(QPalette::ButtonText) : pal.color(QPalette::Mid);
    if (sub.intersects(dirty)) {
        raisedBox(p, sub, pal, pressed && (opt.activeSubControls & QStyle::SC_ScrollBarSubLine));
        arrow(p, sub, false, arrows);
    }
    if (add.intersects(dirty)) {
        raisedBox(p, add, pal, pressed && (opt.activeSubControls & QStyle::SC_ScrollBarAddLine));
        arrow(p, add, true, arrows);
    }
    if (thumb.isValid() && thumb.intersects(dirty)) {
        // The thumb looks the same wherever it stands: drawn once, then copied.
        const qreal ratio = p.device()->devicePixelRatioF();
        const ThumbLook look{thumb.size(), ratio, hasFocus(), pal.cacheKey()};
        if (!(look == m_thumbLook) || m_thumb.isNull()) {
            m_thumb = QImage(thumb.size() * ratio, QImage::Format_RGB32);
            m_thumb.setDevicePixelRatio(ratio);
            QPainter tp(&m_thumb);
            const QRect box(QPoint(), thumb.size());
            raisedBox(tp, box, pal, false);
            // The focused bar shows the classic dotted focus rectangle on its
            // thumb, steady where the platform's thumb blinks.
            if (look.focused)
                focusDots(tp, box.adjusted(3, 3, -3, -3), pal.color(QPalette::ButtonText));
            m_thumbLook = look;
        }
        p.drawImage(thumb.topLeft(), m_thumb);
    }
    m_paintedThumb = thumb;
}

} // namespace ui
