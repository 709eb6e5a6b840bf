#pragma once

// Helpers for driving the information windows the way a user does: through the
// mixer window's File menu and the language chooser's buttons.

#include "ui/forms.h"
#include "ui/mixer/form1.h"
#include "ui/pages/form3.h"
#include "ui/pages/form4.h"
#include "ui/pages/form5.h"
#include "ui/pages/form6.h"
#include "ui/pages/howto.h"

#include <QApplication>
#include <QMenu>
#include <QTest>

namespace pagestest {

// The loaded window of that name, or nullptr; loads nothing.
inline ui::Form *loadedForm(const QString &name)
{
    if (name == QLatin1String("howto"))
        return ui::Forms::loaded<howto>();
    if (name == QLatin1String("Form3"))
        return ui::Forms::loaded<Form3>();
    if (name == QLatin1String("Form4"))
        return ui::Forms::loaded<Form4>();
    if (name == QLatin1String("Form5"))
        return ui::Forms::loaded<Form5>();
    if (name == QLatin1String("Form6"))
        return ui::Forms::loaded<Form6>();
    qFatal("no information window named %s", qPrintable(name));
}

// References the window, which loads it if it is not loaded; shows nothing.
inline ui::Form &loadForm(const QString &name)
{
    if (name == QLatin1String("howto"))
        return ui::Forms::get<howto>();
    if (name == QLatin1String("Form3"))
        return ui::Forms::get<Form3>();
    if (name == QLatin1String("Form4"))
        return ui::Forms::get<Form4>();
    if (name == QLatin1String("Form5"))
        return ui::Forms::get<Form5>();
    if (name == QLatin1String("Form6"))
        return ui::Forms::get<Form6>();
    qFatal("no information window named %s", qPrintable(name));
}

// Windows that unloaded themselves go once control is back in the event loop;
// a test has none running, so it lets them go here.
inline void flushDeletes()
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// How many windows of that name exist, once unloaded ones are gone.
inline int windowsNamed(const QString &name)
{
    flushDeletes();
    int n = 0;
    for (QWidget *w : QApplication::topLevelWidgets())
        n += w->objectName() == name ? 1 : 0;
    return n;
}

inline bool waitActive(QWidget *w)
{
    w->activateWindow();
    return QTest::qWaitForWindowActive(w);
}

// The program's start: the mixer window loads, loading its hidden windows, and shows.
inline Form1 &startMixer()
{
    Form1 &mixer = ui::Forms::show<Form1>();
    if (!QTest::qWaitForWindowActive(&mixer))
        qFatal("mixer window not active");
    return mixer;
}

// The user clicks into the mixer window, opens File with Alt+F and chooses an
// entry by its access key.
inline void chooseFromFile(Qt::Key accessKey)
{
    Form1 *mixer = ui::Forms::loaded<Form1>();
    QVERIFY(mixer);
    QVERIFY(waitActive(mixer));
    QTest::keyClick(mixer, Qt::Key_F, Qt::AltModifier);
    QTRY_VERIFY(qobject_cast<QMenu *>(QApplication::activePopupWidget()));
    QTest::keyClick(QApplication::activePopupWidget(), accessKey);
    QTRY_VERIFY(!QApplication::activePopupWidget());
}

// A key on whatever holds the focus, as the keyboard delivers it. An access key
// (Alt and a letter) clicks its button the way the mouse does, pressed and
// released a moment later, so its effect comes a little later too.
inline void pressKey(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    QTest::keyClick(static_cast<QWidget *>(nullptr), key, modifiers);
}

// Opens the information window the way a user reaches it: How to use (H),
// Colors and colorsystems (C), Usage/HTML tags (U), and on the chooser the
// access keys of "&NORSK" and "&ENGLISH". Leaves the window active.
inline void open(const QString &name)
{
    if (name == QLatin1String("howto")) {
        chooseFromFile(Qt::Key_H);
    } else if (name == QLatin1String("Form3")) {
        chooseFromFile(Qt::Key_C);
    } else {
        chooseFromFile(Qt::Key_U);
        if (name != QLatin1String("Form5")) {
            QVERIFY(ui::Forms::loaded<Form5>());
            QTRY_VERIFY(ui::Forms::loaded<Form5>()->isActiveWindow());
            pressKey(name == QLatin1String("Form4") ? Qt::Key_N : Qt::Key_E, Qt::AltModifier);
        }
    }
    // An access key clicks its button the way a mouse does, after a short delay.
    QTRY_VERIFY2(loadedForm(name) && loadedForm(name)->isVisible(), qPrintable(name));
    QTRY_VERIFY(loadedForm(name)->isActiveWindow());
}

} // namespace pagestest
