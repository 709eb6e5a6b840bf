#pragma once

#include <QImage>
#include <QPoint>
#include <QRect>

#include <xcb/xcb.h>

#include <cstdint>
#include <memory>
#include <optional>

class QWidget;

namespace eyedropper {

// The X server's screen, read directly. The pointer is kept in the server's
// own pixels, so that under any scale factor the pixel taken is the one under
// the hot spot.
class X11Screen
{
public:
    // window: one of the program's own, which names the screen to read.
    static std::unique_ptr<X11Screen> open(QWidget *window);

    // The root window's size, asked again when the screens change: a screen
    // rectangle worked out from Qt's may be a pixel too large under a
    // fractional scale factor, and the server refuses to read beyond the root.
    void refresh();

    // Whether a pixel can be read there.
    bool canRead(QPoint p) const;

    std::optional<QPoint> pointer() const;

    void warp(QPoint to) const;

    // Every pixel of the root window, in the server's pixels, at once: the
    // still image a pick reads from. A pixel on no screen is left transparent.
    // Read in strips, all asked for before the first is answered, so that the
    // server's replies are never larger than a strip.
    QImage capture() const;

    // Sends what was asked so far to the server now.
    void flush() const;

private:
    X11Screen(xcb_connection_t *c, xcb_window_t root);

    bool findFormat(const xcb_setup_t *setup, const xcb_screen_t *screen);

    uint32_t pixelAt(const uint8_t *line, int x) const;

    xcb_connection_t *m_c;
    xcb_window_t m_root;
    QRect m_rootRect;
    int m_bitsPerPixel = 0;
    int m_pad = 32;
    uint32_t m_red = 0, m_green = 0, m_blue = 0;
    int m_redShift = 0, m_greenShift = 0, m_blueShift = 0;
    bool m_msbFirst = false;
};

} // namespace eyedropper
