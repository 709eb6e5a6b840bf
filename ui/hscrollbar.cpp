#include "ui/hscrollbar.h"

#include <QKeyEvent>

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

} // namespace ui
