#include "ui/clipboardreader.h"

#include "ui/desktop.h"
#include "ui/xatoms.h"

#include <QAbstractNativeEventFilter>
#include <QClipboard>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QTimer>

#include <xcb/xcb.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace ui {

namespace {

template <class T>
struct Reply {
    T *p;
    explicit Reply(T *reply) : p(reply) {}
    ~Reply() { std::free(p); }
    Reply(const Reply &) = delete;
    Reply &operator=(const Reply &) = delete;
    T *operator->() const { return p; }
    explicit operator bool() const { return p != nullptr; }
};

struct Atoms {
    xcb_atom_t clipboard, targets, utf8, plainUtf8, incr, property;
};

// The server's atoms live as long as the server: each is asked for once.
const Atoms &atomsOf(xcb_connection_t *c)
{
    static xcb_connection_t *of = nullptr;
    static Atoms atoms{};
    if (of != c) {
        const auto a = internAtoms<6>(c, {"CLIPBOARD", "TARGETS", "UTF8_STRING", "text/plain;charset=utf-8",
                                           "INCR", "TINTORAMA_CLIPBOARD"});
        atoms = {a[0], a[1], a[2], a[3], a[4], a[5]};
        of = c;
    }
    return atoms;
}

xcb_window_t selectionOwner(xcb_connection_t *c, xcb_atom_t selection)
{
    const Reply reply(xcb_get_selection_owner_reply(c, xcb_get_selection_owner(c, selection), nullptr));
    return reply ? reply->owner : xcb_window_t(XCB_NONE);
}

} // namespace

// One read from the program holding the clipboard, on a window made for it
// alone, so that an answer that comes after the read gave up finds no one.
// The requests go out on Qt's own connection and their answers come back
// through its event loop, seen by this filter before Qt.
class ClipboardReader::X11Read : public QAbstractNativeEventFilter
{
public:
    X11Read(ClipboardReader *reader, xcb_connection_t *c) : m_reader(reader), m_c(c), m_atoms(atomsOf(c))
    {
        // Coarse timers may end a wait a twentieth early.
        for (QTimer *timer : {&m_request, &m_whole}) {
            timer->setSingleShot(true);
            timer->setTimerType(Qt::PreciseTimer);
        }
        QObject::connect(&m_request, &QTimer::timeout, [this] { gaveUp(); });
        QObject::connect(&m_whole, &QTimer::timeout, [this] { gaveUp(); });
    }

    ~X11Read() override { release(); }

    X11Read(const X11Read &) = delete;
    X11Read &operator=(const X11Read &) = delete;

    void start()
    {
        m_owner = selectionOwner(m_c, m_atoms.clipboard);
        if (m_owner == XCB_NONE) {
            end(Outcome::NoText);
            return;
        }
        const xcb_screen_t *screen = xcb_setup_roots_iterator(xcb_get_setup(m_c)).data;
        // Told when the owner's window goes, as it does when its program ends.
        // Not a root window, whose events Qt itself listens to with its own mask.
        if (!isRoot(m_owner)) {
            const uint32_t watch = XCB_EVENT_MASK_STRUCTURE_NOTIFY;
            if (xcb_generic_error_t *error = xcb_request_check(
                    m_c, xcb_change_window_attributes_checked(m_c, m_owner, XCB_CW_EVENT_MASK, &watch))) {
                std::free(error);
                end(Outcome::Closed);
                return;
            }
            m_watching = true;
        }

        m_window = xcb_generate_id(m_c);
        const uint32_t events = XCB_EVENT_MASK_PROPERTY_CHANGE;
        xcb_create_window(m_c, XCB_COPY_FROM_PARENT, m_window, screen->root, -10, -10, 1, 1, 0,
                          XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT, XCB_CW_EVENT_MASK, &events);
        QCoreApplication::instance()->installNativeEventFilter(this);
        m_filtering = true;
        m_whole.start(readMilliseconds);
        ask(m_atoms.targets);
    }

    bool nativeEventFilter(const QByteArray &eventType, void *message, qintptr *) override
    {
        if (eventType != "xcb_generic_event_t" || m_ended)
            return false;
        const auto *event = static_cast<const xcb_generic_event_t *>(message);
        switch (event->response_type & 0x7F) {
        case XCB_SELECTION_NOTIFY: {
            const auto *notify = reinterpret_cast<const xcb_selection_notify_event_t *>(event);
            if (notify->requestor != m_window)
                return false;
            answered(*notify);
            return true;
        }
        case XCB_PROPERTY_NOTIFY: {
            const auto *change = reinterpret_cast<const xcb_property_notify_event_t *>(event);
            if (change->window != m_window)
                return false;
            if (m_stage == Stage::Incremental && change->atom == m_atoms.property
                && change->state == XCB_PROPERTY_NEW_VALUE)
                nextPart();
            return true;
        }
        case XCB_DESTROY_NOTIFY:
            if (reinterpret_cast<const xcb_destroy_notify_event_t *>(event)->window == m_owner) {
                m_watching = false;
                end(Outcome::Closed);
            }
            return false;
        default:
            return false;
        }
    }

private:
    enum class Stage { Targets, Text, Incremental };

    bool isRoot(xcb_window_t window) const
    {
        for (auto it = xcb_setup_roots_iterator(xcb_get_setup(m_c)); it.rem; xcb_screen_next(&it)) {
            if (it.data->root == window)
                return true;
        }
        return false;
    }

    void ask(xcb_atom_t target)
    {
        m_stage = target == m_atoms.targets ? Stage::Targets : Stage::Text;
        m_target = target;
        xcb_convert_selection(m_c, m_window, m_atoms.clipboard, target, m_atoms.property, XCB_CURRENT_TIME);
        xcb_flush(m_c);
        m_request.start(requestMilliseconds);
    }

    // The text forms this reader takes, best first.
    std::vector<xcb_atom_t> textForms() const { return {m_atoms.utf8, m_atoms.plainUtf8, XCB_ATOM_STRING}; }

    void askNextForm()
    {
        if (m_forms.empty()) {
            end(Outcome::NoText);
            return;
        }
        const xcb_atom_t next = m_forms.front();
        m_forms.erase(m_forms.begin());
        ask(next);
    }

    // The property's value, up to the longest text taken, deleted from this
    // reader's window as it is read.
    xcb_get_property_reply_t *takeProperty(xcb_atom_t property) const
    {
        return xcb_get_property_reply(
            m_c, xcb_get_property(m_c, 1, m_window, property, XCB_GET_PROPERTY_TYPE_ANY, 0, maxTextBytes / 4),
            nullptr);
    }

    void answered(const xcb_selection_notify_event_t &notify)
    {
        if (m_stage == Stage::Incremental || notify.target != m_target)
            return; // not the answer to the request under way
        if (notify.property == XCB_NONE) {
            // Refused: an owner that lists no forms may still give text when asked for it.
            if (m_stage == Stage::Targets)
                m_forms = textForms();
            askNextForm();
            return;
        }
        const Reply value(takeProperty(notify.property));
        if (!value) {
            end(Outcome::NoText);
            return;
        }
        if (value->type == m_atoms.incr) {
            // In parts, each put in the property once this reader has taken
            // the last away (the read above did); an empty part ends it.
            m_stage = Stage::Incremental;
            m_data.clear();
            m_request.start(requestMilliseconds);
            return;
        }
        const auto *bytes = static_cast<const char *>(xcb_get_property_value(value.p));
        const int length = xcb_get_property_value_length(value.p);
        if (m_stage == Stage::Targets) {
            m_forms.clear();
            // Atoms, whatever type the owner calls them (some say TARGETS).
            if (value->format == 32) {
                const auto *offered = reinterpret_cast<const xcb_atom_t *>(bytes);
                const int count = length / 4;
                for (xcb_atom_t form : textForms()) {
                    if (std::find(offered, offered + count, form) != offered + count)
                        m_forms.push_back(form);
                }
            }
            askNextForm();
            return;
        }
        m_type = value->type;
        m_data = QByteArray(bytes, length);
        end(Outcome::Text, text());
    }

    void nextPart()
    {
        const Reply part(takeProperty(m_atoms.property));
        if (!part) {
            end(Outcome::NoText);
            return;
        }
        const int length = xcb_get_property_value_length(part.p);
        if (length == 0 || m_data.size() + length > maxTextBytes) {
            end(Outcome::Text, text());
            return;
        }
        m_type = part->type;
        m_data.append(static_cast<const char *>(xcb_get_property_value(part.p)), length);
        m_request.start(requestMilliseconds);
    }

    QString text() const
    {
        return m_type == XCB_ATOM_STRING ? QString::fromLatin1(m_data) : QString::fromUtf8(m_data);
    }

    // No answer in time: from the same owner, or it has gone since.
    void gaveUp()
    {
        end(selectionOwner(m_c, m_atoms.clipboard) == m_owner ? Outcome::Silent : Outcome::Closed);
    }

    void release()
    {
        m_request.stop();
        m_whole.stop();
        // Once the application has gone, so has its connection to the X server.
        if (!QCoreApplication::instance())
            return;
        if (m_filtering)
            QCoreApplication::instance()->removeNativeEventFilter(this);
        m_filtering = false;
        if (m_window != XCB_NONE)
            xcb_destroy_window(m_c, m_window);
        m_window = XCB_NONE;
        if (m_watching) {
            // The owner's window may be gone by now; what the server says to that is of no interest.
            const uint32_t none = 0;
            xcb_discard_reply(m_c,
                              xcb_change_window_attributes_checked(m_c, m_owner, XCB_CW_EVENT_MASK, &none).sequence);
        }
        m_watching = false;
        xcb_flush(m_c);
    }

    // Hands the outcome on; the reader drops this read later, from the event loop.
    void end(Outcome outcome, const QString &text = {})
    {
        if (m_ended)
            return;
        m_ended = true;
        release();
        m_reader->finish(outcome, text);
    }

    ClipboardReader *m_reader;
    xcb_connection_t *m_c;
    const Atoms m_atoms;
    xcb_window_t m_owner = XCB_NONE;
    xcb_window_t m_window = XCB_NONE;
    bool m_watching = false;
    bool m_filtering = false;
    bool m_ended = false;
    Stage m_stage = Stage::Targets;
    xcb_atom_t m_target = XCB_ATOM_NONE;
    std::vector<xcb_atom_t> m_forms; // the text forms still to ask for
    xcb_atom_t m_type = XCB_ATOM_NONE;
    QByteArray m_data;
    QTimer m_request; // the request under way, or the next part
    QTimer m_whole;
};

ClipboardReader::ClipboardReader(QObject *parent) : QObject(parent) {}

ClipboardReader::~ClipboardReader() = default;

bool ClipboardReader::isReading() const
{
    return m_read != nullptr;
}

void ClipboardReader::read()
{
    if (m_read)
        return; // joins the read under way
    QClipboard *clipboard = QGuiApplication::clipboard();
    xcb_connection_t *c = xConnection();
    // This program's own clipboard is answered from memory, without a wait.
    if (!c || clipboard->ownsClipboard()) {
        const QString text = clipboard->text();
        emit done(text.isEmpty() ? Outcome::NoText : Outcome::Text, text);
        return;
    }
    m_read = std::make_unique<X11Read>(this, c);
    m_read->start();
}

void ClipboardReader::finish(Outcome outcome, const QString &text)
{
    // The read ends from inside its own event handling or timer: it is
    // dropped once that has returned.
    QTimer::singleShot(0, this, [ended = std::shared_ptr<X11Read>(std::move(m_read))] {});
    emit done(outcome, text);
}

} // namespace ui
