// An X client that takes the clipboard and hands out one text, for tests of
// pasting from another program: stop it (SIGSTOP) and it holds the clipboard
// without answering. Prints "owner" once it holds the clipboard.
// usage: tintorama_clipboard_owner <text>

#include <xcb/xcb.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// Waits for the server's reply, so each call costs a full round trip. The 0 makes the server
// create an atom that does not exist yet. A failed request gives a null reply, which becomes
// XCB_ATOM_NONE; xcb hands over replies as malloc memory, so free() releases them, and a null is
// fine there.
xcb_atom_t atom(xcb_connection_t *c, const char *name)
{
    const auto cookie = xcb_intern_atom(c, 0, static_cast<uint16_t>(std::strlen(name)), name);
    xcb_intern_atom_reply_t *reply = xcb_intern_atom_reply(c, cookie, nullptr);
    const xcb_atom_t a = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
    std::free(reply);
    return a;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: tintorama_clipboard_owner <text>\n");
        return 2;
    }
    const char *text = argv[1];
    // xcb_connect returns a connection object even when it fails, so only xcb_connection_has_error
    // tells whether there is a server.
    xcb_connection_t *c = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(c)) {
        std::fprintf(stderr, "tintorama_clipboard_owner: no X server\n");
        return 1;
    }
    const xcb_screen_t *screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
    const xcb_window_t window = xcb_generate_id(c);
    // The window is never mapped. It exists to own the selection and to be the address that
    // requests for it are sent to.
    xcb_create_window(c, XCB_COPY_FROM_PARENT, window, screen->root, 0, 0, 1, 1, 0, XCB_WINDOW_CLASS_INPUT_ONLY,
                      XCB_COPY_FROM_PARENT, 0, nullptr);
    const xcb_atom_t clipboard = atom(c, "CLIPBOARD");
    const xcb_atom_t targets = atom(c, "TARGETS");
    const xcb_atom_t utf8 = atom(c, "UTF8_STRING");
    const xcb_atom_t plain = atom(c, "text/plain;charset=utf-8");
    xcb_set_selection_owner(c, window, clipboard, XCB_CURRENT_TIME);
    // Setting the owner has no reply of its own, so the server is asked who owns the clipboard
    // now. "owner" is printed only after this answer names our window.
    xcb_get_selection_owner_reply_t *owner =
        xcb_get_selection_owner_reply(c, xcb_get_selection_owner(c, clipboard), nullptr);
    const bool owned = owner && owner->owner == window;
    std::free(owner);
    if (!owned) {
        std::fprintf(stderr, "tintorama_clipboard_owner: could not take the clipboard\n");
        return 1;
    }
    std::printf("owner\n");
    // Stdout is fully buffered when it is a pipe, so without the flush a waiting test would not
    // see the line while the loop runs.
    std::fflush(stdout);

    while (xcb_generic_event_t *event = xcb_wait_for_event(c)) {
        // The top bit marks events that another client sent with SendEvent; it is masked off so
        // that those match too.
        if ((event->response_type & 0x7F) == XCB_SELECTION_REQUEST) {
            const auto *request = reinterpret_cast<xcb_selection_request_event_t *>(event);
            xcb_selection_notify_event_t notify{};
            notify.response_type = XCB_SELECTION_NOTIFY;
            notify.time = request->time;
            notify.requestor = request->requestor;
            notify.selection = request->selection;
            notify.target = request->target;
            notify.property = request->property;
            // The list goes out as four 32-bit atoms, so the count must change along with the
            // array.
            if (request->target == targets) {
                const xcb_atom_t offered[] = {targets, utf8, plain, XCB_ATOM_STRING};
                xcb_change_property(c, XCB_PROP_MODE_REPLACE, request->requestor, request->property, XCB_ATOM_ATOM,
                                    32, 4, offered);
            } else if (request->target == utf8 || request->target == plain || request->target == XCB_ATOM_STRING) {
                xcb_change_property(c, XCB_PROP_MODE_REPLACE, request->requestor, request->property,
                                    request->target, 8, static_cast<uint32_t>(std::strlen(text)), text);
            } else {
                // A property of none tells the requestor that this target cannot be had.
                notify.property = XCB_NONE;
            }
            // The notice follows the property write, because the requestor reads the property as
            // soon as the notice arrives. The flush sends both before the loop waits again.
            xcb_send_event(c, 0, request->requestor, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char *>(&notify));
            xcb_flush(c);
        } else if ((event->response_type & 0x7F) == XCB_SELECTION_CLEAR) {
            // Another client took the clipboard. The break skips the free at the loop's end, so
            // the event is freed here.
            std::free(event);
            break;
        }
        std::free(event);
    }
    xcb_disconnect(c);
    return 0;
}
