#pragma once

#include "core/colormodel.h"

#include <QColor>

namespace ui {

enum class SystemColor { ButtonFace, ButtonText };

// A back or fore color as a window or control holds it: either a color number
// or a reference to a system color. A reference never equals a color number,
// even one that is drawn the same.
class HeldColor
{
public:
    static constexpr HeldColor number(core::ColorNumber c) { return HeldColor(false, c); }
    static constexpr HeldColor system(SystemColor s) { return HeldColor(true, static_cast<int>(s)); }

    constexpr bool isSystem() const { return m_system; }
    constexpr core::ColorNumber colorNumber() const { return m_system ? 0 : m_value; }

    // The color as it is drawn now.
    QColor shown() const;

    friend constexpr bool operator==(HeldColor, HeldColor) = default;

private:
    constexpr HeldColor(bool system, int value) : m_system(system), m_value(value) {}

    bool m_system;
    int m_value;
};

inline constexpr HeldColor buttonFace = HeldColor::system(SystemColor::ButtonFace);
inline constexpr HeldColor buttonText = HeldColor::system(SystemColor::ButtonText);

QColor toQColor(core::ColorNumber c);

} // namespace ui
