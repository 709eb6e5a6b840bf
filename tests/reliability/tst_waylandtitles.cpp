// On a Wayland compositor that draws no title bars (weston), each window with
// a title bar shows a caption that ends inside the free width of Qt's own
// title bar: whole where it fits, else shortened with an ellipsis. The
// window's own caption, which a screen reader hears, stays the design's.
// Run by wayland_titles.sh inside weston.

#include "ui/forms.h"
#include "ui/mixer/form1.h"
#include "ui/pages/form2.h"
#include "ui/pages/form3.h"
#include "ui/pages/form4.h"
#include "ui/pages/form5.h"
#include "ui/pages/form6.h"
#include "ui/pages/howto.h"
#include "ui/picker/form7.h"
#include "ui/titlebar.h"

#include <QGuiApplication>
#include <QWindow>
#include <QtTest>

#include <functional>

using LoadWindow = std::function<ui::Form &()>;
// Makes the function type storable in a QVariant, as a column of test data requires.
Q_DECLARE_METATYPE(LoadWindow)

class tst_WaylandTitles : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // A skip in initTestCase() skips every test of the class, so on another platform no window
        // is opened.
        if (QGuiApplication::platformName() != QLatin1String("wayland"))
            QSKIP("runs on Wayland, inside weston (wayland_titles)");
    }
    void cleanup() { ui::Forms::unloadAll(); }

    void captionEndsInsideTheTitleBar_data();
    void captionEndsInsideTheTitleBar();
};

// Each row holds a function rather than a window, so a form is fetched only when its row runs. The
// second column tells whether the caption is expected to fit unshortened.
void tst_WaylandTitles::captionEndsInsideTheTitleBar_data()
{
    QTest::addColumn<LoadWindow>("load");
    QTest::addColumn<bool>("whole");
    QTest::addRow("how-to page") << LoadWindow([]() -> ui::Form & { return ui::Forms::get<howto>(); }) << false;
    QTest::addRow("language chooser") << LoadWindow([]() -> ui::Form & { return ui::Forms::get<Form5>(); }) << false;
    QTest::addRow("About") << LoadWindow([]() -> ui::Form & { return ui::Forms::get<Form2>(); }) << false;
    QTest::addRow("color-systems page") << LoadWindow([]() -> ui::Form & { return ui::Forms::get<Form3>(); }) << true;
    QTest::addRow("Norwegian page") << LoadWindow([]() -> ui::Form & { return ui::Forms::get<Form4>(); }) << true;
    QTest::addRow("English page") << LoadWindow([]() -> ui::Form & { return ui::Forms::get<Form6>(); }) << true;
    QTest::addRow("picker") << LoadWindow([]() -> ui::Form & { return ui::Forms::get<Form7>(); }) << false;
}

void tst_WaylandTitles::captionEndsInsideTheTitleBar()
{
    QFETCH(LoadWindow, load);
    QFETCH(bool, whole);
    ui::Form &w = load();
    // Read before show(), so that the last check can tell whether showing the window changed it.
    const QString caption = w.windowTitle();
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    const QMargins frame = w.windowHandle()->frameMargins();
    QVERIFY2(frame.top() > 0, "weston draws no title bars: Qt's own was expected");
    // The title bar spans the frame as well as the content, so both side margins count.
    const int width = w.width() + frame.left() + frame.right();
    // The title of the QWindow is what the title bar draws; the widget's windowTitle() is compared
    // separately.
    const QString shown = w.windowHandle()->title();
    QVERIFY2(ui::fitsOwnTitleBar(shown, width, QGuiApplication::font()), qPrintable(shown));
    if (whole) {
        QCOMPARE(shown, caption);
    } else {
        // The full caption must really be too wide, or shortening it would be needless.
        QVERIFY2(!ui::fitsOwnTitleBar(caption, width, QGuiApplication::font()), qPrintable(caption));
        QVERIFY2(shown.endsWith(QChar(0x2026)), qPrintable(shown));
        // Without its last character, the ellipsis, the title must be the unchanged start of the
        // caption.
        QVERIFY2(caption.startsWith(shown.chopped(1)), qPrintable(shown));
        // Guards against cutting far too much: of a caption of 40 characters, at least 21 must be
        // left, ellipsis included.
        QVERIFY2(shown.size() > caption.size() / 2, qPrintable(shown));
    }
    QCOMPARE(w.windowTitle(), caption);
}

QTEST_MAIN(tst_WaylandTitles)
#include "tst_waylandtitles.moc"
