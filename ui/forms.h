#pragma once

#include "ui/form.h"

#include <QPointer>

#include <map>
#include <typeindex>

namespace ui {

// Where each window exists once. Referencing a window loads it from its design
// values; unloading drops it, and the next reference loads it afresh. A window
// that the window system loses (destroyed from outside) counts as unloaded.
class Forms
{
public:
    // The one window of its kind, loaded now if it is not loaded.
    template <class W>
    static W &get()
    {
        QPointer<Form> &slot = slotOf(typeid(W));
        if (!slot) {
            watchForLostWindows();
            slot = new W;
        }
        return static_cast<W &>(*slot);
    }

    // The window if it is loaded, else nullptr; loads nothing.
    template <class W>
    static W *loaded()
    {
        return static_cast<W *>(slotOf(typeid(W)).data());
    }

    // Visible = true: loads the window if needed and shows it modeless, as
    // the active window; the window that was active is the one it goes back
    // to when it closes.
    template <class W>
    static W &show()
    {
        W &w = get<W>();
        showActive(w);
        return w;
    }

    // Hides the window and forgets it; it is deleted once control returns to
    // the event loop, so a window may unload itself from its own handlers.
    // When it was the active window, the window it was shown from (or the
    // main window) becomes active again, with its focus where it was.
    static void unload(Form *form);

    // Deletes every window at once; for the end of the process and of a test.
    static void unloadAll();

    // End: leaves the event loop at once; no window is asked and no handler runs.
    static void end();

private:
    // The window that becomes active when this one closes: the nearest window
    // up the chain it was opened from that is still shown, else the main window.
    static Form *returnTarget(const Form *closing);
    // A map, so that a slot stays put while a window's constructor loads others.
    using Slots = std::map<std::type_index, QPointer<Form>>;
    static QPointer<Form> &slotOf(std::type_index type) { return registered()[type]; }
    static Slots &registered();
    static bool isLoaded(const Form *form);
    static void showActive(Form &form);
    static void watchForLostWindows();
};

} // namespace ui
