// An X client that takes the clipboard and hands out one text, for tests of
// pasting from another program. Prints "owner" once it holds the clipboard,
// and "asked <target>" for each request that comes.
// usage: tintorama_clipboard_owner [options] <text>, with
//   --delay <ms>      answers every request (and sends every part) that much later
//   --targets-only    lists its forms but never sends the text
//   --exit-when-asked lists its forms and ends when asked for the text
//   --in-parts        sends the text in parts of three bytes (INCR)
// Without options it answers every request at once.
// Stopped (SIGSTOP), it holds the clipboard without answering.

#include "ui/xatoms.h"

#include <xcb/xcb.h>

#include <poll.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <string>

namespace {

// Takes the X clipboard with a small window of its own, then runs one loop that turns events into
// queued answers. A selection request is logged and queued with a due time. Once no event is
// waiting, the loop sleeps until the X connection has data or the front entry is due, then answers
// what is due. For a text sent in parts, the queue also carries the later parts: each deletion of
// the property by the requestor queues the next one. The loop ends when another client takes the
// clipboard or the connection fails.
std::string atomName(xcb_connection_t *c, xcb_atom_t a)
{
    xcb_get_atom_name_reply_t *reply = xcb_get_atom_name_reply(c, xcb_get_atom_name(c, a), nullptr);
    // The name in the reply has no terminating zero, so its length must be passed. A failed lookup
    // gives "?".
    std::string name = reply ? std::string(xcb_get_atom_name_name(reply), size_t(xcb_get_atom_name_name_length(reply)))
                             : std::string("?");
    std::free(reply);
    return name;
}

using Clock = std::chrono::steady_clock;

// A request to answer, or (with no requestor) the next part to send.
struct Pending {
    xcb_selection_request_event_t request;
    // Each entry gets the same delay when it is queued, so due times never decrease and the front
    // entry is always the next one due.
    Clock::time_point due;
};

// A text being sent in parts to one requestor.
struct InParts {
    xcb_window_t requestor = XCB_NONE;
    xcb_atom_t property = XCB_NONE;
    xcb_atom_t type = XCB_NONE;
    // Bytes of the text already written, which is also the offset of the next part.
    size_t sent = 0;
    bool active = false;
};

} // namespace

int main(int argc, char **argv)
{
    int delayMs = 0;
    bool targetsOnly = false, exitWhenAsked = false, inParts = false;
    int arg = 1;
    // The last argument is never read as an option, so the text may itself begin with "--".
    // "--delay" needs a value and a text after it: "--delay 5" alone fails that test, leaves the
    // loop and ends in the usage message.
    for (; arg + 1 < argc && std::strncmp(argv[arg], "--", 2) == 0; ++arg) {
        if (std::strcmp(argv[arg], "--delay") == 0 && arg + 2 < argc)
            delayMs = std::atoi(argv[++arg]);
        else if (std::strcmp(argv[arg], "--targets-only") == 0)
            targetsOnly = true;
        else if (std::strcmp(argv[arg], "--exit-when-asked") == 0)
            exitWhenAsked = true;
        else if (std::strcmp(argv[arg], "--in-parts") == 0)
            inParts = true;
        else
            break;
    }
    if (arg + 1 != argc) {
        std::fprintf(stderr, "usage: tintorama_clipboard_owner [--delay <ms>] [--targets-only | --exit-when-asked | "
                             "--in-parts] <text>\n");
        return 2;
    }
    const std::string text = argv[arg];
    xcb_connection_t *c = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(c)) {
        std::fprintf(stderr, "tintorama_clipboard_owner: no X server\n");
        return 1;
    }
    const xcb_screen_t *screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
    const xcb_window_t window = xcb_generate_id(c);
    // The window is never mapped; it only serves to own the selection and receive its events.
    xcb_create_window(c, XCB_COPY_FROM_PARENT, window, screen->root, 0, 0, 1, 1, 0, XCB_WINDOW_CLASS_INPUT_ONLY,
                      XCB_COPY_FROM_PARENT, 0, nullptr);
    const auto atoms =
        ui::internAtoms<5>(c, {"CLIPBOARD", "TARGETS", "UTF8_STRING", "text/plain;charset=utf-8", "INCR"});
    const xcb_atom_t clipboard = atoms[0], targets = atoms[1], utf8 = atoms[2], plain = atoms[3], incr = atoms[4];
    xcb_set_selection_owner(c, window, clipboard, XCB_CURRENT_TIME);
    // Setting the owner brings no reply, so the server is asked who holds the clipboard now.
    // "owner" is printed only after that answer.
    xcb_get_selection_owner_reply_t *owner =
        xcb_get_selection_owner_reply(c, xcb_get_selection_owner(c, clipboard), nullptr);
    const bool owned = owner && owner->owner == window;
    std::free(owner);
    if (!owned) {
        std::fprintf(stderr, "tintorama_clipboard_owner: could not take the clipboard\n");
        return 1;
    }
    std::printf("owner\n");
    // Output to a pipe is buffered, so without the flush a waiting reader would not see the line
    // yet.
    std::fflush(stdout);

    std::deque<Pending> pending;
    InParts parts;
    constexpr size_t partBytes = 3;

    auto sendPart = [&] {
        // A text of 7 bytes goes out as 3, 3, 1 and then 0 bytes. The empty part tells the
        // requestor that the text is complete, and clearing active makes the loop ignore the
        // deletion of that last property.
        const size_t n = std::min(partBytes, text.size() - parts.sent);
        xcb_change_property(c, XCB_PROP_MODE_REPLACE, parts.requestor, parts.property, parts.type, 8, uint32_t(n),
                            text.data() + parts.sent);
        parts.sent += n;
        if (n == 0)
            parts.active = false;
        xcb_flush(c);
    };
    auto answer = [&](const xcb_selection_request_event_t &request) {
        if (request.requestor == XCB_NONE) {
            sendPart();
            return;
        }
        xcb_selection_notify_event_t notify{};
        notify.response_type = XCB_SELECTION_NOTIFY;
        notify.time = request.time;
        notify.requestor = request.requestor;
        notify.selection = request.selection;
        notify.target = request.target;
        notify.property = request.property;
        const bool isText = request.target == utf8 || request.target == plain || request.target == XCB_ATOM_STRING;
        if (request.target == targets) {
            const xcb_atom_t offered[] = {targets, utf8, plain, XCB_ATOM_STRING};
            xcb_change_property(c, XCB_PROP_MODE_REPLACE, request.requestor, request.property, XCB_ATOM_ATOM, 32, 4,
                                offered);
        } else if (isText && inParts) {
            // Told when the requestor takes each part away.
            const uint32_t events = XCB_EVENT_MASK_PROPERTY_CHANGE;
            // Selected before the property is written, so that its first deletion cannot be
            // missed.
            xcb_change_window_attributes(c, request.requestor, XCB_CW_EVENT_MASK, &events);
            const uint32_t size = uint32_t(text.size());
            // The property first holds only the text's size, under the type INCR. The text itself
            // follows under the requested type, starting when the requestor deletes this property.
            xcb_change_property(c, XCB_PROP_MODE_REPLACE, request.requestor, request.property, incr, 32, 1, &size);
            parts = {request.requestor, request.property, request.target, 0, true};
        } else if (isText) {
            xcb_change_property(c, XCB_PROP_MODE_REPLACE, request.requestor, request.property, request.target, 8,
                                static_cast<uint32_t>(text.size()), text.data());
        } else {
            // A notify without a property tells the requestor that this form is refused.
            notify.property = XCB_NONE;
        }
        // Sent after the property is written, because the requestor reads the property as soon as
        // it gets this event.
        xcb_send_event(c, 0, request.requestor, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char *>(&notify));
        xcb_flush(c);
    };

    for (;;) {
        int timeout = -1;
        if (!pending.empty()) {
            // Rounded down to whole milliseconds, so with less than one left the loop polls
            // without waiting until the entry is due.
            const auto left =
                std::chrono::duration_cast<std::chrono::milliseconds>(pending.front().due - Clock::now()).count();
            timeout = left > 0 ? int(left) : 0;
        }
        // xcb may already have read events into its own queue, where poll() on the socket would
        // not see them. Hence the queue is emptied before each sleep.
        xcb_generic_event_t *event = xcb_poll_for_event(c);
        if (!event) {
            if (xcb_connection_has_error(c))
                break;
            pollfd fd{xcb_get_file_descriptor(c), POLLIN, 0};
            ::poll(&fd, 1, timeout);
            while (!pending.empty() && pending.front().due <= Clock::now()) {
                answer(pending.front().request);
                // Removed only after the answer, which works on a reference into this entry.
                pending.pop_front();
            }
            continue;
        }
        // The top bit only marks events sent by another client.
        const int type = event->response_type & 0x7F;
        if (type == XCB_SELECTION_REQUEST) {
            const auto &request = *reinterpret_cast<xcb_selection_request_event_t *>(event);
            std::printf("asked %s\n", atomName(c, request.target).c_str());
            std::fflush(stdout);
            // True for every form except the list, even one that is not offered.
            const bool forText = request.target != targets;
            if (forText && exitWhenAsked) {
                std::free(event);
                xcb_disconnect(c);
                return 0;
            }
            if (forText && targetsOnly) {
                // Never answered.
            } else {
                // Copies the request, since the event is freed below.
                pending.push_back({request, Clock::now() + std::chrono::milliseconds(delayMs)});
            }
        } else if (type == XCB_PROPERTY_NOTIFY && parts.active) {
            const auto &change = *reinterpret_cast<xcb_property_notify_event_t *>(event);
            // Writing a part raises a property event too, but with another state; only a deletion
            // may queue the next part.
            if (change.window == parts.requestor && change.atom == parts.property
                && change.state == XCB_PROPERTY_DELETE) {
                // The last part was taken: the next, or an empty one to end.
                pending.push_back({xcb_selection_request_event_t{}, Clock::now() + std::chrono::milliseconds(delayMs)});
            }
        } else if (type == XCB_SELECTION_CLEAR) {
            // Another client holds the clipboard now. The break skips the free at the loop's end,
            // and answers still queued are dropped.
            std::free(event);
            break;
        }
        std::free(event);
    }
    xcb_disconnect(c);
    return 0;
}
