/*
 * Writes the two skip states into the window's X11 property over Qt's own connection, after
 * turning their names into atoms; without that connection it leaves the window alone.
 */
#include "ui/desktop.h"

#include <QGuiApplication>
#include <QWidget>

#include <xcb/xcb.h>

#include <array>
#include <cstdlib>

namespace ui {

namespace {

// The atoms asked for together: one round trip to the X server for all of them.
template <size_t N>
std::array<xcb_atom_t, N> atoms(xcb_connection_t *c, const std::array<const char *, N> &names)
{
    std::array<xcb_intern_atom_cookie_t, N> cookies{};
    // The requests all go out before the first reply is awaited; waiting inside this loop would
    // cost a round trip per name.
    for (size_t i = 0; i < N; ++i)
        cookies[i] = xcb_intern_atom(c, 0, static_cast<uint16_t>(qstrlen(names[i])), names[i]);
    std::array<xcb_atom_t, N> found{};
    for (size_t i = 0; i < N; ++i) {
        xcb_intern_atom_reply_t *reply = xcb_intern_atom_reply(c, cookies[i], nullptr);
        found[i] = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
        free(reply);
    }
    return found;
}

} // namespace

void keepOffTaskbar(QWidget *window)
{
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        return;
    auto *x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    xcb_connection_t *c = x11 ? x11->connection() : nullptr;
    if (!c)
        return;
    // winId creates the native window if there is none yet, so the property has something to sit
    // on.
    const auto id = static_cast<xcb_window_t>(window->winId());
    const auto a = atoms<3>(c, {"_NET_WM_STATE_SKIP_TASKBAR", "_NET_WM_STATE_SKIP_PAGER", "_NET_WM_STATE"});
    const xcb_atom_t states[] = {a[0], a[1]};
    // Replace mode discards any states already in the property.
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, id, a[2], XCB_ATOM_ATOM, 32, 2, states);
    xcb_flush(c);
}

} // namespace ui
