#pragma once

#include "ui/fonts.h"
#include "ui/label.h"

#include <QRect>

namespace ui {
class Form;
}

// What the information windows have in common: their frame and their labels.
namespace pages {

enum class MinMax { Shown, None };

// A sizable border and a title bar with the control box and its close button;
// minimize and maximize buttons as the window has them; the page icon.
void setPageFrame(ui::Form *page, const QString &caption, MinMax minMax);

// A label of fixed size at its twips rectangle. Its text starts at the top and
// lines up horizontally as given; long text wraps at word boundaries and is cut
// off where it leaves the label.
ui::Label *label(QWidget *page, const QString &name, QRect rect, Qt::Alignment horizontal, const QString &caption,
                 const QFont &font = ui::defaultFont());

// The two example BODY tags that both usage pages show, alike to the character.
QString colorNameTag();
QString hexCodeTag();

} // namespace pages
