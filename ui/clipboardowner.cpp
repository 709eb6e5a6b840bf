/*
 * Tests whether the clipboard's holder still responds by sending it one selection request over a
 * separate X connection and polling for the reply until a deadline. Cases where no request is
 * needed or possible return early, so Silent comes only from a deadline that ran out.
 */
#include "ui/clipboardowner.h"

#include <QByteArray>
#include <QClipboard>
#include <QDeadlineTimer>
#include <QGuiApplication>

#include <poll.h>
#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>
#include <memory>

namespace ui {

namespace {

xcb_atom_t atom(xcb_connection_t *c, const char *name)
{
    const auto cookie = xcb_intern_atom(c, 0, static_cast<uint16_t>(std::strlen(name)), name);
    xcb_intern_atom_reply_t *reply = xcb_intern_atom_reply(c, cookie, nullptr);
    const xcb_atom_t a = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
    std::free(reply);
    return a;
}

struct Disconnect {
    void operator()(xcb_connection_t *c) const { xcb_disconnect(c); }
};

} // namespace

ClipboardOwner probeClipboardOwner(int timeoutMs)
{
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        return ClipboardOwner::Answered;
    // This program answers its own requests in the very event loop that would
    // wait for the answer.
    if (QGuiApplication::clipboard()->ownsClipboard())
        return ClipboardOwner::Answered;

    const QByteArray display = qgetenv("DISPLAY");
    // xcb_connect returns an object even when it fails; the deleter disconnects that too, on every
    // return below.
    std::unique_ptr<xcb_connection_t, Disconnect> connection(
        xcb_connect(display.isEmpty() ? nullptr : display.constData(), nullptr));
    xcb_connection_t *c = connection.get();
    if (xcb_connection_has_error(c))
        return ClipboardOwner::Answered; // Qt's own read will tell what it finds

    const xcb_atom_t clipboard = atom(c, "CLIPBOARD");
    const xcb_atom_t targets = atom(c, "TARGETS");
    const xcb_atom_t property = atom(c, "TINTORAMA_CLIPBOARD_PROBE");
    xcb_get_selection_owner_reply_t *owner =
        xcb_get_selection_owner_reply(c, xcb_get_selection_owner(c, clipboard), nullptr);
    const xcb_window_t ownerWindow = owner ? owner->owner : xcb_window_t(XCB_NONE);
    std::free(owner);
    if (ownerWindow == XCB_NONE)
        return ClipboardOwner::None;

    const xcb_screen_t *screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
    if (!screen)
        return ClipboardOwner::Answered;
    const xcb_window_t window = xcb_generate_id(c);
    // Never mapped: it exists just to be the requestor the reply is addressed to, and goes when
    // the connection closes.
    xcb_create_window(c, XCB_COPY_FROM_PARENT, window, screen->root, 0, 0, 1, 1, 0, XCB_WINDOW_CLASS_INPUT_ONLY,
                      XCB_COPY_FROM_PARENT, 0, nullptr);
    xcb_convert_selection(c, window, clipboard, targets, property, XCB_CURRENT_TIME);
    xcb_flush(c);

    const QDeadlineTimer deadline(timeoutMs);
    for (;;) {
        // Queued events are drained before poll, which sees only the socket and would sleep over
        // one xcb has already read.
        while (xcb_generic_event_t *event = xcb_poll_for_event(c)) {
            // The mask drops the bit that marks events sent by another client, as this reply is. A
            // refusal counts as an answer too, since the property is not looked at.
            const bool answer = (event->response_type & 0x7F) == XCB_SELECTION_NOTIFY &&
                                reinterpret_cast<xcb_selection_notify_event_t *>(event)->requestor == window;
            std::free(event);
            if (answer)
                return ClipboardOwner::Answered;
        }
        if (xcb_connection_has_error(c))
            return ClipboardOwner::Answered;
        // Counted afresh each turn: with 500 ms, a wake-up after 200 leaves 300 for the next poll.
        // A negative timeoutMs never runs out.
        const qint64 left = deadline.remainingTime();
        if (left == 0)
            return ClipboardOwner::Silent;
        pollfd fd{xcb_get_file_descriptor(c), POLLIN, 0};
        ::poll(&fd, 1, static_cast<int>(left));
    }
}

} // namespace ui
