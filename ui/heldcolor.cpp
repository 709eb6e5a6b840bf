/*
 * Turns color numbers and system color references into a QColor that can be painted.
 */
#include "ui/heldcolor.h"

#include <QGuiApplication>
#include <QPalette>

namespace ui {

QColor toQColor(core::ColorNumber c)
{
    return QColor(core::redOf(c), core::greenOf(c), core::blueOf(c));
}

QColor HeldColor::shown() const
{
    if (!m_system)
        return toQColor(m_value);
    // Read at each call, so a palette change shows without the held value changing.
    const QPalette palette = QGuiApplication::palette();
    switch (static_cast<SystemColor>(m_value)) {
    case SystemColor::ButtonFace:
        return palette.color(QPalette::Button);
    case SystemColor::ButtonText:
        return palette.color(QPalette::ButtonText);
    }
    return {};
}

} // namespace ui
