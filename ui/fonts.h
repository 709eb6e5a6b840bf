#pragma once

#include <QFont>

namespace ui {

enum class Face { MsSansSerif, TimesNewRoman, Arial };

// The design's faces, falling back to the nearest installed face of the same
// kind (Liberation Sans and Serif are metric-compatible with Arial and Times New Roman).
QFont designFont(Face face, qreal pointSize, bool bold = false);

// "MS Sans Serif" 8.25 pt regular, every window's default.
QFont defaultFont();

} // namespace ui
