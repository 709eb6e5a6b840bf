#pragma once

#include <QPushButton>

namespace ui {

// A command button at its twips rectangle, with the name tests and tools find it by.
// Enter and Space on the focused button click it, as on the platform's dialogs.
QPushButton *commandButton(const QString &name, QWidget *parent, QRect rect, const QString &caption);

} // namespace ui
