/*
 * Reads the pixels of an X root window through xcb as 32-bit ARGB, and finds and moves the pointer
 * on it. Objects come from open, which looks up the window's root, has findFormat work out how
 * pixels are laid out, and calls refresh for the root's size before handing the object out.
 * capture and canRead depend on that stored size, while the format stays as open found it. The
 * connection is borrowed and is not closed here.
 */
#include "ui/eyedropper/x11screen.h"

#include "ui/eyedropper/nativescreens.h"
#include "ui/desktop.h"

#include <QGuiApplication>
#include <QRegion>
#include <QScreen>
#include <QWidget>

#include <algorithm>
#include <bit>
#include <cstdlib>
#include <vector>

namespace eyedropper {

namespace {

int shiftOf(uint32_t mask)
{
    // countr_zero gives 32 for a zero mask, and shifting a 32-bit value that far is undefined. A
    // mask of 0xF800 gives 11.
    return mask ? std::countr_zero(mask) : 0;
}

// The bits of one channel, widened to 8.
int widen(uint32_t value, uint32_t mask, int shift)
{
    const uint32_t max = mask >> shift;
    if (max == 0)
        return 0;
    // Scales by the channel's largest value, so full intensity becomes 255: in a 5-bit channel 31
    // gives 255 and 16 gives 16 * 255 / 31 = 131.
    return int(((value & mask) >> shift) * 255 / max);
}

} // namespace

std::unique_ptr<X11Screen> X11Screen::open(QWidget *window)
{
    if (QGuiApplication::platformName() != QLatin1String("xcb") || !window)
        return nullptr;
    xcb_connection_t *c = ui::xConnection();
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

void X11Screen::refresh()
{
    xcb_get_geometry_reply_t *g = xcb_get_geometry_reply(m_c, xcb_get_geometry(m_c, m_root), nullptr);
    // Without an answer the rectangle is empty, so canRead refuses every point and capture returns
    // a null image.
    m_rootRect = g ? QRect(0, 0, g->width, g->height) : QRect();
    std::free(g);
}

bool X11Screen::canRead(QPoint p) const
{
    // The root can include areas that no screen covers, so lying inside it is not enough.
    return m_rootRect.contains(p) && screenAtNative(p);
}

std::optional<QPoint> X11Screen::pointer() const
{
    xcb_query_pointer_reply_t *r = xcb_query_pointer_reply(m_c, xcb_query_pointer(m_c, m_root), nullptr);
    if (!r)
        return std::nullopt;
    // When the pointer is on another X screen, its coordinates refer to that screen's root and
    // mean nothing here.
    const bool here = r->same_screen;
    const QPoint p(r->root_x, r->root_y);
    std::free(r);
    return here ? std::optional<QPoint>(p) : std::nullopt;
}

void X11Screen::warp(QPoint to) const
{
    // With no source window the move does not depend on where the pointer is now.
    xcb_warp_pointer(m_c, XCB_NONE, m_root, 0, 0, 0, 0, int16_t(to.x()), int16_t(to.y()));
    xcb_flush(m_c);
}

QImage X11Screen::capture() const
{
    QImage out(m_rootRect.size(), QImage::Format_ARGB32);
    if (out.isNull())
        return out;
    out.fill(Qt::transparent);
    constexpr int strip = 256;
    std::vector<xcb_get_image_cookie_t> cookies;
    // A root 1080 high takes five strips, the last of 56 rows; cookie i belongs to the strip
    // starting at row i * 256.
    for (int y = 0; y < m_rootRect.height(); y += strip)
        cookies.push_back(xcb_get_image(m_c, XCB_IMAGE_FORMAT_Z_PIXMAP, m_root, 0, int16_t(y),
                                        uint16_t(m_rootRect.width()),
                                        uint16_t(std::min(strip, m_rootRect.height() - y)), ~0u));
    const int width = m_rootRect.width();
    // Rows are padded to a multiple of m_pad bits: 1367 pixels of 16 bits take 2734 bytes, which a
    // pad of 32 rounds up to 2736.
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
        // A reply too short for its rows is skipped, which avoids reading past its end and leaves
        // the strip transparent.
        if (xcb_get_image_data_length(reply) >= stride * rows) {
            for (int y = 0; y < rows; ++y) {
                const uint8_t *line = data + y * stride;
                auto *target = reinterpret_cast<QRgb *>(out.scanLine(top + y));
                if (plain) {
                    const auto *source = reinterpret_cast<const uint32_t *>(line);
                    // The top byte carries no color and may hold anything, so it is forced to
                    // opaque; alpha 0 is kept for pixels without a color.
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
    // Screens of 1920x1080 and 1280x1024 side by side in a 3200x1080 root leave 1280x56 at (1920,
    // 1024) to be cleared.
    for (const QScreen *s : QGuiApplication::screens())
        off -= QRegion(nativeGeometry(s));
    for (const QRect &r : off) {
        for (int y = r.top(); y <= r.bottom(); ++y)
            std::fill_n(reinterpret_cast<QRgb *>(out.scanLine(y)) + r.left(), r.width(), QRgb(0));
    }
    return out;
}

X11Screen::X11Screen(xcb_connection_t *c, xcb_window_t root)
    : m_c(c),
      m_root(root)
{
}

bool X11Screen::findFormat(const xcb_setup_t *setup, const xcb_screen_t *screen)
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
            // In the other visual classes a pixel is not split into channels by masks, so widen
            // could not be used on it.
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
    // pixelAt handles only 4-byte and 2-byte pixels, so packed 24-bit ones are refused. A depth or
    // visual that was not found leaves its fields at 0 and fails here too.
    return (m_bitsPerPixel == 32 || m_bitsPerPixel == 16) && m_pad >= 8 && m_red && m_green && m_blue;
}

void X11Screen::flush() const
{
    xcb_flush(m_c);
}

uint32_t X11Screen::pixelAt(const uint8_t *line, int x) const
{
    // Joining the bytes by hand makes the result independent of this machine's byte order: 33 22
    // 11 00, lowest byte first, gives 0x00112233.
    if (m_bitsPerPixel == 32) {
        const uint8_t *p = line + 4 * x;
        return m_msbFirst ? uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3]
                          : uint32_t(p[3]) << 24 | uint32_t(p[2]) << 16 | uint32_t(p[1]) << 8 | p[0];
    }
    const uint8_t *p = line + 2 * x;
    return m_msbFirst ? uint32_t(p[0]) << 8 | p[1] : uint32_t(p[1]) << 8 | p[0];
}

} // namespace eyedropper
