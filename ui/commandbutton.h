#pragma once

#include <QPushButton>

namespace ui {

// A command button at its twips rectangle, named as the design names it.
// Enter and Space on the focused button click it, as on the platform's dialogs.
QPushButton *commandButton(const QString &name, QWidget *parent, QRect rect, const QString &caption);

} // namespace ui
