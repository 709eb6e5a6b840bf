#pragma once

#include <QColor>
#include <QElapsedTimer>
#include <QObject>
#include <QPointer>
#include <QRect>
#include <QTimer>
#include <QString>

#include <memory>

class ColorPortal;
class QWidget;

namespace eyedropper {
class Magnifier;
class X11Screen;

// The magnifier shows span x span screen pixels around the hot spot.
constexpr int span = 11;
constexpr int reach = span / 2;
// Where the magnifier paints the pixel at (dx, dy) from the hot spot, each
// -reach to reach, in the magnifier's own device pixels at that ratio.
QRect cellRect(int dx, int dy, qreal devicePixelRatio);
} // namespace eyedropper

// Takes one color from anywhere on the screen.
//
// On X11 it reads the screen itself: the pointer becomes a cross, a magnifier
// beside it shows the pixels around the hot spot, a click (or Enter) takes the
// pixel under it, Escape or a right click gives up; the arrow keys move the
// pointer by one pixel. On Wayland only the desktop may read the screen, so it
// asks the desktop portal, which draws a picker of its own.
class Eyedropper : public QObject
{
    Q_OBJECT

public:
    enum class Way { OwnPicker, Portal };

    static inline const QString portalNeeded =
        QStringLiteral("Picking a screen color needs the desktop portal on Wayland");
    static inline const QString cannotGrab =
        QStringLiteral("Picking a screen color failed: another program holds the pointer or the keyboard");
    static inline const QString cannotRead = QStringLiteral("Picking a screen color is not possible on this display");

    // window: the window that asks, named to the portal as its parent.
    explicit Eyedropper(QWidget *window, QObject *parent = nullptr);
    ~Eyedropper() override;

    // The way the display allows: the portal in a Wayland session (Xwayland
    // included), the own picker elsewhere.
    static Way displayWay();
    Way way() const { return m_way; }
    // Tests ask the portal on any display with this.
    void setWay(Way way) { m_way = way; }

    // Starts picking. While its own picker is up this does nothing: the pick
    // under way goes on. While the portal is asked, it is asked anew, so that
    // a portal that never answers cannot keep the user from picking.
    void start();
    bool isPicking() const;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

signals:
    void picked(const QColor &color);
    // Picking could not start or was refused; why, in words for the user.
    void failed(const QString &why);
    // Picking is over, however it ended; no grab is held any more.
    void ended();

private:
    enum class State { Idle, Grabbing, Picking };

    void askPortal();
    void startOwnPicker();
    void tryGrab();
    // Shows the pixels under the pointer, wherever it is now.
    void follow();
    void step(QPoint by);
    // why: what to tell the user, if picking failed.
    void finish(bool take, const QString &why = {});
    void releaseGrabs();

    QPointer<QWidget> m_window;
    Way m_way;
    State m_state = State::Idle;
    std::unique_ptr<eyedropper::X11Screen> m_screen;
    std::unique_ptr<eyedropper::Magnifier> m_magnifier;
    ColorPortal *m_portal = nullptr;
    QTimer m_grabTimer;
    int m_grabTries = 0;
    QRect m_uncovered; // where the magnifier last stood on the pixels it was to show
    QElapsedTimer m_uncoveredClock;
    bool m_cursorSet = false;
};
