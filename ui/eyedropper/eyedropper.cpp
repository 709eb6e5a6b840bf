#include "ui/eyedropper/eyedropper.h"

#include "ui/eyedropper/colorportal.h"
#include "ui/eyedropper/magnifier.h"
#include "ui/eyedropper/nativescreens.h"
#include "ui/eyedropper/x11screen.h"

#include "core/linearmean.h"

#include <QApplication>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QScreen>
#include <QStyleHints>
#include <QWidget>
#include <QWindow>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <optional>

namespace eyedropper {

namespace {

constexpr int grabTries = 50; // ten milliseconds apart
// Time enough for the windows under a menu that just closed to paint
// themselves again before the screen is read.
constexpr int settleMilliseconds = 50;

// The mean in linear light of the pixels of r that lie on a screen.
std::optional<QColor> meanOf(const QImage &still, const QRect &r)
{
    const QRect part = r & still.rect();
    core::LinearSum sum;
    for (int y = part.top(); y <= part.bottom(); ++y) {
        const auto *line = reinterpret_cast<const QRgb *>(still.constScanLine(y));
        for (int x = part.left(); x <= part.right(); ++x) {
            if (qAlpha(line[x]))
                sum.add(qRed(line[x]), qGreen(line[x]), qBlue(line[x]));
        }
    }
    if (sum.count == 0)
        return std::nullopt;
    const core::ColorNumber c = sum.mean();
    return QColor(core::redOf(c), core::greenOf(c), core::blueOf(c));
}

QString codeOf(const std::optional<QColor> &c)
{
    return c ? c->name(QColor::HexRgb).toUpper() : QString();
}

} // namespace

QImage stillOfScreens(QWidget *window)
{
    const std::unique_ptr<X11Screen> screen = X11Screen::open(window);
    return screen ? screen->capture() : QImage();
}

} // namespace eyedropper

using eyedropper::Magnifier;
using eyedropper::View;
using eyedropper::X11Screen;

Eyedropper::Eyedropper(QWidget *window, QObject *parent)
    : QObject(parent),
      m_window(window),
      m_way(displayWay())
{
    setObjectName(QStringLiteral("eyedropper"));
    m_grabTimer.setInterval(10);
    connect(&m_grabTimer, &QTimer::timeout, this, &Eyedropper::tryGrab);
    m_freezeTimer.setSingleShot(true);
    m_freezeTimer.setInterval(eyedropper::settleMilliseconds);
    connect(&m_freezeTimer, &QTimer::timeout, this, &Eyedropper::freeze);
    // A screen that comes or goes moves the magnifier to where the pointer is now.
    auto refollow = [this] {
        if (m_screen)
            m_screen->refresh();
        if (m_state == State::Picking)
            QTimer::singleShot(0, this, [this] {
                if (m_state == State::Picking)
                    follow();
            });
    };
    connect(qGuiApp, &QGuiApplication::screenAdded, this, refollow);
    connect(qGuiApp, &QGuiApplication::screenRemoved, this, refollow);
}

Eyedropper::~Eyedropper()
{
    if (m_state != State::Idle)
        releaseGrabs();
    if (m_magnifier)
        m_magnifier->hidden = [] {};
}

Eyedropper::Way Eyedropper::displayWay()
{
    const QString platform = QGuiApplication::platformName();
    if (platform.startsWith(QLatin1String("wayland")))
        return Way::Portal;
    // Through Xwayland the X server sees only the X windows, black between
    // them: in a Wayland session only the portal can read the whole screen.
    if (platform == QLatin1String("xcb")
        && (!qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY")
            || qEnvironmentVariable("XDG_SESSION_TYPE") == QLatin1String("wayland")))
        return Way::Portal;
    return Way::OwnMagnifier;
}

bool Eyedropper::isPicking() const
{
    return m_state != State::Idle || (m_portal && m_portal->isAsking());
}

void Eyedropper::setAreaSide(int side)
{
    if (std::find(eyedropper::areaSides.begin(), eyedropper::areaSides.end(), side) == eyedropper::areaSides.end())
        return;
    m_side = side;
    if (m_state == State::Picking)
        follow();
}

View Eyedropper::view() const
{
    const QScreen *s = m_magnifier && m_magnifier->screen() ? m_magnifier->screen() : QGuiApplication::primaryScreen();
    const qreal r = s ? s->devicePixelRatio() : 1;
    return View::at(m_cell ? m_cell : eyedropper::defaultCell(r), r);
}

void Eyedropper::start()
{
    if (m_state != State::Idle)
        return;
    if (m_way == Way::Portal)
        askPortal();
    else
        startMagnifier();
}

void Eyedropper::askPortal()
{
    if (!m_portal) {
        m_portal = new ColorPortal(this);
        connect(m_portal, &ColorPortal::picked, this, [this](const QColor &c) {
            m_lastPick = Pick{c, std::nullopt, 1, QRect()};
            emit picked(c);
            emit ended();
        });
        connect(m_portal, &ColorPortal::cancelled, this, &Eyedropper::ended);
        connect(m_portal, &ColorPortal::failed, this, [this] {
            emit failed(portalNeeded);
            emit ended();
        });
    }
    QString parentWindow;
    if (m_window && QGuiApplication::platformName() == QLatin1String("xcb"))
        parentWindow = QStringLiteral("x11:") + QString::number(m_window->window()->winId(), 16);
    m_portal->pick(parentWindow);
}

void Eyedropper::startMagnifier()
{
    if (!m_magnifier) {
        m_magnifier = std::make_unique<Magnifier>();
        m_magnifier->moved = [this] {
            if (m_state == State::Picking)
                follow();
        };
        // Where the pointer is, in the server's own pixels: Qt's position
        // of the event is rounded to its pixels.
        m_magnifier->pressed = [this](Qt::MouseButton button) {
            if (button == Qt::LeftButton && m_state == State::Picking)
                m_pressedAt = m_screen->pointer();
        };
        m_magnifier->released = [this](Qt::MouseButton button) {
            if (m_state == State::Idle)
                return;
            if (button == Qt::LeftButton)
                finish(true);
            else if (button == Qt::RightButton)
                finish(false);
        };
        m_magnifier->wheeled = [this](int steps, Qt::KeyboardModifiers modifiers) {
            if (modifiers & (Qt::ShiftModifier | Qt::ControlModifier))
                zoom(steps);
            else
                changeArea(steps);
        };
        // Taken down by anyone but the picking itself: give up.
        m_magnifier->hidden = [this] {
            if (m_state != State::Idle)
                finish(false);
        };
    }
    if (!m_screen)
        m_screen = X11Screen::open(m_magnifier.get());
    if (!m_screen) {
        emit failed(cannotRead);
        emit ended();
        return;
    }

    m_state = State::Freezing;
    qApp->installEventFilter(this);
    m_pressedAt.reset();
    // What a closed menu covered is painted again before the screen is read.
    m_screen->flush();
    m_freezeTimer.start();
}

// The still image of the screens, read once; then the magnifier comes up
// (it is in no picture it shows) and takes the pointer and keyboard.
void Eyedropper::freeze()
{
    if (m_state != State::Freezing)
        return;
    m_still = m_screen->capture();
    m_state = State::Grabbing;
    follow();
    m_magnifier->show();
    m_grabTries = 0;
    m_grabTimer.start();
}

// A grab needs the magnifier on the screen, and fails while another program
// (a closing menu, the window manager) holds the pointer or keyboard for a
// moment: tried again for half a second.
void Eyedropper::tryGrab()
{
    QWindow *w = m_magnifier->windowHandle();
    if (w && w->isExposed()) {
        if (w->setKeyboardGrabEnabled(true) && w->setMouseGrabEnabled(true)) {
            m_grabTimer.stop();
            m_state = State::Picking;

            QGuiApplication::setOverrideCursor(Qt::CrossCursor);
            m_cursorSet = true;
            follow();
            return;
        }
        w->setKeyboardGrabEnabled(false);
        w->setMouseGrabEnabled(false);
    }
    if (++m_grabTries < eyedropper::grabTries)
        return;
    finish(false, cannotGrab);
}

QRect Eyedropper::areaAround(QPoint pointer) const
{
    const int half = m_side / 2;
    return QRect(pointer - QPoint(half, half), QSize(m_side, m_side));
}

std::optional<QRect> Eyedropper::draggedRect(QPoint pointer) const
{
    if (!m_pressedAt)
        return std::nullopt;
    const QPoint d = pointer - *m_pressedAt;
    if (std::max(std::abs(d.x()), std::abs(d.y())) < QGuiApplication::styleHints()->startDragDistance())
        return std::nullopt; // a click
    // On the screen the drag began on.
    const QScreen *s = eyedropper::screenAtNative(*m_pressedAt);
    const QRect r = QRect(*m_pressedAt, pointer).normalized();
    return s ? r & eyedropper::nativeGeometry(s) : r;
}

void Eyedropper::follow()
{
    const std::optional<QPoint> at = m_screen->pointer();
    QScreen *screen = at ? eyedropper::screenAtNative(*at) : nullptr;
    if (!screen) {
        m_magnifier->showPixels(QImage(), QRect(), QString(), QString());
        return;
    }
    const qreal r = screen->devicePixelRatio();
    const View v = View::at(m_cell ? m_cell : eyedropper::defaultCell(r), r);
    m_magnifier->setView(v);
    const QImage pixels = m_still.copy(QRect(*at - QPoint(v.reach(), v.reach()), QSize(v.cells, v.cells)));
    if (const std::optional<QRect> dragged = draggedRect(*at)) {
        m_magnifier->showPixels(pixels, dragged->translated(-*at), eyedropper::codeOf(eyedropper::meanOf(m_still, *dragged)),
                                QStringLiteral("%1 × %2").arg(dragged->width()).arg(dragged->height()));
    } else {
        const QRect area = areaAround(*at);
        m_magnifier->showPixels(pixels, area.translated(-*at), eyedropper::codeOf(eyedropper::meanOf(m_still, area)),
                                m_side > 1 ? QStringLiteral("%1 × %1").arg(m_side) : QString());
    }
    // Sized for what it now says.
    m_magnifier->place(eyedropper::logicalOf(*at, screen), screen);
}

// One server pixel at a time, so that every pixel can be reached under any
// scale factor; never off the screens.
void Eyedropper::step(QPoint by)
{
    const std::optional<QPoint> at = m_screen->pointer();
    if (!at || !m_screen->canRead(*at + by))
        return;
    m_screen->warp(*at + by);
    follow();
}

void Eyedropper::changeArea(int by)
{
    const auto &sides = eyedropper::areaSides;
    const auto it = std::find(sides.begin(), sides.end(), m_side);
    const int index = std::clamp(int(it - sides.begin()) + by, 0, int(sides.size()) - 1);
    m_side = sides[size_t(index)];
    if (m_state == State::Picking)
        follow();
}

void Eyedropper::zoom(int by)
{
    m_cell = std::clamp(view().cell + by, eyedropper::smallestCell, eyedropper::largestCell);
    if (m_state == State::Picking)
        follow();
}

void Eyedropper::finish(bool take, const QString &why)
{
    std::optional<QColor> color;
    if (take && m_state == State::Picking) {
        if (const std::optional<QPoint> at = m_screen->pointer()) {
            const std::optional<QRect> dragged = draggedRect(*at);
            const QRect area = dragged ? *dragged : areaAround(*at);
            // The pixel under the hot spot must lie on a screen; the rest of
            // the area is taken as far as it does.
            if (dragged || (m_still.rect().contains(*at) && qAlpha(m_still.pixel(*at)) != 0)) {
                color = eyedropper::meanOf(m_still, area);
                if (color)
                    m_lastPick = Pick{*color, dragged ? dragged->topLeft() : *at, dragged ? 0 : m_side,
                                      dragged ? *dragged : QRect()};
            }
        }
    }
    releaseGrabs();
    m_state = State::Idle;
    m_pressedAt.reset();
    m_magnifier->hide();
    // The still image is as large as the screens: not kept between picks.
    m_still = QImage();
    if (color)
        emit picked(*color);
    if (!why.isEmpty())
        emit failed(why);
    emit ended();
}

// While picking, every key belongs to the picking, wherever Qt would send it:
// none reaches the mixer window's controls or shortcuts.
bool Eyedropper::eventFilter(QObject *watched, QEvent *event)
{
    switch (event->type()) {
    case QEvent::ShortcutOverride:
    case QEvent::KeyRelease:
        event->accept();
        return true;
    case QEvent::KeyPress:
        break;
    default:
        return QObject::eventFilter(watched, event);
    }
    const auto *key = static_cast<QKeyEvent *>(event);
    const int by = key->modifiers() & Qt::ShiftModifier ? 10 : 1;
    const bool control = key->modifiers() & Qt::ControlModifier;
    event->accept();
    if (m_state != State::Picking) {
        // Given up before the grab is in place, too.
        if (key->key() == Qt::Key_Escape)
            finish(false);
        return true;
    }
    switch (key->key()) {
    case Qt::Key_Escape:
        finish(false);
        break;
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Space:
        finish(true);
        break;
    case Qt::Key_Left:
        step(QPoint(-by, 0));
        break;
    case Qt::Key_Right:
        step(QPoint(by, 0));
        break;
    case Qt::Key_Up:
        step(QPoint(0, -by));
        break;
    case Qt::Key_Down:
        step(QPoint(0, by));
        break;
    // "=" is "+" without Shift, "_" is "-" with it.
    case Qt::Key_Plus:
    case Qt::Key_Equal:
        control ? zoom(1) : changeArea(1);
        break;
    case Qt::Key_Minus:
    case Qt::Key_Underscore:
        control ? zoom(-1) : changeArea(-1);
        break;
    default:
        break;
    }
    return true;
}

void Eyedropper::releaseGrabs()
{
    m_grabTimer.stop();
    m_freezeTimer.stop();
    qApp->removeEventFilter(this);

    if (m_magnifier) {
        if (QWindow *w = m_magnifier->windowHandle()) {
            w->setMouseGrabEnabled(false);
            w->setKeyboardGrabEnabled(false);
        }
    }
    if (m_cursorSet) {
        QGuiApplication::restoreOverrideCursor();
        m_cursorSet = false;
    }
    // The ungrab reaches the server now, not at the next turn of the event loop.
    if (m_screen)
        m_screen->flush();
}
