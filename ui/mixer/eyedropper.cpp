#include "ui/mixer/eyedropper.h"

#include "ui/mixer/colorportal.h"

#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QWidget>
#include <QWindow>

#include <xcb/xcb.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <optional>

namespace eyedropper {

namespace {

constexpr int cellSize = 9;    // logical pixels of one magnified screen pixel
constexpr int gap = 16;        // logical pixels between the hot spot and the magnifier
constexpr int grabTries = 50;  // ten milliseconds apart
// Time enough for a window to paint what the magnifier uncovered.
constexpr int repaintMilliseconds = 50;
const QColor frameColor(0x40, 0x40, 0x40);

int deviceCell(qreal ratio)
{
    return std::max(1, int(std::lround(cellSize * ratio)));
}

int deviceLine(qreal ratio)
{
    return std::max(1, int(std::lround(ratio)));
}

// A screen's rectangle in the X server's pixels. Qt keeps each screen's
// corner where it is and divides only its size by the screen's ratio.
QRect nativeGeometry(const QScreen *screen)
{
    const QRect g = screen->geometry();
    const qreal r = screen->devicePixelRatio();
    return QRect(g.topLeft(), QSize(int(std::lround(g.width() * r)), int(std::lround(g.height() * r))));
}

QScreen *screenAtNative(QPoint p)
{
    for (QScreen *s : QGuiApplication::screens()) {
        if (nativeGeometry(s).contains(p))
            return s;
    }
    return nullptr;
}

QPoint logicalOf(QPoint native, const QScreen *screen)
{
    const QPoint corner = screen->geometry().topLeft();
    const qreal r = screen->devicePixelRatio();
    return corner + QPoint(int(std::floor((native.x() - corner.x()) / r)), int(std::floor((native.y() - corner.y()) / r)));
}

int shiftOf(uint32_t mask)
{
    return mask ? std::countr_zero(mask) : 0;
}

// The bits of one channel, widened to 8.
int widen(uint32_t value, uint32_t mask, int shift)
{
    const uint32_t max = mask >> shift;
    if (max == 0)
        return 0;
    return int(((value & mask) >> shift) * 255 / max);
}

} // namespace

QRect cellRect(int dx, int dy, qreal devicePixelRatio)
{
    const int c = deviceCell(devicePixelRatio);
    const int b = deviceLine(devicePixelRatio);
    return QRect(b + (dx + reach) * c, b + (dy + reach) * c, c, c);
}

// The X server's screen, read directly: one GetImage request for the pixels
// around the pointer. The pointer is kept in the server's own pixels, so that
// under any scale factor the pixel taken is the one under the hot spot.
class X11Screen
{
public:
    static std::unique_ptr<X11Screen> open(QWidget *window)
    {
        if (QGuiApplication::platformName() != QLatin1String("xcb") || !window)
            return nullptr;
        auto *x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
        xcb_connection_t *c = x11 ? x11->connection() : nullptr;
        if (!c)
            return nullptr;
        // The root of the window's own screen.
        xcb_query_tree_reply_t *tree =
            xcb_query_tree_reply(c, xcb_query_tree(c, static_cast<xcb_window_t>(window->winId())), nullptr);
        if (!tree)
            return nullptr;
        const xcb_window_t root = tree->root;
        std::free(tree);

        const xcb_setup_t *setup = xcb_get_setup(c);
        for (auto s = xcb_setup_roots_iterator(setup); s.rem; xcb_screen_next(&s)) {
            if (s.data->root != root)
                continue;
            auto screen = std::unique_ptr<X11Screen>(new X11Screen(c, root));
            if (!screen->findFormat(setup, s.data))
                return nullptr;
            screen->refresh();
            return screen;
        }
        return nullptr;
    }

    // The root window's size, asked again when the screens change: a screen
    // rectangle worked out from Qt's may be a pixel too large under a
    // fractional scale factor, and the server refuses to read beyond the root.
    void refresh()
    {
        xcb_get_geometry_reply_t *g = xcb_get_geometry_reply(m_c, xcb_get_geometry(m_c, m_root), nullptr);
        m_rootRect = g ? QRect(0, 0, g->width, g->height) : QRect();
        std::free(g);
    }

    // Whether a pixel can be read there.
    bool canRead(QPoint p) const { return m_rootRect.contains(p) && screenAtNative(p); }

    std::optional<QPoint> pointer() const
    {
        xcb_query_pointer_reply_t *r = xcb_query_pointer_reply(m_c, xcb_query_pointer(m_c, m_root), nullptr);
        if (!r)
            return std::nullopt;
        const bool here = r->same_screen;
        const QPoint p(r->root_x, r->root_y);
        std::free(r);
        return here ? std::optional<QPoint>(p) : std::nullopt;
    }

    void warp(QPoint to) const
    {
        xcb_warp_pointer(m_c, XCB_NONE, m_root, 0, 0, 0, 0, int16_t(to.x()), int16_t(to.y()));
        xcb_flush(m_c);
    }

    // The pixels of r, in the server's pixels; a pixel on no screen is left
    // transparent.
    QImage read(const QRect &r) const
    {
        QImage out(r.size(), QImage::Format_ARGB32);
        out.fill(Qt::transparent);
        const QRect part = r & m_rootRect;
        if (part.isEmpty())
            return out;
        xcb_get_image_reply_t *reply = xcb_get_image_reply(
            m_c,
            xcb_get_image(m_c, XCB_IMAGE_FORMAT_Z_PIXMAP, m_root, int16_t(part.x()), int16_t(part.y()),
                          uint16_t(part.width()), uint16_t(part.height()), ~0u),
            nullptr);
        if (!reply)
            return out; // the screen changed under us: nothing to read
        const uint8_t *data = xcb_get_image_data(reply);
        const int length = xcb_get_image_data_length(reply);
        const int stride = ((part.width() * m_bitsPerPixel + m_pad - 1) / m_pad) * m_pad / 8;
        if (length >= stride * part.height()) {
            for (int y = 0; y < part.height(); ++y) {
                const uint8_t *line = data + y * stride;
                auto *target = reinterpret_cast<QRgb *>(out.scanLine(part.y() - r.y() + y)) + (part.x() - r.x());
                for (int x = 0; x < part.width(); ++x) {
                    if (!screenAtNative(QPoint(part.x() + x, part.y() + y)))
                        continue;
                    const uint32_t v = pixelAt(line, x);
                    target[x] = qRgb(widen(v, m_red, m_redShift), widen(v, m_green, m_greenShift),
                                     widen(v, m_blue, m_blueShift));
                }
            }
        }
        std::free(reply);
        return out;
    }

    xcb_connection_t *connection() const { return m_c; }

private:
    X11Screen(xcb_connection_t *c, xcb_window_t root)
        : m_c(c),
          m_root(root)
    {
    }

    bool findFormat(const xcb_setup_t *setup, const xcb_screen_t *screen)
    {
        for (auto f = xcb_setup_pixmap_formats_iterator(setup); f.rem; xcb_format_next(&f)) {
            if (f.data->depth == screen->root_depth) {
                m_bitsPerPixel = f.data->bits_per_pixel;
                m_pad = f.data->scanline_pad;
            }
        }
        for (auto d = xcb_screen_allowed_depths_iterator(screen); d.rem; xcb_depth_next(&d)) {
            for (auto v = xcb_depth_visuals_iterator(d.data); v.rem; xcb_visualtype_next(&v)) {
                if (v.data->visual_id != screen->root_visual)
                    continue;
                if (v.data->_class != XCB_VISUAL_CLASS_TRUE_COLOR && v.data->_class != XCB_VISUAL_CLASS_DIRECT_COLOR)
                    return false;
                m_red = v.data->red_mask;
                m_green = v.data->green_mask;
                m_blue = v.data->blue_mask;
            }
        }
        m_redShift = shiftOf(m_red);
        m_greenShift = shiftOf(m_green);
        m_blueShift = shiftOf(m_blue);
        m_msbFirst = setup->image_byte_order == XCB_IMAGE_ORDER_MSB_FIRST;
        return (m_bitsPerPixel == 32 || m_bitsPerPixel == 16) && m_pad >= 8 && m_red && m_green && m_blue;
    }

    uint32_t pixelAt(const uint8_t *line, int x) const
    {
        if (m_bitsPerPixel == 32) {
            const uint8_t *p = line + 4 * x;
            return m_msbFirst ? uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3]
                              : uint32_t(p[3]) << 24 | uint32_t(p[2]) << 16 | uint32_t(p[1]) << 8 | p[0];
        }
        const uint8_t *p = line + 2 * x;
        return m_msbFirst ? uint32_t(p[0]) << 8 | p[1] : uint32_t(p[1]) << 8 | p[0];
    }

    xcb_connection_t *m_c;
    xcb_window_t m_root;
    QRect m_rootRect;
    int m_bitsPerPixel = 0;
    int m_pad = 32;
    uint32_t m_red = 0, m_green = 0, m_blue = 0;
    int m_redShift = 0, m_greenShift = 0, m_blueShift = 0;
    bool m_msbFirst = false;
};

// The small window beside the pointer. While picking it holds the pointer and
// the keyboard, so every click and key comes to it, wherever the pointer is.
class Magnifier : public QWidget
{
public:
    std::function<void()> moved;
    std::function<void(bool take)> done;

    Magnifier()
        : QWidget(nullptr, Qt::Window | Qt::FramelessWindowHint | Qt::BypassWindowManagerHint
                               | Qt::WindowStaysOnTopHint | Qt::WindowDoesNotAcceptFocus)
    {
        setObjectName(QStringLiteral("magnifier"));
        setWindowTitle(QStringLiteral("Tintorama magnifier"));
        setAttribute(Qt::WA_ShowWithoutActivating);
        setAttribute(Qt::WA_OpaquePaintEvent);
        setMouseTracking(true);
        setCursor(Qt::CrossCursor);
    }

    // The pixels around the hot spot, span x span, transparent where there is none.
    void showPixels(const QImage &pixels)
    {
        m_pixels = pixels;
        update();
    }

    // Beside the hot spot, on the screen it is on, turned to the other side
    // near an edge so that it stays on that screen and off the pixels it shows.
    void place(QPoint hotSpot, const QScreen *screen)
    {
        const qreal r = screen->devicePixelRatio();
        const QSize size = sizeFor(r);
        if (this->size() != size)
            setFixedSize(size);
        const QRect area = screen->geometry();
        QPoint at = hotSpot + QPoint(gap, gap);
        if (at.x() + size.width() > area.right() + 1)
            at.setX(hotSpot.x() - gap - size.width());
        if (at.y() + size.height() > area.bottom() + 1)
            at.setY(hotSpot.y() - gap - size.height());
        at.setX(std::clamp(at.x(), area.left(), std::max(area.left(), area.right() + 1 - size.width())));
        at.setY(std::clamp(at.y(), area.top(), std::max(area.top(), area.bottom() + 1 - size.height())));
        if (pos() != at)
            move(at);
    }

    // Where it stands, in the server's pixels.
    QRect nativeGeometry() const
    {
        const QScreen *s = screen();
        if (!s)
            return geometry();
        const QPoint corner = s->geometry().topLeft();
        const qreal r = s->devicePixelRatio();
        const QRect g = geometry();
        return QRect(corner + (g.topLeft() - corner) * r, g.size() * r);
    }

    // "#RRGGBB" of the center pixel, or empty off the screens.
    QString code() const
    {
        if (m_pixels.isNull())
            return {};
        const QRgb c = m_pixels.pixel(reach, reach);
        return qAlpha(c) ? QColor(c).name(QColor::HexRgb).toUpper() : QString();
    }

protected:
    void mousePressEvent(QMouseEvent *event) override
    {
        m_pressed |= event->button();
        event->accept();
    }

    // A click ends on its release, so that no release is left over for the
    // window under the pointer once the grab is gone.
    void mouseReleaseEvent(QMouseEvent *event) override
    {
        const bool seen = m_pressed & event->button();
        m_pressed &= ~event->button();
        event->accept();
        if (!seen)
            return;
        if (event->button() == Qt::LeftButton)
            done(true);
        else if (event->button() == Qt::RightButton)
            done(false);
    }

    void mouseMoveEvent(QMouseEvent *event) override
    {
        event->accept();
        moved();
    }

    void hideEvent(QHideEvent *event) override
    {
        m_pressed = {};
        QWidget::hideEvent(event);
        // Taken down by anyone but the picking itself: give up.
        done(false);
    }

    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        const qreal r = devicePixelRatioF();
        const int line = deviceLine(r);
        const int grid = span * deviceCell(r) + 2 * line;
        // Drawn in device pixels, each cell on whole pixels, so it stays sharp
        // at any ratio.
        p.save();
        p.scale(1 / r, 1 / r);
        p.fillRect(QRect(0, 0, int(std::ceil(width() * r)), int(std::ceil(height() * r))), frameColor);
        for (int dy = -reach; dy <= reach; ++dy) {
            for (int dx = -reach; dx <= reach; ++dx) {
                const QRect cell = cellRect(dx, dy, r);
                const QRgb c = m_pixels.isNull() ? 0 : m_pixels.pixel(dx + reach, dy + reach);
                if (qAlpha(c)) {
                    p.fillRect(cell, QColor(c));
                } else {
                    // Off the screens: a pattern no screen pixel gives.
                    p.fillRect(cell, QColor(0x60, 0x60, 0x60));
                    p.fillRect(QRect(cell.topLeft(), cell.size() / 2), QColor(0x90, 0x90, 0x90));
                }
            }
        }
        const QRect center = cellRect(0, 0, r);
        p.setPen(Qt::NoPen);
        for (int i = 0; i < line; ++i) {
            drawOutline(p, center.adjusted(-line + i, -line + i, line - i, line - i), Qt::black);
            drawOutline(p, center.adjusted(i, i, -i, -i), Qt::white);
        }
        p.restore();

        const QString text = code();
        const QRectF textArea(0, grid / r, width(), height() - grid / r);
        p.setPen(Qt::white);
        p.drawText(textArea, Qt::AlignCenter, text.isEmpty() ? QStringLiteral("off screen") : text);
    }

private:
    QSize sizeFor(qreal r) const
    {
        const int grid = span * deviceCell(r) + 2 * deviceLine(r);
        const int side = int(std::ceil(grid / r));
        return QSize(side, side + fontMetrics().height() + 4);
    }

    static void drawOutline(QPainter &p, const QRect &rect, const QColor &color)
    {
        p.fillRect(QRect(rect.left(), rect.top(), rect.width(), 1), color);
        p.fillRect(QRect(rect.left(), rect.bottom(), rect.width(), 1), color);
        p.fillRect(QRect(rect.left(), rect.top(), 1, rect.height()), color);
        p.fillRect(QRect(rect.right(), rect.top(), 1, rect.height()), color);
    }

    QImage m_pixels;
    Qt::MouseButtons m_pressed;
};

} // namespace eyedropper

using eyedropper::Magnifier;
using eyedropper::X11Screen;

Eyedropper::Eyedropper(QWidget *window, QObject *parent)
    : QObject(parent),
      m_window(window),
      m_way(displayWay())
{
    setObjectName(QStringLiteral("eyedropper"));
    m_grabTimer.setInterval(10);
    connect(&m_grabTimer, &QTimer::timeout, this, &Eyedropper::tryGrab);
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
        m_magnifier->done = [](bool) {};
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
    return Way::OwnPicker;
}

bool Eyedropper::isPicking() const
{
    return m_state != State::Idle || (m_portal && m_portal->isAsking());
}

void Eyedropper::start()
{
    if (m_state != State::Idle)
        return;
    if (m_way == Way::Portal)
        askPortal();
    else
        startOwnPicker();
}

void Eyedropper::askPortal()
{
    if (!m_portal) {
        m_portal = new ColorPortal(this);
        connect(m_portal, &ColorPortal::picked, this, [this](const QColor &c) {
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

void Eyedropper::startOwnPicker()
{
    if (!m_screen)
        m_screen = X11Screen::open(m_window);
    if (!m_screen) {
        emit failed(cannotRead);
        emit ended();
        return;
    }
    if (!m_magnifier) {
        m_magnifier = std::make_unique<Magnifier>();
        m_magnifier->moved = [this] {
            if (m_state == State::Picking)
                follow();
        };
        m_magnifier->done = [this](bool take) {
            if (m_state != State::Idle)
                finish(take);
        };
    }
    m_state = State::Grabbing;
    qApp->installEventFilter(this);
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

void Eyedropper::follow()
{
    const std::optional<QPoint> at = m_screen->pointer();
    QScreen *screen = at ? eyedropper::screenAtNative(*at) : nullptr;
    if (!screen) {
        m_magnifier->showPixels(QImage());
        return;
    }
    // Moved first, so that it never stands on the pixels it is about to show.
    // Where it stood, the windows below paint themselves again a moment
    // later: those pixels are read again then.
    const QRect before = m_magnifier->isVisible() ? m_magnifier->nativeGeometry() : QRect();
    m_magnifier->place(eyedropper::logicalOf(*at, screen), screen);
    const QRect area(*at - QPoint(eyedropper::reach, eyedropper::reach), QSize(eyedropper::span, eyedropper::span));
    if (before.intersects(area) && before != m_magnifier->nativeGeometry()) {
        m_uncovered = before;
        m_uncoveredClock.start();
        QTimer::singleShot(eyedropper::repaintMilliseconds, this, [this] {
            if (m_state == State::Picking)
                follow();
        });
    }
    m_magnifier->showPixels(m_screen->read(area));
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

void Eyedropper::finish(bool take, const QString &why)
{
    std::optional<QColor> color;
    if (take && m_state == State::Picking) {
        if (const std::optional<QPoint> at = m_screen->pointer()) {
            // Just uncovered by the magnifier: taken once its window has painted it again.
            const qint64 since = m_uncoveredClock.isValid() ? m_uncoveredClock.elapsed() : -1;
            if (since >= 0 && since < eyedropper::repaintMilliseconds && m_uncovered.contains(*at)) {
                QTimer::singleShot(eyedropper::repaintMilliseconds - int(since) + 5, this, [this] {
                    if (m_state == State::Picking)
                        finish(true);
                });
                return;
            }
            const QRgb c = m_screen->read(QRect(*at, QSize(1, 1))).pixel(0, 0);
            if (qAlpha(c))
                color = QColor(c);
        }
    }
    releaseGrabs();
    m_state = State::Idle;
    m_magnifier->hide();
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
    default:
        break;
    }
    return true;
}

void Eyedropper::releaseGrabs()
{
    m_grabTimer.stop();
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
        xcb_flush(m_screen->connection());
}
