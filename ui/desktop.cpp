/*
 * Borrows Qt's own X connection to set window manager hints on a window, and leaves the window
 * alone on other platforms.
 */
#include "ui/desktop.h"

#include "ui/xatoms.h"

#include <QGuiApplication>
#include <QWidget>

#include <xcb/xcb.h>

namespace ui {

xcb_connection_t *xConnection()
{
    auto *x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    return x11 ? x11->connection() : nullptr;
}

void keepOffTaskbar(QWidget *window)
{
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        return;
    xcb_connection_t *c = xConnection();
    if (!c)
        return;
    // winId() creates the native window if there is none yet, so the property has a place to go.
    const auto id = static_cast<xcb_window_t>(window->winId());
    const auto a = internAtoms<3>(c, {"_NET_WM_STATE_SKIP_TASKBAR", "_NET_WM_STATE_SKIP_PAGER", "_NET_WM_STATE"});
    const xcb_atom_t states[] = {a[0], a[1]};
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, id, a[2], XCB_ATOM_ATOM, 32, 2, states);
    // xcb buffers requests; this sends them now.
    xcb_flush(c);
}

} // namespace ui
