#pragma once

#include <QFont>

namespace ui {

enum class Face { MsSansSerif, TimesNewRoman, Arial };

// The design's faces, falling back to the nearest installed face of the same
// kind (Liberation Sans and Serif are metric-compatible with Arial and Times New Roman).
QFont designFont(Face face, qreal pointSize, bool bold = false);

// The font for captions that the program fixes and that hold Latin letters
// only: every glyph is in the face itself, so Qt need not look for faces to
// borrow missing glyphs from. Text the user brings (file names) must not use it.
QFont latinCaptionFont(QFont font);

// "MS Sans Serif" 8.25 pt regular, every window's default.
QFont defaultFont();

// Menus and message boxes are windows of their own and do not take the font of
// the window they belong to: they get the stand-in for the platform's dialog
// face, the windows' default, instead of the desktop's font. Once is enough.
void useDialogFontForPopups();

} // namespace ui
