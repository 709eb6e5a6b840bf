/*
 * Drives the mixer window through real widgets with Qt Test and compares captions, colors,
 * geometry and pixels with fixed expectations. Nearly every test begins with showMixer(), moves a
 * slider or opens a menu entry, then reads the result from the form's public controls. A slider
 * change runs through to a channel readout, the swatch, the title's text color and two hex codes,
 * and the tests check that chain for content, order and number of updates. The open windows are
 * state shared by the whole process, so cleanup() unloads them between tests.
 */
#include "../support/loadedwindows.h"
#include "../support/mixcodes.h"
#include "../support/mixertest.h"

#include "ui/pages/form2.h"
#include "ui/pages/form3.h"
#include "ui/pages/form4.h"
#include "ui/pages/form5.h"
#include "ui/pages/form6.h"
#include "ui/pages/howto.h"
#include "ui/picker/form7.h"
#include "ui/twips.h"

#include <QAccessible>
#include <QBackingStore>
#include <QMenuBar>
#include <QSignalSpy>
#include <QTimer>

using namespace mixertest;
using ui::HeldColor;
using ui::twipsRect;

// Qt Test runs the private slots in the order they are declared. A slot whose name ends in _data
// is not a test itself: it fills the table for the slot of the same name, which then runs once per
// row.
class tst_Form1 : public QObject
{
    Q_OBJECT

private slots:
    // Runs after each test function and also after each data row, so slider values and opened
    // windows do not leak into the next showMixer(). Tests that count loaded windows or expect
    // empty readouts depend on this.
    void cleanup() { ui::Forms::unloadAll(); }

    void windowIsBorderlessAtItsPlace();
    void controlsStandAtTheirTwips_data();
    void controlsStandAtTheirTwips();
    void stackingPutsTheImageBehindAndSlidersInFront();
    void startUpComputesNothing();
    void startUpLoadsFourWindowsHidden();
    void tabCyclesThroughTheSliders();
    void fileMenuHoldsItsEntries();

    void firstGreenTrackClick();
    void channelExtremes_data();
    void channelExtremes();
    void backToZeroGivesBlack();
    void trackClicksClampAtTheTop();
    void arrowStepsByOne();
    void dragUpdatesOnceOnRelease();
    void eachChangeSetsTheHexCodesOnce();

    void pixelsShowTheMix();
    void slidersAreWholeOnTheScreen_data();
    void slidersAreWholeOnTheScreen();

    void accessKeysOpenTheirWindows_data();
    void accessKeysOpenTheirWindows();
    void repeatedCommandLeavesOneWindow();
    void exitEndsTheEventLoopAtOnce();
};

void tst_Form1::windowIsBorderlessAtItsPlace()
{
    Form1 &form = showMixer();
    QCOMPARE(form.windowTitle(), QStringLiteral("Tintorama"));
    QVERIFY(form.windowFlags() & Qt::FramelessWindowHint);
    // Neither button hint may be set, since the mask is tested as a whole: one of the two flags
    // alone makes the check fail.
    QVERIFY(!(form.windowFlags() & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint)));
    // The client area lies at its design place; the menu bar sits above it.
    const QRect client(form.mapToGlobal(form.client()->pos()), form.client()->size());
    // A twip is 1/1440 inch, so at 96 dots per inch 15 twips make one pixel: 6705 by 4050 twips
    // come to 447 by 270 pixels.
    QCOMPARE(client, twipsRect(1755, 2550, 6705, 4050));
    // QRect::bottom() is the last row inside the rectangle, hence the + 1 to get the first row
    // below the menu bar.
    QCOMPARE(form.menuBar->geometry().bottom() + 1, form.client()->y());
    QCOMPARE(form.geometry().top(), client.top() - form.client()->y());
}

void tst_Form1::controlsStandAtTheirTwips_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QRect>("pixels");
    QTest::newRow("red slider") << "farge" << QRect(8, 64, 193, 17);
    QTest::newRow("blue slider") << "farge2" << QRect(8, 144, 193, 17);
    QTest::newRow("swatch") << "bilde" << QRect(320, 64, 121, 97);
    QTest::newRow("channel name, thirds of pixels") << "Label6" << QRect(203, 144, 41, 17);
    QTest::newRow("title") << "Label7" << QRect(40, 8, 361, 41);
    QTest::newRow("web hex code") << "Label10" << QRect(328, 208, 81, 17);
    QTest::newRow("credit line") << "Label11" << QRect(8, 240, 145, 17);
    // Starts at the client's corner but is 449 by 273 pixels, a little more than the client area,
    // so no edge stays uncovered.
    QTest::newRow("image reaches past the edges") << "Image1" << QRect(0, 0, 449, 273);
}

void tst_Form1::controlsStandAtTheirTwips()
{
    QFETCH(QString, name);
    QFETCH(QRect, pixels);
    Form1 &form = showMixer();
    // The lookup goes by object name, so renaming a control breaks its row. The null check must
    // come before the geometry is read.
    auto *w = form.client()->findChild<QWidget *>(name);
    QVERIFY(w);
    QCOMPARE(w->geometry(), pixels);
}

void tst_Form1::stackingPutsTheImageBehindAndSlidersInFront()
{
    Form1 &form = showMixer();
    // Qt keeps sibling widgets in this list in stacking order, and raising one moves it to the
    // end. A higher index therefore means nearer the front.
    const QObjectList &order = form.client()->children(); // back to front
    QCOMPARE(order.first(), form.Image1);
    QVERIFY(order.indexOf(form.Label1) < order.indexOf(form.Label14));
    QVERIFY(order.indexOf(form.Label7) < order.indexOf(form.bilde));
    for (QWidget *slider : {form.farge, form.farge1, form.farge2})
        QVERIFY(order.indexOf(slider) > order.indexOf(form.Label14));
}

void tst_Form1::startUpComputesNothing()
{
    Form1 &form = showMixer();
    for (QScrollBar *s : {form.farge, form.farge1, form.farge2}) {
        QCOMPARE(s->value(), 0);
        QCOMPARE(s->maximum(), 255);
        QCOMPARE(s->pageStep(), 10);
    }
    // The sliders already stand at 0, yet the readouts are empty instead of showing "0": values
    // appear only once a slider really changes. backToZeroGivesBlack() covers the other case,
    // where 0 is reached by a move.
    for (ui::Label *readout : {form.Label1, form.Label2, form.Label3, form.Label8, form.Label10}) {
        QVERIFY2(readout->caption().isEmpty(), qPrintable(readout->objectName()));
        QCOMPARE(readout->backColor(), ui::buttonFace);
    }
    QCOMPARE(form.bilde->backColor(), ui::buttonFace);
    QCOMPARE(form.Label7->foreColor(), ui::buttonText);
    QCOMPARE(form.Label7->caption(), QStringLiteral("Mix your own colors! "));
    QCOMPARE(form.Label9->caption(), QStringLiteral("Mixed color HEX value  WWW:#"));
    QCOMPARE(form.Label12->caption(), QStringLiteral("VB Hex: "));
    QCOMPARE(form.Label13->caption(), QStringLiteral("Active background color:#"));
    QVERIFY(!form.Label13->isVisible());
    QVERIFY(!form.Label14->isVisible());
    QVERIFY(form.Image1->isVisible());
    QVERIFY(!form.Image1->hasPicture());
    QCOMPARE(form.backColor(), ui::buttonFace);
    QCOMPARE(QApplication::focusWidget(), form.farge);
}

void tst_Form1::startUpLoadsFourWindowsHidden()
{
    showMixer();
    // The comparison covers the whole list, order included, so an additional window loaded at
    // start-up fails here even if it stays hidden.
    QCOMPARE(testsupport::loadedWindows(),
             QStringList({QStringLiteral("Form1"), QStringLiteral("Form2"), QStringLiteral("Form3"),
                          QStringLiteral("Form4"), QStringLiteral("howto")}));
    QVERIFY(ui::Forms::loaded<Form2>() && !ui::Forms::loaded<Form2>()->isVisible());
    QVERIFY(ui::Forms::loaded<Form3>() && !ui::Forms::loaded<Form3>()->isVisible());
    QVERIFY(ui::Forms::loaded<Form4>() && !ui::Forms::loaded<Form4>()->isVisible());
    QVERIFY(ui::Forms::loaded<howto>() && !ui::Forms::loaded<howto>()->isVisible());
    QVERIFY(!ui::Forms::loaded<Form5>());
    QVERIFY(!ui::Forms::loaded<Form6>());
    QVERIFY(!ui::Forms::loaded<Form7>());
}

void tst_Form1::tabCyclesThroughTheSliders()
{
    Form1 &form = showMixer();
    // Keyboard focus is only given to widgets of the active window, so the test waits for
    // activation before it sends keys.
    QVERIFY(QTest::qWaitForWindowActive(&form));
    QCOMPARE(QApplication::focusWidget(), form.farge);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), form.farge1);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), form.farge2);
    // The third Tab wraps around to the first slider, which shows that no other control takes part
    // in the tab order.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), form.farge);
}

void tst_Form1::fileMenuHoldsItsEntries()
{
    Form1 &form = showMixer();
    QCOMPARE(form.menuBar->actions().size(), 1);
    QCOMPARE(form.mnu_hjelp->title(), QStringLiteral("&File"));
    QStringList entries;
    // Each entry becomes "objectName=text", with "-" as the text of a separator, so a single
    // comparison checks names, captions and order together.
    for (QAction *a : form.mnu_hjelp->actions())
        entries << a->objectName() + '=' + (a->isSeparator() ? QStringLiteral("-") : a->text());
    QCOMPARE(entries, QStringList({"mnu_how=&How to use Tintorama", "mnu_farger=&Colors and colorsystems",
                                   "mnu_bruk=&Usage/HTML tags", "mnu_background=Set &background image",
                                   "mnu_strek=-", "mnu_om=&About", "mnu_strek2=-", "mnu_exit=&Exit"}));
}

void tst_Form1::firstGreenTrackClick()
{
    Form1 &form = showMixer();
    // One track click moves by the page step of 10, taking green from 0 to 10, which is 0A in hex.
    trackClick(form.farge1);
    QCOMPARE(form.farge1->value(), 10);
    QCOMPARE(form.Label2->caption(), QStringLiteral("10"));
    QCOMPARE(form.Label2->backColor(), HeldColor::number(core::colorNumber(0, 10, 0)));
    QCOMPARE(form.bilde->backColor(), HeldColor::number(core::colorNumber(0, 10, 0)));
    QCOMPARE(form.Label7->foreColor(), HeldColor::number(core::colorNumber(0, 10, 0)));
    // This code is the color number in hex with blue highest and red lowest, without leading
    // zeros: 000A00 is written A00. The web code below puts red first and always has six digits.
    QCOMPARE(form.Label8->caption(), QStringLiteral("A00"));
    QCOMPARE(form.Label10->caption(), QStringLiteral("000A00"));
    for (ui::Label *untouched : {form.Label1, form.Label3}) {
        QVERIFY(untouched->caption().isEmpty());
        QCOMPARE(untouched->backColor(), ui::buttonFace);
    }
}

void tst_Form1::channelExtremes_data()
{
    // The rows must provide the columns red, green, blue, vb and web, which the test fetches by
    // these names.
    mixcodes::addRows();
}

void tst_Form1::channelExtremes()
{
    QFETCH(int, red);
    QFETCH(int, green);
    QFETCH(int, blue);
    QFETCH(QString, vb);
    QFETCH(QString, web);
    Form1 &form = showMixer();
    // Red moves first, so that black too comes from a real change.
    keyTo(form.farge, 1);
    mix(form, red, green, blue);
    QCOMPARE(form.Label8->caption(), vb);
    QCOMPARE(form.Label10->caption(), web);
    QCOMPARE(form.bilde->backColor(), HeldColor::number(core::colorNumber(red, green, blue)));
    if (red != 0) {
        QCOMPARE(form.Label1->caption(), QString::number(red));
        QCOMPARE(form.Label1->backColor(), HeldColor::number(red));
    }
    // A blue of 0 is where the slider started, so no change occurs and the readout keeps its start
    // color. Otherwise blue fills the third byte: 255 gives 65536 * 255 = 16711680.
    if (blue != 0)
        QCOMPARE(form.Label3->backColor(), HeldColor::number(65536 * blue));
}

void tst_Form1::backToZeroGivesBlack()
{
    Form1 &form = showMixer();
    trackClick(form.farge);
    // The second click goes back by one page, 10 to 0. This is a real change, so the readout gets
    // "0" and a black background instead of its empty start state.
    trackClick(form.farge, false);
    QCOMPARE(form.farge->value(), 0);
    QCOMPARE(form.Label1->caption(), QStringLiteral("0"));
    QCOMPARE(form.Label1->backColor(), HeldColor::number(0));
    QCOMPARE(form.bilde->backColor(), HeldColor::number(0));
    QCOMPARE(form.Label8->caption(), QStringLiteral("0"));
    QCOMPARE(form.Label10->caption(), QStringLiteral("000000"));
}

void tst_Form1::trackClicksClampAtTheTop()
{
    Form1 &form = showMixer();
    keyTo(form.farge2, 250);
    // The spy is attached after the slider has reached 250, so the steps on the way there are not
    // counted.
    QSignalSpy change(form.farge2, &ui::HScrollBar::Change);
    trackClick(form.farge2);
    QCOMPARE(form.farge2->value(), 255);
    // The first click would lead to 260 and stops at 255. The second finds the slider already at
    // its maximum, so it changes nothing and the count stays at 1.
    trackClick(form.farge2);
    QCOMPARE(form.farge2->value(), 255);
    QCOMPARE(change.count(), 1);
    QCOMPARE(form.Label3->caption(), QStringLiteral("255"));
}

void tst_Form1::arrowStepsByOne()
{
    Form1 &form = showMixer();
    arrowClick(form.farge);
    QCOMPARE(form.Label1->caption(), QStringLiteral("1"));
    QCOMPARE(form.Label8->caption(), QStringLiteral("1"));
    QCOMPARE(form.Label10->caption(), QStringLiteral("010000"));
}

void tst_Form1::dragUpdatesOnceOnRelease()
{
    Form1 &form = showMixer();
    QSignalSpy codes(form.Label8, &ui::Label::Change);
    const QPoint from = sliderPart(form.farge, QStyle::SC_ScrollBarSlider).center();
    QTest::mousePress(form.farge, Qt::LeftButton, {}, from);
    for (int dx = 8; dx <= 64; dx += 8) {
        QTest::mouseMove(form.farge, from + QPoint(dx, 0));
        QVERIFY(form.Label1->caption().isEmpty());
    }
    // Proves that the drag took hold. If the thumb had not moved, the empty captions checked in
    // the loop would prove nothing.
    QVERIFY(form.farge->sliderPosition() > 0);
    QCOMPARE(codes.count(), 0);
    QCOMPARE(form.bilde->backColor(), ui::buttonFace);
    QTest::mouseRelease(form.farge, Qt::LeftButton, {}, from + QPoint(64, 0));
    QCOMPARE(codes.count(), 1);
    QCOMPARE(form.Label1->caption(), QString::number(form.farge->value()));
    // Red is the lowest byte of the color number, so with green and blue at 0 the number equals
    // the slider's value.
    QCOMPARE(form.bilde->backColor(), HeldColor::number(form.farge->value()));
}

void tst_Form1::eachChangeSetsTheHexCodesOnce()
{
    Form1 &form = showMixer();
    QSignalSpy bgr(form.Label8, &ui::Label::Change);
    QStringList bgrSeen;
    QStringList webSeen;
    // The web hex code is made inside the BGR code's change, so it already matches it then.
    connect(form.Label8, &ui::Label::Change, this, [&] {
        bgrSeen << form.Label8->caption();
        webSeen << form.Label10->caption();
    });
    trackClick(form.farge1);
    trackClick(form.farge2);
    arrowClick(form.farge);
    QCOMPARE(bgr.count(), 3);
    QCOMPARE(bgrSeen, QStringList({"A00", "A0A00", "A0A01"}));
    QCOMPARE(webSeen, QStringList({"000A00", "000A0A", "010A0A"}));
    QCOMPARE(webSeen.last(), form.Label10->caption());
    QCOMPARE(form.Label10->caption(), QStringLiteral("010A0A"));
    form.farge->setValue(1); // no change of value, nothing runs
    QCOMPARE(bgr.count(), 3);
}

void tst_Form1::pixelsShowTheMix()
{
    Form1 &form = showMixer();
    mix(form, 255, 128, 0);
    const QImage shot = clientImage(form);
    const QColor orange(255, 128, 0);
    QCOMPARE(shot.pixelColor(form.bilde->geometry().center()), orange);
    // The offset picks a point inside the label, away from both its border and its text, so it
    // shows the plain background.
    QCOMPARE(shot.pixelColor(form.Label1->geometry().topLeft() + QPoint(50, 12)), QColor(255, 0, 0));
    QVERIFY(anyPixel(shot, form.Label1->geometry().adjusted(1, 1, -1, -1), Qt::white, 40)); // its white text
    // A single-line border is black, whatever the label's text color.
    QCOMPARE(shot.pixelColor(form.Label1->geometry().topLeft()), QColor(Qt::black));
    // QRect::bottomRight() is the last pixel inside the rectangle, so this point lies on the
    // swatch's border.
    QCOMPARE(shot.pixelColor(form.bilde->geometry().bottomRight()), QColor(Qt::black));
    // The title's text takes the mix; the window's own background lies around it.
    const QRect title = form.Label7->geometry();
    QVERIFY(anyPixel(shot, title, orange));
    QCOMPARE(shot.pixelColor(title.topLeft() + QPoint(1, 1)), ui::buttonFace.shown());
}

void tst_Form1::slidersAreWholeOnTheScreen_data()
{
    QTest::addColumn<bool>("picture");
    QTest::addColumn<QString>("step");
    // Two backgrounds times five steps make ten rows. The step text is also what the test branches
    // on, so the strings must match in both places.
    for (const bool picture : {false, true}) {
        const char *behind = picture ? "over a picture" : "over the back color";
        for (const char *step : {"key", "track click", "arrow click", "drag", "focus change"})
            QTest::addRow("%s, %s", step, behind) << picture << QString::fromLatin1(step);
    }
}

// What the window holds of each slider after a step, and after the window is
// drawn afresh, is the slider as it draws itself whole: track, arrows and thumb,
// never the picture behind it.
void tst_Form1::slidersAreWholeOnTheScreen()
{
    QFETCH(bool, picture);
    QFETCH(QString, step);
    Form1 &form = showMixer();
    if (picture) {
        QImage stripes(64, 64, QImage::Format_RGB32);
        // Columns alternate two pixels of magenta with two of green, so any part of the picture
        // showing through a slider stands out in the comparison.
        for (int y = 0; y < stripes.height(); ++y)
            for (int x = 0; x < stripes.width(); ++x)
                stripes.setPixelColor(x, y, x % 4 < 2 ? QColor(255, 0, 255) : QColor(0, 255, 0));
        form.Image1->setPicture(stripes);
        form.Image1->setVisible(true);
        QCoreApplication::processEvents();
    }
    ui::HScrollBar *bar = form.farge1;
    // Focus is given first so that the "focus change" step really takes it away from this slider,
    // and so that the other steps start from the same state.
    bar->setFocus();
    QCoreApplication::processEvents();
    if (step == QLatin1String("key")) {
        QTest::keyClick(bar, Qt::Key_Right);
    } else if (step == QLatin1String("track click")) {
        trackClick(bar);
    } else if (step == QLatin1String("arrow click")) {
        arrowClick(bar);
    } else if (step == QLatin1String("drag")) {
        const QPoint from = sliderPart(bar, QStyle::SC_ScrollBarSlider).center();
        QTest::mousePress(bar, Qt::LeftButton, {}, from);
        QTest::mouseMove(bar, from + QPoint(40, 0));
        QTest::mouseRelease(bar, Qt::LeftButton, {}, from + QPoint(40, 0));
    } else {
        form.farge2->setFocus();
    }

    // The window's pixels as the screen gets them, from the window's backing
    // store: after the step, then after the whole window is drawn again.
    for (const char *when : {"after the step", "after a whole repaint"}) {
        QCoreApplication::processEvents();
        // The cast succeeds only where the backing store paints into a QImage. On another kind of
        // paint device the result is null and the test fails at the next line.
        const auto *held = dynamic_cast<const QImage *>(form.backingStore()->paintDevice());
        QVERIFY(held);
        // A deep copy, because the store's own image is drawn over by later painting.
        const QImage shown = held->copy();
        const qreal ratio = shown.devicePixelRatio();
        for (ui::HScrollBar *slider : {form.farge, form.farge1, form.farge2}) {
            // grab() renders the slider on its own, giving the reference picture. Converting it to
            // the store's format lets the image comparison go by pixels alone.
            const QImage whole = slider->grab().toImage().convertToFormat(shown.format());
            // The slider's position is in logical units and the images are in device pixels, so
            // the position is multiplied by the ratio: at 1.5, x = 8 becomes 12. The size is
            // already in device pixels.
            const QRect at(QPointF(QPointF(slider->mapTo(&form, QPoint())) * ratio).toPoint(), whole.size());
            QVERIFY2(shown.copy(at) == whole, qPrintable(slider->objectName() + QLatin1String(" differs ") + when));
        }
        // Redraws the window at once, so the second pass compares freshly painted content with the
        // sliders.
        form.repaint();
    }
}

void tst_Form1::accessKeysOpenTheirWindows_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<QString>("window");
    QTest::newRow("H how to use") << int(Qt::Key_H) << "howto";
    QTest::newRow("C colors") << int(Qt::Key_C) << "Form3";
    QTest::newRow("U usage") << int(Qt::Key_U) << "Form5";
    QTest::newRow("B background image") << int(Qt::Key_B) << "Form7";
    QTest::newRow("A about") << int(Qt::Key_A) << "Form2";
}

void tst_Form1::accessKeysOpenTheirWindows()
{
    QFETCH(int, key);
    QFETCH(QString, window);
    Form1 &form = showMixer();
    QVERIFY(QTest::qWaitForWindowActive(&form));
    chooseFromFileMenu(form, Qt::Key(key));
    QWidget *shown = nullptr;
    // The search is repeated until a visible window with that name turns up or the macro's time
    // runs out, since the window may appear only after some events have been handled.
    QTRY_VERIFY((shown = [&]() -> QWidget * {
        for (QWidget *w : QApplication::topLevelWidgets())
            if (w->objectName() == window && w->isVisible())
                return w;
        return nullptr;
    }()));
    QVERIFY(form.isVisible());
}

void tst_Form1::repeatedCommandLeavesOneWindow()
{
    Form1 &form = showMixer();
    for (QAction *a : {form.mnu_how, form.mnu_farger, form.mnu_bruk, form.mnu_background, form.mnu_om}) {
        a->trigger();
        a->trigger();
    }
    // Windows closed with deleteLater() remain among the top-level widgets until their deferred
    // delete is delivered. No event loop runs here to do that, so it is forced before counting.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QMap<QString, int> count;
    for (QWidget *w : QApplication::topLevelWidgets())
        if (qobject_cast<ui::Form *>(w))
            ++count[w->objectName()];
    for (auto it = count.cbegin(); it != count.cend(); ++it)
        QVERIFY2(it.value() == 1, qPrintable(it.key()));
    // Form1 to Form4 and howto are loaded at start-up, and the commands add Form5 and Form7, which
    // makes seven.
    QVERIFY(count.size() >= 7);
}

void tst_Form1::exitEndsTheEventLoopAtOnce()
{
    Form1 &form = showMixer();
    QVERIFY(QTest::qWaitForWindowActive(&form));
    form.mnu_om->trigger(); // windows open or hidden do not hold the end back
    // The window opened by the command above may have become the active one, and the menu keys
    // need the mixer active again.
    form.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&form));
    bool chosen = false;
    // Queued before exec() but run inside it, so the Exit entry is chosen while the event loop is
    // running and has a loop to end.
    QTimer::singleShot(0, &form, [&] {
        chooseFromFileMenu(form, Qt::Key_E);
        chosen = true;
    });
    QTimer::singleShot(5000, qApp, [] { QCoreApplication::exit(99); }); // a guard, never reached when Exit works
    // The exit code tells the two ways out apart: 0 comes from the Exit entry, 99 from the guard
    // timer, which turns a hang into a failure.
    QCOMPARE(QCoreApplication::exec(), 0);
    QVERIFY(chosen);
    QVERIFY(ui::Forms::loaded<Form2>()); // no window was asked or unloaded
}

// Creates the application object and runs the class. The .moc include after it is needed because a
// Q_OBJECT class defined in a .cpp file gets its generated code from there.
QTEST_MAIN(tst_Form1)
#include "tst_form1.moc"
