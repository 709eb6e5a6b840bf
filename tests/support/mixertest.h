#pragma once

// Helpers for driving the mixer window the way a user does.

#include "ui/forms.h"
#include "ui/mixer/form1.h"

#include "sliderparts.h"

#include <QApplication>
#include <QMenu>
#include <QTest>

namespace mixertest {

// Shows the mixer and waits until it is active, so that its keys reach it.
inline Form1 &showMixer()
{
    Form1 &form = ui::Forms::show<Form1>();
    if (!QTest::qWaitForWindowActive(&form))
        qFatal("mixer window not active");
    return form;
}

using testsupport::sliderPart;

// A click in the track, right of the thumb (up) or left of it (down).
inline void trackClick(QScrollBar *bar, bool up = true)
{
    const QRect r = sliderPart(bar, up ? QStyle::SC_ScrollBarAddPage : QStyle::SC_ScrollBarSubPage);
    QTest::mouseClick(bar, Qt::LeftButton, {}, r.center());
}

inline void arrowClick(QScrollBar *bar, bool up = true)
{
    const QRect r = sliderPart(bar, up ? QStyle::SC_ScrollBarAddLine : QStyle::SC_ScrollBarSubLine);
    QTest::mouseClick(bar, Qt::LeftButton, {}, r.center());
}

// Sets a slider by its keyboard: Home, then Right as often as needed.
inline void keyTo(QScrollBar *bar, int value)
{
    if (value == bar->value())
        return;
    bar->setFocus();
    if (value == 0) {
        QTest::keyClick(bar, Qt::Key_Home);
        return;
    }
    if (value == bar->maximum()) {
        QTest::keyClick(bar, Qt::Key_End);
        return;
    }
    while (bar->value() < value)
        QTest::keyClick(bar, Qt::Key_Right);
    while (bar->value() > value)
        QTest::keyClick(bar, Qt::Key_Left);
}

inline void mix(Form1 &form, int red, int green, int blue)
{
    keyTo(form.farge, red);
    keyTo(form.farge1, green);
    keyTo(form.farge2, blue);
}

// Opens File with Alt+F and chooses an entry by its access key.
inline void chooseFromFileMenu(Form1 &form, Qt::Key accessKey)
{
    QTest::keyClick(&form, Qt::Key_F, Qt::AltModifier);
    QTRY_VERIFY(qobject_cast<QMenu *>(QApplication::activePopupWidget()));
    QTest::keyClick(QApplication::activePopupWidget(), accessKey);
}

// The whole window as drawn, cut to its client area.
inline QImage clientImage(Form1 &form)
{
    return form.grab(QRect(form.client()->pos(), form.client()->size())).toImage();
}

inline QColor pixelAt(Form1 &form, QPoint clientPoint)
{
    return clientImage(form).pixelColor(clientPoint);
}

// Whether any pixel inside the rectangle has the color, give or take the
// tolerance on each channel (text is drawn antialiased).
inline bool anyPixel(const QImage &image, QRect rect, QColor color, int tolerance = 0)
{
    for (int y = rect.top(); y <= rect.bottom(); ++y) {
        for (int x = rect.left(); x <= rect.right(); ++x) {
            const QColor c = image.pixelColor(x, y);
            if (std::abs(c.red() - color.red()) <= tolerance && std::abs(c.green() - color.green()) <= tolerance
                && std::abs(c.blue() - color.blue()) <= tolerance)
                return true;
        }
    }
    return false;
}

} // namespace mixertest
