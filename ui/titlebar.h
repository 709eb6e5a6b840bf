#pragma once

#include <QFont>
#include <QString>

namespace ui {

// On a Wayland compositor that leaves the title bars to the program (weston
// among them), Qt draws its own: the caption centred over the whole width,
// in a font of 14 pixels, measured for centring in the program's font, and
// cut off where the window icon and the three buttons begin. A caption that
// would run under the buttons is shortened with an ellipsis so that what is
// shown ends inside the free width. `width` is the whole width of the
// window's surface, decoration included.
QString captionForOwnTitleBar(const QString &caption, int width, const QFont &programFont);

// Whether Qt's own title bar shows the text whole in a surface that wide.
bool fitsOwnTitleBar(const QString &text, int width, const QFont &programFont);

} // namespace ui
