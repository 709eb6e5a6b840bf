#pragma once

class QWidget;
struct xcb_connection_t;

namespace ui {

// This program's connection to the X server; nullptr off X11 or before the
// application object exists.
xcb_connection_t *xConnection();

// Keeps a top-level window off the taskbar and the pager. On X11 this sets
// _NET_WM_STATE_SKIP_TASKBAR on the native window before it is first mapped;
// Qt merges its own states into what it finds there. Elsewhere it does nothing.
void keepOffTaskbar(QWidget *window);

} // namespace ui
