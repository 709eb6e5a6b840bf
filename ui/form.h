#pragma once

#include "ui/heldcolor.h"

#include <QMargins>
#include <QPointer>
#include <QWidget>

class QScrollArea;

namespace ui {

// A window of the program. Its design rectangle is its client area on the
// screen. Closing it from its title bar unloads it, as its own buttons do.
class Form : public QWidget
{
    Q_OBJECT

public:
    // The main window is the one the program lives in; every other window is
    // opened from it or from a window opened from it. Escape closes those,
    // never the main window, and a screen reader hears them as dialogs and
    // the main window as the program's frame.
    enum class Kind { Main, Secondary };

    Kind kind() const { return m_kind; }

    HeldColor backColor() const { return m_backColor; }
    // Emits backColorChanged when the color is a different one.
    void setBackColor(HeldColor color);

    // Visible = false: hides the window and keeps every value.
    // Visible = true is Forms::show<W>(), which loads the window first if needed.

    // Drops the window: the next reference loads it afresh from its design values.
    // Safe from inside the window's own handlers.
    void unload();

    // The window this one was last shown from; it becomes active again when
    // this one closes.
    Form *openedFrom() const { return m_openedFrom; }
    void setOpenedFrom(Form *opener) { m_openedFrom = opener; }

signals:
    void backColorChanged();

protected:
    explicit Form(const QString &name, Kind kind = Kind::Secondary);

    void closeEvent(QCloseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // A window with a title bar that cannot fit on its screen with its frame
    // is made as large as fits, and its controls, laid out as designed,
    // scroll inside it; a window that fits is left as it is.
    void fitOnScreen(const QMargins &frame);
    void moveControlsIntoScroller();

    HeldColor m_backColor = buttonFace;
    Kind m_kind;
    QPointer<Form> m_openedFrom;
    // The control that had the focus when the window was hidden, for when it is shown again.
    QPointer<QWidget> m_focusWhenHidden;
    // Set while the window is shown and the window system has not yet put it
    // on the screen with its frame.
    bool m_frameUnknown = false;
    // Holds the controls once the window has been found too large for its screen.
    QScrollArea *m_scroller = nullptr;
};

} // namespace ui
