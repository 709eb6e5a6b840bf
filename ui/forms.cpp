#include "ui/forms.h"

#include <QCoreApplication>

namespace ui {

Forms::Slots &Forms::registered()
{
    static Slots all;
    return all;
}

void Forms::unload(Form *form)
{
    for (auto &[type, slot] : registered()) {
        if (slot == form)
            slot = nullptr;
    }
    form->hide();
    form->deleteLater();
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

int Forms::loadedCount()
{
    int n = 0;
    for (const auto &[type, slot] : registered())
        n += slot ? 1 : 0;
    return n;
}

} // namespace ui
