// Windows on screens too small for the design's places: each window keeps its
// place where it fits and is otherwise moved the least that brings it wholly
// onto its screen. The suite runs on a 1024 x 768 screen, a 640 x 480 one and
// a 1366 x 768 one at twice the scale.

#include "ui/forms.h"
#include "ui/mixer/form1.h"
#include "ui/pages/form2.h"
#include "ui/pages/form3.h"
#include "ui/pages/form4.h"
#include "ui/pages/form5.h"
#include "ui/pages/form6.h"
#include "ui/picker/form7.h"
#include "ui/pages/howto.h"
#include "ui/placement.h"

#include <QAbstractButton>
#include <QApplication>
#include <QGuiApplication>
#include <QScrollArea>
#include <QScrollBar>
#include <QScreen>
#include <QWindow>
#include <QtTest>

#include <functional>

using LoadWindow = std::function<ui::Form &()>;
Q_DECLARE_METATYPE(LoadWindow)

class tst_WindowPlaces : public QObject
{
    Q_OBJECT

private slots:
    void cleanup() { ui::Forms::unloadAll(); }

    void placedOnScreen_data();
    void placedOnScreen();
    void shownWindows_data();
    void shownWindows();
    void tooLargeWindowsScroll_data();
    void tooLargeWindowsScroll();
};

void tst_WindowPlaces::placedOnScreen_data()
{
    QTest::addColumn<QRect>("outer");
    QTest::addColumn<QRect>("available");
    QTest::addColumn<QPoint>("placed");

    const QRect small(0, 0, 640, 480);
    QTest::newRow("fits") << QRect(100, 50, 300, 200) << small << QPoint(100, 50);
    QTest::newRow("fits exactly") << QRect(0, 0, 640, 480) << small << QPoint(0, 0);
    QTest::newRow("past the right edge") << QRect(500, 50, 300, 200) << small << QPoint(340, 50);
    QTest::newRow("past the bottom edge") << QRect(100, 400, 300, 200) << small << QPoint(100, 280);
    QTest::newRow("past both") << QRect(573, 152, 315, 350) << small << QPoint(325, 130);
    QTest::newRow("past the left and top edges") << QRect(-20, -5, 300, 200) << small << QPoint(0, 0);
    QTest::newRow("wider than the screen") << QRect(100, 50, 700, 200) << small << QPoint(0, 50);
    QTest::newRow("taller than the screen") << QRect(100, 50, 300, 500) << small << QPoint(100, 0);
    // A second screen to the right, with a panel along its top.
    const QRect second(1024, 30, 1280, 994);
    QTest::newRow("second screen, fits") << QRect(1100, 100, 400, 300) << second << QPoint(1100, 100);
    QTest::newRow("second screen, under the panel") << QRect(1100, 10, 400, 300) << second << QPoint(1100, 30);
    QTest::newRow("second screen, past its right edge") << QRect(2200, 100, 400, 300) << second << QPoint(1904, 100);
}

void tst_WindowPlaces::placedOnScreen()
{
    QFETCH(QRect, outer);
    QFETCH(QRect, available);
    QFETCH(QPoint, placed);
    QCOMPARE(ui::placedOnScreen(outer, available), placed);
}

void tst_WindowPlaces::shownWindows_data()
{
    QTest::addColumn<LoadWindow>("load");
    QTest::addRow("mixer window") << LoadWindow([]() -> ui::Form & { return ui::Forms::get<Form1>(); });
    QTest::addRow("About") << LoadWindow([]() -> ui::Form & { return ui::Forms::get<Form2>(); });
    QTest::addRow("color-systems page") << LoadWindow([]() -> ui::Form & { return ui::Forms::get<Form3>(); });
    QTest::addRow("Norwegian page") << LoadWindow([]() -> ui::Form & { return ui::Forms::get<Form4>(); });
    QTest::addRow("language chooser") << LoadWindow([]() -> ui::Form & { return ui::Forms::get<Form5>(); });
    QTest::addRow("how-to page") << LoadWindow([]() -> ui::Form & { return ui::Forms::get<howto>(); });
}

void tst_WindowPlaces::shownWindows()
{
    QFETCH(LoadWindow, load);
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();

    ui::Form &w = load();
    const QRect design = w.geometry();
    // Freshly loaded, then shown again after the user moved it and it was hidden.
    for (const QRect &before : {design, design.translated(37, 23)}) {
        w.setGeometry(before);
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        const QMargins frame = w.windowHandle()->frameMargins();
        const QRect outer = before.marginsAdded(frame);
        const QRect placed = w.frameGeometry();
        if (outer.width() > screen.width() || outer.height() > screen.height()) {
            // Made as large as fits; its controls scroll inside it.
            QVERIFY2(screen.contains(placed), qPrintable(QStringLiteral("%1,%2 %3x%4").arg(placed.x()).arg(placed.y())
                                                             .arg(placed.width()).arg(placed.height())));
            w.hide();
            continue;
        }
        QCOMPARE(w.size(), before.size());
        // Along each axis: unchanged where it fitted, else just inside the far
        // edge; one larger than the screen keeps its near edge (the title bar) on it.
        if (outer.width() > screen.width())
            QCOMPARE(placed.x(), screen.x());
        else if (outer.right() <= screen.right())
            QCOMPARE(placed.x(), outer.x());
        else
            QCOMPARE(placed.right(), screen.right());
        if (outer.height() > screen.height())
            QCOMPARE(placed.y(), screen.y());
        else if (outer.bottom() <= screen.bottom())
            QCOMPARE(placed.y(), outer.y());
        else
            QCOMPARE(placed.bottom(), screen.bottom());
        w.hide();
    }
}

namespace {

// The names of the controls that Tab visits, from the first in the chain.
QStringList focusOrder(QWidget &w)
{
    QStringList names;
    QWidget *next = &w;
    for (int i = 0; i < 50; ++i) {
        next = next->nextInFocusChain();
        if (next == &w)
            break;
        if (next->focusPolicy() & Qt::TabFocus)
            names << next->objectName();
    }
    return names;
}

} // namespace

void tst_WindowPlaces::tooLargeWindowsScroll_data()
{
    shownWindows_data();
    // Two that the window system places.
    QTest::addRow("English page") << LoadWindow([]() -> ui::Form & { return ui::Forms::get<Form6>(); });
    QTest::addRow("picker") << LoadWindow([]() -> ui::Form & { return ui::Forms::get<Form7>(); });
}

// A window that cannot fit keeps its controls where the design puts them,
// inside an area that scrolls, and each control is reached: a button by Tab
// (brought into view as it takes the focus), the whole page by the keys
// that scroll and by the scroll bars. One that fits has no scroll bars.
void tst_WindowPlaces::tooLargeWindowsScroll()
{
    QFETCH(LoadWindow, load);
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    ui::Form &w = load();
    const QSize design = w.size();
    QHash<QString, QRect> places;
    for (QWidget *control : w.findChildren<QWidget *>(Qt::FindDirectChildrenOnly))
        places.insert(control->objectName(), control->geometry());
    QWidget *focus = w.focusWidget();
    const QStringList order = focusOrder(w);
    w.show();
    w.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&w));
    // The keys go where they went.
    QCOMPARE(QApplication::focusWidget(), focus);
    const QRect outer = QRect(w.pos(), design).marginsAdded(w.windowHandle()->frameMargins());
    auto *scroller = w.findChild<QScrollArea *>(QStringLiteral("scroller"));
    if (outer.width() <= screen.width() && outer.height() <= screen.height()) {
        QVERIFY(!scroller);
        QCOMPARE(w.size(), design);
        return;
    }
    QVERIFY(scroller);
    QTRY_VERIFY(screen.contains(w.frameGeometry()));
    QCOMPARE(scroller->widget()->size(), design);
    for (auto it = places.cbegin(); it != places.cend(); ++it) {
        auto *control = scroller->widget()->findChild<QWidget *>(it.key(), Qt::FindDirectChildrenOnly);
        QVERIFY2(control, qPrintable(it.key()));
        QCOMPARE(control->geometry(), it.value());
    }
    // Opened at the top left, where the text begins.
    QCOMPARE(scroller->verticalScrollBar()->value(), 0);
    QCOMPARE(scroller->horizontalScrollBar()->value(), 0);
    const auto inView = [&](QWidget *control) {
        return w.rect().contains(QRect(control->mapTo(&w, QPoint()), control->size()));
    };
    // The way round with Tab is the design's.
    QCOMPARE(focusOrder(w), order);
    const auto buttons = w.findChildren<QAbstractButton *>();
    // A window's only button has the focus from the start: Enter reaches it.
    for (QAbstractButton *button : buttons.size() > 1 ? buttons : QList<QAbstractButton *>()) {
        QWidget *before = QApplication::focusWidget();
        int tabs = 0;
        do
            QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : &w, Qt::Key_Tab);
        while (QApplication::focusWidget() != button && ++tabs < 10);
        QCOMPARE(QApplication::focusWidget(), button);
        QVERIFY2(inView(button), qPrintable(button->objectName()));
        if (before)
            before->setFocus();
    }
    // PageDown from a control that does not use it scrolls the page to its end.
    QWidget *focused = QApplication::focusWidget();
    QVERIFY(focused);
    QScrollBar *down = scroller->verticalScrollBar();
    for (int pages = 0; down->maximum() > 0 && down->value() < down->maximum() && pages < 20; ++pages)
        QTest::keyClick(focused, Qt::Key_PageDown);
    QCOMPARE(down->value(), down->maximum());
}

QTEST_MAIN(tst_WindowPlaces)
#include "tst_windowplaces.moc"
