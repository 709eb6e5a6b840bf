/*
 * Builds a push button owned by its parent; auto-default is what makes Enter click it.
 */
#include "ui/commandbutton.h"

namespace ui {

QPushButton *commandButton(const QString &name, QWidget *parent, QRect rect, const QString &caption)
{
    auto *b = new QPushButton(caption, parent);
    b->setObjectName(name);
    b->setGeometry(rect);
    b->setAutoDefault(true);
    b->setFocusPolicy(Qt::StrongFocus);
    return b;
}

} // namespace ui
