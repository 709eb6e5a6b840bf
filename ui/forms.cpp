#include "ui/forms.h"

#include <QAbstractNativeEventFilter>
#include <QApplication>
#include <QGuiApplication>
#include <QTimer>

#include <set>

#include <xcb/xcb.h>

namespace ui {

namespace {

// On X11 another client can destroy one of the program's windows (a window
// manager's kill, xdotool windowclose). Qt keeps the widget and takes it for
// shown, so without this its menu command would show nothing for the rest of
// the session. The lost window is unloaded like a closed one; what Qt then
// asks of the dead native window fails, and those errors are expected.
class LostWindowWatch : public QAbstractNativeEventFilter
{
public:
    bool nativeEventFilter(const QByteArray &eventType, void *message, qintptr *) override
    {
        if (eventType != "xcb_generic_event_t")
            return false;
        const auto *event = static_cast<const xcb_generic_event_t *>(message);
        const uint8_t type = event->response_type & 0x7f;
        if (type == 0) {
            const auto *error = static_cast<const xcb_generic_error_t *>(message);
            return m_dead.count(error->resource_id) != 0;
        }
        if (type != XCB_DESTROY_NOTIFY)
            return false;
        const auto *destroyed = static_cast<const xcb_destroy_notify_event_t *>(message);
        for (QWidget *w : QApplication::topLevelWidgets()) {
            auto *form = qobject_cast<Form *>(w);
            if (form && form->internalWinId() == destroyed->window) {
                m_dead.insert(destroyed->window);
                // Out of the event dispatch, where widgets may go.
                QTimer::singleShot(0, form, [form] { Forms::unload(form); });
            }
        }
        return false;
    }

private:
    std::set<uint32_t> m_dead;
};

} // namespace

Forms::Slots &Forms::registered()
{
    static Slots all;
    return all;
}

void Forms::watchForLostWindows()
{
    static bool installed = false;
    if (installed || !qApp || QGuiApplication::platformName() != QLatin1String("xcb"))
        return;
    installed = true;
    static LostWindowWatch watch;
    qApp->installNativeEventFilter(&watch);
}

bool Forms::isLoaded(const Form *form)
{
    for (const auto &[type, slot] : registered()) {
        if (slot == form)
            return true;
    }
    return false;
}

void Forms::showActive(Form &form)
{
    auto *from = qobject_cast<Form *>(QApplication::activeWindow());
    if (from && from != &form)
        form.setOpenedFrom(from);
    form.show();
    form.raise();
    form.activateWindow();
}

Form *Forms::returnTarget(const Form *closing)
{
    // A chain of openers is short; the bound only guards against a loop.
    int hops = 0;
    for (Form *f = closing->openedFrom(); f && hops < 16; f = f->openedFrom(), ++hops) {
        if (f != closing && isLoaded(f) && f->isVisible())
            return f;
    }
    for (const auto &[type, slot] : registered()) {
        if (slot && slot != closing && slot->kind() == Form::Kind::Main && slot->isVisible())
            return slot.data();
    }
    return nullptr;
}

// A window unloads through the registry that holds it.
void Form::unload()
{
    Forms::unload(this);
}

void Forms::unload(Form *form)
{
    Form *back = form->isActiveWindow() ? returnTarget(form) : nullptr;
    for (auto &[type, slot] : registered()) {
        if (slot == form)
            slot = nullptr;
    }
    form->hide();
    form->deleteLater();
    // The window system would otherwise hand the focus to whatever it likes,
    // often to no window at all.
    if (back)
        back->activateWindow();
}

void Forms::unloadAll()
{
    // Later windows may reach earlier ones while they go, so take them one at a time.
    for (auto &[type, slot] : registered()) {
        if (Form *form = slot.data()) {
            slot = nullptr;
            delete form;
        }
    }
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

void Forms::end()
{
    QCoreApplication::exit(0);
}

} // namespace ui
