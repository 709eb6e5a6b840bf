#include "ui/hscrollbar.h"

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
    // QScrollBar steps down on Right and up on PageUp by default; these sliders
    // step up with Right and PageDown, and they take the focus.
    setInvertedControls(false);
    setFocusPolicy(Qt::StrongFocus);
    connect(this, &QAbstractSlider::valueChanged, this, &HScrollBar::Change);
}

} // namespace ui
