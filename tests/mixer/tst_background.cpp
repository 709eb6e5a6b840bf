/*
 * Checks how double-clicking the mixer's swatch turns the current mix into the window's
 * background, and how the About window takes that background for its stripe. A typical test shows
 * a mixer, sets a mix, double-clicks and then compares both the colors the controls hold and the
 * pixels they paint, since the two can differ. About is opened through its menu action, because
 * running that command is what sets the stripe. The loaded windows sit in the ui::Forms registry
 * shared by the whole program, so it is emptied after every test.
 */
#include "../support/mixertest.h"

#include "ui/pages/form2.h"
#include "ui/twips.h"

#include <QPushButton>

using namespace mixertest;
using ui::HeldColor;

namespace {

// A point of the client area that no control covers.
const QPoint freePoint(430, 250);

// Relies on trigger() running the menu's handler before it returns, so About must be loaded and
// visible on the next line. A failure aborts the whole program through qFatal, because QVERIFY
// expands to a plain return and can't be used in a function that returns a reference.
Form2 &openAbout(Form1 &form)
{
    form.mnu_om->trigger();
    Form2 *about = ui::Forms::loaded<Form2>();
    if (!about || !about->isVisible())
        qFatal("About window not shown");
    return *about;
}

} // namespace

class tst_Background : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls this after every test and every data row, even a failed one, so no About
    // window or background carries over. References to forms taken in a test must not outlive it.
    void cleanup() { ui::Forms::unloadAll(); }

    void doubleClickBeforeAnyMixKeepsTheReference();
    void doubleClickMakesTheMixTheBackground();
    void slidersAfterwardsLeaveTheBackground();
    void twoDoubleClicksEqualOne();
    void titleAndCreditLineShowTheBackgroundThrough();

    void aboutWindowLayout();
    void stripe_data();
    void stripe();
    void stripeFollowsOnlyTheMenuCommand();
    void okUnloadsAndTheNextAboutStartsBlue();
    void closeButtonUnloadsAbout();
};

void tst_Background::doubleClickBeforeAnyMixKeepsTheReference()
{
    Form1 &form = showMixer();
    const QColor before = pixelAt(form, freePoint);
    QTest::mouseDClick(form.bilde, Qt::LeftButton);
    // Compares the held color, not just its look: a plain number with the same RGB would paint the
    // same pixels, yet it would turn About's stripe away from blue.
    QCOMPARE(form.backColor(), ui::buttonFace);
    QCOMPARE(pixelAt(form, freePoint), before);
    QVERIFY(form.Label13->isVisible());
    QVERIFY(form.Label14->isVisible());
    QVERIFY(form.Label14->caption().isEmpty());
    QVERIFY(!form.Image1->isVisible());
}

void tst_Background::doubleClickMakesTheMixTheBackground()
{
    Form1 &form = showMixer();
    mix(form, 255, 128, 0);
    QTest::mouseDClick(form.bilde, Qt::LeftButton);
    // Color numbers keep red in the lowest byte, so this mix is 255 + 128 * 256 = 33023, or
    // 0x0080FF, while the caption below gives the same color in web order as FF8000.
    const auto orange = HeldColor::number(core::colorNumber(255, 128, 0));
    QCOMPARE(form.backColor(), orange);
    QCOMPARE(form.Label7->backColor(), orange);
    QCOMPARE(form.Label11->backColor(), orange);
    QCOMPARE(form.Label14->caption(), QStringLiteral("FF8000"));
    QCOMPARE(pixelAt(form, freePoint), QColor(255, 128, 0));
    // Opaque labels stand as boxes of their own on the new background.
    QCOMPARE(pixelAt(form, form.Label12->geometry().topLeft() + QPoint(2, 2)), ui::buttonFace.shown());
}

void tst_Background::slidersAfterwardsLeaveTheBackground()
{
    Form1 &form = showMixer();
    mix(form, 255, 128, 0);
    QTest::mouseDClick(form.bilde, Qt::LeftButton);
    // One click on the track takes blue from 0 to 10, hence 0A at the end of the mix's code; the
    // background's code keeps its 00.
    trackClick(form.farge2);
    QCOMPARE(form.Label10->caption(), QStringLiteral("FF800A"));
    QCOMPARE(form.Label14->caption(), QStringLiteral("FF8000"));
    QCOMPARE(form.backColor(), HeldColor::number(core::colorNumber(255, 128, 0)));
    QCOMPARE(pixelAt(form, freePoint), QColor(255, 128, 0));
}

void tst_Background::twoDoubleClicksEqualOne()
{
    Form1 &form = showMixer();
    mix(form, 10, 20, 30);
    QTest::mouseDClick(form.bilde, Qt::LeftButton);
    // Comparing the whole client area also catches a second double-click that changes some other
    // control.
    const QImage once = clientImage(form);
    QTest::mouseDClick(form.bilde, Qt::LeftButton);
    QCOMPARE(clientImage(form), once);
    QCOMPARE(form.Label14->caption(), QStringLiteral("0A141E"));
}

void tst_Background::titleAndCreditLineShowTheBackgroundThrough()
{
    Form1 &form = showMixer();
    mix(form, 0, 0, 200);
    QTest::mouseDClick(form.bilde, Qt::LeftButton);
    const QColor background(0, 0, 200);
    QImage shot = clientImage(form);
    for (ui::Label *l : {form.Label7, form.Label11})
        QCOMPARE(shot.pixelColor(l->geometry().bottomRight() - QPoint(1, 1)), background);
    // Right after the double-click the title's text has the background's color;
    // the next mix makes it stand out again, on the background that stays.
    keyTo(form.farge, 255);
    shot = clientImage(form);
    // The title's text is drawn in the mix, now red 255 with the blue 200 kept, so one pixel of
    // exactly that color inside the label is enough.
    QVERIFY(anyPixel(shot, form.Label7->geometry(), QColor(255, 0, 200)));
    QCOMPARE(shot.pixelColor(form.Label7->geometry().topLeft() + QPoint(1, 1)), background);
}

void tst_Background::aboutWindowLayout()
{
    Form1 &form = showMixer();
    Form2 &about = openAbout(form);
    QCOMPARE(about.windowTitle(), QStringLiteral("About Tintorama"));
    QCOMPARE(about.geometry(), ui::twipsRect(3285, 2985, 4020, 3150));
    QVERIFY(!(about.windowFlags() & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint)));
    QCOMPARE(about.Command1->text(), QStringLiteral("&OK!!"));
    QCOMPARE(about.Label2->caption(), QStringLiteral("The Tintorama was made by: "));
    QCOMPARE(about.Label3->caption(), QStringLiteral("Version 1.02 Spring 1998"));
    QCOMPARE(about.Label4->geometry(), ui::twipsRect(1680, 960, 2175, 975));
    QCOMPARE(about.Label4->caption().count('\n'), 1);
    // The highest byte is blue, so this is the dark blue (0, 0, 128).
    QCOMPARE(about.Label4->foreColor(), HeldColor::number(0x800000));
    QCOMPARE(about.Label1->geometry(), ui::twipsRect(240, 240, 1215, 2655));
    // Focus arrives with window activation, which the window system may deliver late, so this
    // waits.
    QTRY_COMPARE(QApplication::focusWidget(), about.Command1);
}

void tst_Background::stripe_data()
{
    QTest::addColumn<bool>("mixFirst");
    QTest::addColumn<bool>("lookAlike");
    QTest::addColumn<bool>("doubleClick");
    QTest::addColumn<bool>("expectBlue");
    QTest::newRow("right after start") << false << false << false << true;
    QTest::newRow("double-click before any mix") << false << false << true << true;
    QTest::newRow("mixed color made background") << true << false << true << false;
    // This mix has the RGB of the button face but was set as a background, so the stripe must
    // follow it; a check by appearance alone would wrongly leave it blue.
    QTest::newRow("button-face look-alike made background") << true << true << true << false;
}

void tst_Background::stripe()
{
    QFETCH(bool, mixFirst);
    QFETCH(bool, lookAlike);
    QFETCH(bool, doubleClick);
    QFETCH(bool, expectBlue);
    Form1 &form = showMixer();
    if (mixFirst) {
        const QColor face = ui::buttonFace.shown();
        if (lookAlike)
            mix(form, face.red(), face.green(), face.blue());
        else
            mix(form, 255, 128, 0);
    }
    if (doubleClick)
        QTest::mouseDClick(form.bilde, Qt::LeftButton);
    Form2 &about = openAbout(form);
    if (expectBlue)
        QCOMPARE(about.Label1->backColor(), HeldColor::number(0xFF0000));
    else
        QCOMPARE(about.Label1->backColor(), form.backColor());
    // Rendering the window shows that the stripe is really painted in the color it holds.
    const QImage shot = about.grab().toImage();
    QCOMPARE(shot.pixelColor(about.Label1->geometry().center()), about.Label1->backColor().shown());
}

void tst_Background::stripeFollowsOnlyTheMenuCommand()
{
    Form1 &form = showMixer();
    mix(form, 255, 0, 0);
    QTest::mouseDClick(form.bilde, Qt::LeftButton);
    Form2 &about = openAbout(form);
    QCOMPARE(about.Label1->backColor(), HeldColor::number(255));

    mix(form, 0, 255, 0);
    QTest::mouseDClick(form.bilde, Qt::LeftButton);
    // Neither a click inside About nor activating it may refresh the stripe: it stays red, though
    // the mixer's background is already green.
    QTest::mouseClick(about.Label3, Qt::LeftButton);
    about.activateWindow();
    QCOMPARE(about.Label1->backColor(), HeldColor::number(255));

    keyTo(form.farge2, 9); // a new mix, no new background
    // The command reuses the open window and updates its stripe to the background (0, 255, 0), not
    // to the newer mix with blue at 9.
    QCOMPARE(&openAbout(form), &about);
    QCOMPARE(about.Label1->backColor(), HeldColor::number(core::colorNumber(0, 255, 0)));
}

void tst_Background::okUnloadsAndTheNextAboutStartsBlue()
{
    Form1 &form = showMixer();
    Form2 *about = &openAbout(form);
    // Moved away so that the geometry check further down proves that the next About opens at its
    // default place.
    about->move(about->pos() + QPoint(40, 40));
    QPointer<Form2> old(about);
    QTest::mouseClick(about->Command1, Qt::LeftButton);
    QVERIFY(!ui::Forms::loaded<Form2>());
    // The registry drops the form at once, but the object itself may be deleted later from the
    // event loop; QPointer turns null when that happens.
    QTRY_VERIFY(old.isNull());

    mix(form, 1, 2, 3);
    QTest::mouseDClick(form.bilde, Qt::LeftButton);
    about = &openAbout(form);
    QCOMPARE(about->geometry(), ui::twipsRect(3285, 2985, 4020, 3150));
    QCOMPARE(about->Label1->backColor(), HeldColor::number(core::colorNumber(1, 2, 3)));
    QVERIFY(QTest::qWaitForWindowActive(about));
    QTest::keyClick(about->Command1, Qt::Key_O, Qt::AltModifier);
    QTRY_VERIFY(!ui::Forms::loaded<Form2>()); // an access key clicks after the button's press animation
    // Obtained without the menu command, a fresh Form2 is blue even though the mixer's background
    // is (1, 2, 3).
    QCOMPARE(ui::Forms::get<Form2>().Label1->backColor(), HeldColor::number(0xFF0000));
}

void tst_Background::closeButtonUnloadsAbout()
{
    Form1 &form = showMixer();
    QVERIFY(openAbout(form).close());
    QVERIFY(!ui::Forms::loaded<Form2>());
    openAbout(form);
    // A closed About may still await deletion among the top-level widgets, so only visible ones
    // are counted.
    const QWidgetList all = QApplication::topLevelWidgets();
    QCOMPARE(std::count_if(all.cbegin(), all.cend(),
                           [](QWidget *w) { return w->objectName() == QLatin1String("Form2") && w->isVisible(); }),
             1);
}

QTEST_MAIN(tst_Background)
#include "tst_background.moc"
