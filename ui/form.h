#pragma once

#include "ui/heldcolor.h"

#include <QWidget>

namespace ui {

// A window of the program. Its design rectangle is its client area on the
// screen. Closing it from its title bar unloads it, as its own buttons do.
class Form : public QWidget
{
    Q_OBJECT

public:
    HeldColor backColor() const { return m_backColor; }
    void setBackColor(HeldColor color);

    // Visible = false: hides the window and keeps every value.
    // Visible = true is Forms::show<W>(), which loads the window first if needed.

    // Drops the window: the next reference loads it afresh from its design values.
    // Safe from inside the window's own handlers.
    void unload();

protected:
    explicit Form(const QString &name);

    void closeEvent(QCloseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    HeldColor m_backColor = buttonFace;
};

} // namespace ui
