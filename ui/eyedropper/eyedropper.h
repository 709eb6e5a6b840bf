#pragma once

#include "ui/eyedropper/view.h"

#include <QColor>
#include <QImage>
#include <QObject>
#include <QPointer>
#include <QRect>
#include <QString>
#include <QTimer>

#include <array>
#include <memory>
#include <optional>

class ColorPortal;
class QWidget;

namespace eyedropper {
class Magnifier;
class X11Screen;

// The sides of the square areas a pick averages, smallest first: the wheel
// and +/- step through them. Odd, so that the pixel under the hot spot is the
// area's center; each about one and a half times the one before.
constexpr std::array<int, 7> areaSides{1, 3, 5, 9, 15, 21, 31};

// The still image of every screen that a pick reads, in the X server's
// pixels, transparent where no screen is; null where the screen cannot be
// read (not X11). window: one of the program's own, on the screens to read.
QImage stillOfScreens(QWidget *window);
} // namespace eyedropper

// Takes one color from anywhere on the screen: one pixel, the mean of a square
// area around it, or the mean of a dragged rectangle.
//
// On X11 it reads the screen itself, once, when picking starts: what follows
// is read from that still image, so that a menu or a tooltip that goes away
// when the pointer moves can still be picked. The pointer becomes a cross, a
// magnifier beside it shows the pixels around the hot spot and frames the
// area taken; a click (or Enter) takes the area's color, a drag with the left
// button the mean of the dragged rectangle, Escape or a right click gives up.
// The arrow keys move the pointer by one pixel; the wheel and +/- change the
// area, Shift+wheel and Ctrl +/- the zoom. On Wayland only the desktop may
// read the screen, so it asks the desktop portal, which draws an eyedropper of
// its own and gives one pixel.
class Eyedropper : public QObject
{
    Q_OBJECT

public:
    enum class Way { OwnMagnifier, Portal };

    // What was taken, in the X server's pixels: the area's center and side,
    // or the dragged rectangle. Through the portal only the color is known.
    struct Pick
    {
        QColor color;
        std::optional<QPoint> at;
        int side = 1;
        QRect dragged; // empty unless a rectangle was dragged
    };

    static inline const QString portalNeeded =
        QStringLiteral("Picking a screen color needs the desktop portal on Wayland");
    static inline const QString cannotGrab =
        QStringLiteral("Picking a screen color failed: another program holds the pointer or the keyboard");
    static inline const QString cannotRead = QStringLiteral("Picking a screen color is not possible on this display");

    // window: the window that asks, named to the portal as its parent; may be
    // none.
    explicit Eyedropper(QWidget *window, QObject *parent = nullptr);
    ~Eyedropper() override;

    // The way the display allows: the portal in a Wayland session (Xwayland
    // included), the own magnifier elsewhere.
    static Way displayWay();
    Way way() const { return m_way; }
    // Tests ask the portal on any display with this.
    void setWay(Way way) { m_way = way; }

    // Starts picking. While its own magnifier is up this does nothing: the pick
    // under way goes on. While the portal is asked, it is asked anew, so that
    // a portal that never answers cannot keep the user from picking.
    void start();
    bool isPicking() const;

    // The side of the area a click takes, one of eyedropper::areaSides; kept
    // from one pick to the next.
    int areaSide() const { return m_side; }
    void setAreaSide(int side);
    // The magnifier's grid as it is drawn now.
    eyedropper::View view() const;
    // Where the left button went down, while it is held: the corner a drag
    // starts from.
    std::optional<QPoint> pressedAt() const { return m_pressedAt; }
    // The last color taken, with where it was taken.
    const Pick &lastPick() const { return m_lastPick; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

signals:
    void picked(const QColor &color);
    // Picking could not start or was refused; why, in words for the user.
    void failed(const QString &why);
    // Picking is over, however it ended; no grab is held any more.
    void ended();

private:
    enum class State { Idle, Freezing, Grabbing, Picking };

    void askPortal();
    void startMagnifier();
    void freeze();
    void tryGrab();
    // Shows the pixels under the pointer, wherever it is now.
    void follow();
    void step(QPoint by);
    void changeArea(int by);
    void zoom(int by);
    // take: whether the color under the pointer (or the dragged rectangle's) is taken.
    void finish(bool take, const QString &why = {});
    void releaseGrabs();
    // The rectangle from the press to the pointer, once it is a drag.
    std::optional<QRect> draggedRect(QPoint pointer) const;
    QRect areaAround(QPoint pointer) const;

    QPointer<QWidget> m_window;
    Way m_way;
    State m_state = State::Idle;
    std::unique_ptr<eyedropper::X11Screen> m_screen;
    std::unique_ptr<eyedropper::Magnifier> m_magnifier;
    QImage m_still; // the screens as they were when picking started
    ColorPortal *m_portal = nullptr;
    QTimer m_freezeTimer;
    QTimer m_grabTimer;
    int m_grabTries = 0;
    bool m_cursorSet = false;
    int m_side = 1;
    int m_cell = 0; // 0: the default of the screen's ratio
    std::optional<QPoint> m_pressedAt;
    Pick m_lastPick;
};
