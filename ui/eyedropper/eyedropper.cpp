#include "ui/eyedropper/eyedropper.h"

#include "ui/eyedropper/colorportal.h"

#include "core/linearmean.h"

#include <QApplication>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QRegion>
#include <QScreen>
#include <QStyleHints>
#include <QWheelEvent>
#include <QWidget>
#include <QWindow>

#include <xcb/xcb.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <optional>
#include <vector>

namespace eyedropper {

namespace {

constexpr int designCell = 9;  // logical pixels of one magnified screen pixel at the start
constexpr int designCells = 11; // cells across at the start
constexpr int gap = 16;         // logical pixels between the hot spot and the magnifier
constexpr int grabTries = 50;   // ten milliseconds apart
// Time enough for the windows under a menu that just closed to paint
// themselves again before the screen is read.
constexpr int settleMilliseconds = 50;
const QColor frameColor(0x40, 0x40, 0x40);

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

int defaultCell(qreal devicePixelRatio)
{
    return std::clamp(int(std::lround(designCell * devicePixelRatio)), smallestCell, largestCell);
}

View View::at(int cell, qreal devicePixelRatio)
{
    View v;
    v.cell = std::clamp(cell, smallestCell, largestCell);
    // The frame is as thick as a logical pixel, but leaves the smallest cells room to show.
    v.line = std::clamp(int(std::lround(devicePixelRatio)), 1, std::max(1, v.cell / 4));
    const double fits = designCells * defaultCell(devicePixelRatio) / double(v.cell);
    v.cells = std::max(3, 2 * int(std::lround((fits - 1) / 2)) + 1);
    return v;
}

QRect View::cellRect(int dx, int dy) const
{
    return QRect(line + (dx + reach()) * cell, line + (dy + reach()) * cell, cell, cell);
}

// The X server's screen, read directly. The pointer is kept in the server's
// own pixels, so that under any scale factor the pixel taken is the one under
// the hot spot.
class X11Screen
{
public:
    // window: one of the program's own, which names the screen to read.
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

    // Every pixel of the root window, in the server's pixels, at once: the
    // still image a pick reads from. A pixel on no screen is left transparent.
    // Read in strips, all asked for before the first is answered, so that the
    // server's replies are never larger than a strip.
    QImage capture() const
    {
        QImage out(m_rootRect.size(), QImage::Format_ARGB32);
        if (out.isNull())
            return out;
        out.fill(Qt::transparent);
        constexpr int strip = 256;
        std::vector<xcb_get_image_cookie_t> cookies;
        for (int y = 0; y < m_rootRect.height(); y += strip)
            cookies.push_back(xcb_get_image(m_c, XCB_IMAGE_FORMAT_Z_PIXMAP, m_root, 0, int16_t(y),
                                            uint16_t(m_rootRect.width()),
                                            uint16_t(std::min(strip, m_rootRect.height() - y)), ~0u));
        const int width = m_rootRect.width();
        const int stride = ((width * m_bitsPerPixel + m_pad - 1) / m_pad) * m_pad / 8;
        const bool plain = m_bitsPerPixel == 32 && !m_msbFirst && m_red == 0xFF0000 && m_green == 0xFF00
                           && m_blue == 0xFF;
        for (size_t i = 0; i < cookies.size(); ++i) {
            xcb_get_image_reply_t *reply = xcb_get_image_reply(m_c, cookies[i], nullptr);
            if (!reply)
                continue; // the screen changed under us: that strip stays empty
            const int top = int(i) * strip;
            const int rows = std::min(strip, m_rootRect.height() - top);
            const uint8_t *data = xcb_get_image_data(reply);
            if (xcb_get_image_data_length(reply) >= stride * rows) {
                for (int y = 0; y < rows; ++y) {
                    const uint8_t *line = data + y * stride;
                    auto *target = reinterpret_cast<QRgb *>(out.scanLine(top + y));
                    if (plain) {
                        const auto *source = reinterpret_cast<const uint32_t *>(line);
                        for (int x = 0; x < width; ++x)
                            target[x] = source[x] | 0xFF000000u;
                        continue;
                    }
                    for (int x = 0; x < width; ++x) {
                        const uint32_t v = pixelAt(line, x);
                        target[x] = qRgb(widen(v, m_red, m_redShift), widen(v, m_green, m_greenShift),
                                         widen(v, m_blue, m_blueShift));
                    }
                }
            }
            std::free(reply);
        }
        // What lies on no screen has no color to take.
        QRegion off(m_rootRect);
        for (const QScreen *s : QGuiApplication::screens())
            off -= QRegion(nativeGeometry(s));
        for (const QRect &r : off) {
            for (int y = r.top(); y <= r.bottom(); ++y)
                std::fill_n(reinterpret_cast<QRgb *>(out.scanLine(y)) + r.left(), r.width(), QRgb(0));
        }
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
    std::function<void(Qt::MouseButton)> pressed;
    std::function<void(Qt::MouseButton)> released;
    std::function<void(int steps, Qt::KeyboardModifiers)> wheeled;
    std::function<void()> hidden;

    Magnifier()
        : QWidget(nullptr, Qt::Window | Qt::FramelessWindowHint | Qt::BypassWindowManagerHint
                               | Qt::WindowStaysOnTopHint | Qt::WindowDoesNotAcceptFocus)
    {
        setObjectName(QStringLiteral("magnifier"));
        setWindowTitle(QStringLiteral("Tintorama magnifier"));
        setAccessibleName(QStringLiteral("Magnifier"));
        setAttribute(Qt::WA_ShowWithoutActivating);
        setAttribute(Qt::WA_OpaquePaintEvent);
        setMouseTracking(true);
        setCursor(Qt::CrossCursor);
    }

    void setView(const View &view)
    {
        if (view.cell == m_view.cell && view.cells == m_view.cells && view.line == m_view.line)
            return;
        m_view = view;
        update();
    }

    // pixels: the view's cells around the hot spot, transparent where there is
    // none; frame: the cells taken, counted from the hot spot; code: their
    // color, empty off the screens; size: the area's size in words, if more
    // than one pixel.
    void showPixels(const QImage &pixels, const QRect &frame, const QString &code, const QString &size)
    {
        m_pixels = pixels;
        m_frame = frame;
        const QString text = code.isEmpty() ? QStringLiteral("off screen")
                                            : size.isEmpty() ? code : code + QStringLiteral("  ") + size;
        if (text != m_text) {
            m_text = text;
            setAccessibleDescription(text);
        }
        update();
    }

    // What it says under the cells: the code taken, and the area's size.
    QString text() const { return m_text; }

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

protected:
    void mousePressEvent(QMouseEvent *event) override
    {
        m_pressed |= event->button();
        event->accept();
        pressed(event->button());
    }

    // A click ends on its release, so that no release is left over for the
    // window under the pointer once the grab is gone.
    void mouseReleaseEvent(QMouseEvent *event) override
    {
        const bool seen = m_pressed & event->button();
        m_pressed &= ~event->button();
        event->accept();
        if (seen)
            released(event->button());
    }

    void mouseMoveEvent(QMouseEvent *event) override
    {
        event->accept();
        moved();
    }

    void wheelEvent(QWheelEvent *event) override
    {
        event->accept();
        // Some desktops turn the wheel sideways while Shift is held.
        const QPoint d = event->angleDelta();
        m_wheel += d.y() != 0 ? d.y() : d.x();
        const int steps = m_wheel / 120;
        m_wheel %= 120;
        if (steps != 0)
            wheeled(steps, event->modifiers());
    }

    void hideEvent(QHideEvent *event) override
    {
        m_pressed = {};
        m_wheel = 0;
        QWidget::hideEvent(event);
        hidden();
    }

    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        const qreal r = devicePixelRatioF();
        const View &v = m_view;
        // Drawn in device pixels, each cell on whole pixels, so it stays sharp
        // at any ratio and zoom.
        p.save();
        p.scale(1 / r, 1 / r);
        p.fillRect(QRect(0, 0, int(std::ceil(width() * r)), int(std::ceil(height() * r))), frameColor);
        for (int dy = -v.reach(); dy <= v.reach(); ++dy) {
            for (int dx = -v.reach(); dx <= v.reach(); ++dx) {
                const QRect cell = v.cellRect(dx, dy);
                const QPoint at(dx + v.reach(), dy + v.reach());
                const QRgb c = m_pixels.rect().contains(at) ? m_pixels.pixel(at) : 0;
                if (qAlpha(c)) {
                    p.fillRect(cell, QColor(c));
                } else {
                    // Off the screens: a pattern no screen pixel gives.
                    p.fillRect(cell, QColor(0x60, 0x60, 0x60));
                    p.fillRect(QRect(cell.topLeft(), cell.size() / 2), QColor(0x90, 0x90, 0x90));
                }
            }
        }
        const QRect grid(v.line, v.line, v.cells * v.cell, v.cells * v.cell);
        drawFrame(p, v.cellRect(0, 0), grid);
        // The area taken; one larger than the grid is framed along the grid's
        // edge, all of what is shown being in it.
        if (m_frame.width() > 1 || m_frame.height() > 1) {
            const QRect area = v.cellRect(m_frame.left(), m_frame.top())
                                   .united(v.cellRect(m_frame.right(), m_frame.bottom()));
            drawFrame(p, area & grid, grid);
        }
        p.restore();

        // The code, and under it the area's size, if any.
        const qreal gridSide = v.side() / r;
        const QRectF textArea(0, gridSide, width(), height() - gridSide);
        p.setPen(Qt::white);
        p.drawText(textArea, Qt::AlignCenter, QString(m_text).replace(QStringLiteral("  "), QStringLiteral("\n")));
    }

private:
    QSize sizeFor(qreal r) const
    {
        const int side = int(std::ceil(m_view.side() / r));
        const int lines = m_text.contains(QStringLiteral("  ")) ? 2 : 1;
        return QSize(side, side + lines * fontMetrics().height() + 4);
    }

    // A black line outside the cells and a white one inside, each as thick as
    // the view's line, cut where the grid ends.
    void drawFrame(QPainter &p, const QRect &cells, const QRect &grid) const
    {
        const int line = m_view.line;
        p.setClipRect(grid.adjusted(-line, -line, line, line));
        for (int i = 0; i < line; ++i) {
            drawOutline(p, cells.adjusted(-line + i, -line + i, line - i, line - i), Qt::black);
            drawOutline(p, cells.adjusted(i, i, -i, -i), Qt::white);
        }
        p.setClipping(false);
    }

    static void drawOutline(QPainter &p, const QRect &rect, const QColor &color)
    {
        p.fillRect(QRect(rect.left(), rect.top(), rect.width(), 1), color);
        p.fillRect(QRect(rect.left(), rect.bottom(), rect.width(), 1), color);
        p.fillRect(QRect(rect.left(), rect.top(), 1, rect.height()), color);
        p.fillRect(QRect(rect.right(), rect.top(), 1, rect.height()), color);
    }

    View m_view;
    QImage m_pixels;
    QRect m_frame;
    QString m_text;
    Qt::MouseButtons m_pressed;
    int m_wheel = 0;
};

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
    return Way::OwnPicker;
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
        startOwnPicker();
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

void Eyedropper::startOwnPicker()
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
    xcb_flush(m_screen->connection());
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
        xcb_flush(m_screen->connection());
}
