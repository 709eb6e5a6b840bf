#pragma once

#include <QImage>
#include <QStringList>

class QMessageBox;
class QWidget;

namespace ui {

// Where fontconfig lists no fonts at all, every text the program draws is a
// row of boxes. Says so once on standard error and in a message box beside the
// window (not modal: the program goes on), whose words are drawn by the X
// server's own font, which needs no font installed here; nullptr where there
// are fonts. Off X11 the box holds the words as text, which may show as boxes.
QMessageBox *sayWhenThereAreNoFonts(QWidget *parent);

// The lines drawn black on white in the X server's built-in "fixed" font,
// with a white margin of that many pixels around them; a null image off X11
// or where the server has no such font.
QImage linesInServerFont(const QStringList &lines, int margin);

} // namespace ui
