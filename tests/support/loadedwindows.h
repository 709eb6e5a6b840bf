#pragma once

// The program's windows that exist right now, by name.

#include "ui/form.h"

#include <QApplication>
#include <QCoreApplication>
#include <QEvent>
#include <QStringList>

namespace testsupport {

// The names of the windows that are loaded, sorted; a window that was unloaded
// is gone once the deletions it left behind are done, which this does first.
inline QStringList loadedWindows()
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QStringList names;
    for (QWidget *w : QApplication::topLevelWidgets()) {
        if (qobject_cast<ui::Form *>(w))
            names.append(w->objectName());
    }
    names.sort();
    return names;
}

} // namespace testsupport
