/*
 * Drives a shown mixer window with key presses, mouse clicks and the clipboard, and checks
 * copying, pasting, the context menu, setting the background and the contrast line of the title.
 * Each test gets its window from showMixer(), moves sliders with keyTo() or pastes a color, and
 * then reads labels, menu entries, tooltip and accessible description back. The clipboard is
 * shared by the tests, so init() puts a marker text there before each run, and cleanup() closes
 * popups and unloads the windows. Tests that compare two windows take a snapshot of the first
 * before they unload it, since its pointer is of no use afterwards.
 */
#include "../support/mixcodes.h"
#include "../support/mixertest.h"

#include "core/apca.h"
#include "core/colormodel.h"
#include "core/contrast.h"
#include "core/colorparse.h"
#include "ui/forms.h"
#include "ui/mixer/form1.h"

#include <QAccessible>
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QHelpEvent>
#include <QMenu>
#include <QPainter>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <QToolTip>

namespace {

using mixertest::keyTo;
using mixertest::showMixer;

// An em dash with a blank on either side, which stands between the ratio and the verdict in the
// expected contrast lines.
const QString dash = QStringLiteral(" \u2014 ");
// The APCA part of the contrast line: the title is bold 29 px, for which the
// font table asks Lc 41.6.
QString apca(const char *lc)
{
    // The value comes in as text and not as a number, so that its rounding and sign are compared
    // too: apca("-90.6") expects exactly "Lc -90.6".
    return QStringLiteral("; APCA Lc %1, the title needs Lc 41.6").arg(QLatin1String(lc));
}
// The last part of the expected line for as long as the title has no color number of its own.
const QString systemNote = QStringLiteral("; the title is in the system's text color until a slider moves");

QClipboard *clipboard()
{
    return QGuiApplication::clipboard();
}

core::ColorNumber numberOf(const QColor &c)
{
    // Takes the three channels only, so an alpha in the palette's color plays no part in the
    // expected contrast.
    return core::colorNumber(c.red(), c.green(), c.blue());
}

// A right-click as the window system delivers it, so that Qt makes the
// context menu event itself. Gives the menu that opened, if any.
QMenu *rightClick(QWidget *w)
{
    // The click goes to the native window and not to the widget, so the widget's center has to be
    // given in the window's coordinates.
    QWidget *window = w->window();
    QTest::mouseClick(window->windowHandle(), Qt::RightButton, {}, w->mapTo(window, w->rect().center()));
    // Lets the events already waiting be handled, so that a menu opened by the click is the active
    // popup when it is asked for below.
    QTest::qWait(0);
    // Null both when nothing popped up and when the popup is not a menu; callers that need a menu
    // check it first.
    return qobject_cast<QMenu *>(QApplication::activePopupWidget());
}

// Clicks the first entry whose text is exactly the given one, at the place where the menu draws
// it. A disabled entry is clicked as well, which nothingToCopyBeforeMixing() relies on to show
// that such a click copies nothing.
void clickEntry(QMenu *menu, const QString &text)
{
    for (QAction *a : menu->actions()) {
        if (a->text() == text) {
            QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(a).center());
            return;
        }
    }
    // Marks the test as failed but returns from this helper only; the calling test goes on with
    // its next line.
    QFAIL(qPrintable("no menu entry " + text));
}

// Gives the menu's texts in order with "-" for a separator, so that a position in this list is the
// same position in menu->actions().
QStringList entries(QMenu *menu)
{
    QStringList list;
    for (QAction *a : menu->actions())
        list << (a->isSeparator() ? QStringLiteral("-") : a->text());
    return list;
}

// Finds the notice among the top-level widgets by its object name, anew at each call, so that no
// pointer is kept past the unloading of a window. Gives null when there is no such widget or when
// it is not a label.
QLabel *notice()
{
    for (QWidget *w : QApplication::topLevelWidgets()) {
        if (w->objectName() == QLatin1String("pasteNotice"))
            return qobject_cast<QLabel *>(w);
    }
    return nullptr;
}

// A notice that does not exist and one that is hidden count alike as not shown, so this may be
// asked before any notice came up.
bool noticeShown()
{
    return notice() && notice()->isVisible();
}

// The title's tooltip as Qt asks for it when the mouse rests on the title.
QString titleTooltip(Form1 &form)
{
    QWidget *title = form.Label7;
    const QPoint at = title->rect().center();
    // The event carries the same point twice, in the title's own coordinates and in the screen's.
    // sendEvent() handles it before it returns, so the tooltip can be read at once; an empty text
    // means that none came up.
    QHelpEvent help(QEvent::ToolTip, at, title->mapToGlobal(at));
    QApplication::sendEvent(title, &help);
    return QToolTip::isVisible() ? QToolTip::text() : QString();
}

// What a screen reader hears as the title's description.
QString titleDescription(Form1 &form)
{
    // Asks through the accessibility interface, the way by which an assistive program gets the
    // text, and not through the widget's own property.
    QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(form.Label7);
    return iface ? iface->text(QAccessible::Description) : QString();
}

// A picture behind the controls, as the picker lays one there.
void showPicture(Form1 &form, const QImage &picture)
{
    // The picture needs Image1 visible, and the two labels are hidden along with it: background()
    // below reads the same three widgets to tell a shown code from a shown picture.
    form.Image1->setPicture(picture);
    form.Image1->setVisible(true);
    form.Label13->setVisible(false);
    form.Label14->setVisible(false);
}

// The notice lies inside the mixer's client area, below the sliders, and covers
// none of its controls, however long its text.
void verifyNoticeCoversNothing(Form1 &form)
{
    // The notice is a window of its own, so its pos() is already in screen coordinates. Everything
    // it is compared with is mapped to the screen first; rectangles in different coordinates would
    // make the checks below mean nothing.
    const QRect shown(notice()->pos(), notice()->size());
    const QRect client(form.client()->mapToGlobal(QPoint()), form.client()->size());
    QVERIFY2(client.contains(shown), qPrintable(QStringLiteral("the notice reaches past the window")));
    // farge2 is the slider measured here: the notice has to begin below its lower edge.
    QVERIFY(shown.top() > form.farge2->mapToGlobal(QPoint(0, form.farge2->height())).y());
    for (QWidget *w : form.client()->findChildren<QWidget *>(Qt::FindDirectChildrenOnly)) {
        // Image1 lies behind the controls across the client area, so the notice may cover it, and
        // a hidden control cannot be covered.
        if (w == form.Image1 || !w->isVisible())
            continue;
        QVERIFY2(!QRect(w->mapToGlobal(QPoint()), w->size()).intersects(shown),
                 qPrintable(QStringLiteral("the notice covers ") + w->objectName()));
    }
    // Its words are drawn, in the notice's text color.
    const QImage image = notice()->grab().toImage();
    // The outer 4 pixels on each side are left out, 8 in width and 8 in height, so that what is
    // drawn along the edge is not taken for letters.
    QVERIFY(mixertest::anyPixel(image, QRect(QPoint(4, 4), QSize(image.width() - 8, image.height() - 8)),
                                notice()->palette().color(QPalette::ToolTipText), 60));
}

// A snapshot of what the mix shows in the window, compared as a whole. Tests use it to show that
// two ways lead to the same state, or that a refused paste changed nothing.
struct Readouts {
    QStringList captions;
    QList<int> colors;
    bool operator==(const Readouts &) const = default;
};

// Reads captions and colors in a fixed order, since two snapshots are compared position by
// position: six captions, then four back colors and the title's text color.
Readouts readouts(Form1 &form)
{
    Readouts r;
    for (ui::Label *l : {form.Label1, form.Label2, form.Label3, form.Label8, form.Label10, form.Label14})
        r.captions << l->caption();
    // A system color is written as -1, so that it stays distinct from a color the label holds
    // itself; black is the number 0 and must not look the same as "no color yet".
    for (ui::Label *l : {form.Label1, form.Label2, form.Label3, form.bilde})
        r.colors << (l->backColor().isSystem() ? -1 : l->backColor().colorNumber());
    r.colors << (form.Label7->foreColor().isSystem() ? -1 : form.Label7->foreColor().colorNumber());
    return r;
}

} // namespace

// Qt Test runs the private slots as tests. A slot ending in _data fills the table for the test of
// the same name, and init() and cleanup() run around every row of it, so each row starts with a
// new window and the marker on the clipboard.
class tst_WebTools : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void nothingToCopyBeforeMixing();
    void copyTheMix_data();
    void copyTheMix();
    void pasteMovesSlidersInOrder_data();
    void pasteMovesSlidersInOrder();
    void pasteGivesWhatSliderMovesGive();
    void pasteRejects_data();
    void pasteRejects();
    void copyPasteRoundTrip();
    void copyNotations_data();
    void copyNotations();
    void pasteLeavesAlphaAndGamutAside_data();
    void pasteLeavesAlphaAndGamutAside();
    void contextMenuOnSwatchAndCodes_data();
    void contextMenuOnSwatchAndCodes();
    void noContextMenuElsewhere();
    void menuFromTheKeyboard_data();
    void menuFromTheKeyboard();
    void setBackgroundWithoutMouse_data();
    void setBackgroundWithoutMouse();
    void contrastOnColorBackground_data();
    void contrastOnColorBackground();
    void contrastOfSystemTextColor();
    void contrastOverHalfBlackHalfWhitePicture_data();
    void contrastOverHalfBlackHalfWhitePicture();
    void contrastCountsOnlyPixelsUnderGlyphs();
    void descriptionFollowsTheWindowColorAndThePicture();
};

// The marker makes "nothing was copied" something that can be checked: a test that still finds
// "untouched" knows that no one wrote to the clipboard.
void tst_WebTools::init()
{
    clipboard()->setText(QStringLiteral("untouched"));
}

// Runs after a failed test too, where a check returned early and may have left a menu or a tooltip
// open. Those go first, while the window they belong to still exists, and the windows are unloaded
// last.
void tst_WebTools::cleanup()
{
    QToolTip::hideText();
    if (QWidget *popup = QApplication::activePopupWidget())
        popup->close();
    ui::Forms::unloadAll();
}

// Before any slider has moved there is no mix: Ctrl+C and the copy entries leave the clipboard
// alone, while pasting, typing, picking and setting a background can be used already.
void tst_WebTools::nothingToCopyBeforeMixing()
{
    Form1 *form = &showMixer();
    QVERIFY(form);
    QTest::keyClick(form, Qt::Key_C, Qt::ControlModifier);
    QCOMPARE(clipboard()->text(), QStringLiteral("untouched"));

    QMenu *menu = rightClick(form->bilde);
    QVERIFY(menu);
    const auto actions = menu->actions();
    // The count includes the separators, at positions 1, 7, 11 and 13. The positions used below
    // depend on it, so an entry added to the menu shifts them.
    QCOMPARE(actions.size(), 16);
    QVERIFY(!actions[0]->isEnabled()); // the contrast line
    // Positions 2 to 6 are the five copy entries: web code, VB code, rgb(), hsl() and oklch().
    for (int i = 2; i <= 6; ++i)
        QVERIFY(!actions[i]->isEnabled());
    // With no mix the entries name only the notation; copyNotations() expects the color itself in
    // the same place.
    QCOMPARE(entries(menu).mid(4, 3), (QStringList{"Copy rgb()", "Copy hsl()", "Copy oklch()"}));
    // Paste, type and pick, the three entries that bring a color in.
    for (int i : {8, 9, 10})
        QVERIFY(actions[i]->isEnabled());
    QVERIFY(actions[12]->isEnabled()); // a background can be set before any mix
    // Both entries are disabled, so the clicks must leave the marker where it is. Their texts are
    // those shown without a mix; with another text clickEntry() would fail the test.
    clickEntry(menu, QStringLiteral("Copy #RRGGBB"));
    clickEntry(menu, QStringLiteral("Copy VB hex"));
    QCOMPARE(clipboard()->text(), QStringLiteral("untouched"));
    QTest::keyClick(menu, Qt::Key_Escape);
    // The menu has to be gone before the slider gets its key, since an open popup takes the
    // keyboard input.
    QTRY_VERIFY(!QApplication::activePopupWidget());
    // The first move of a slider makes something to copy.
    keyTo(form->farge1, 10);
    QTest::keyClick(form, Qt::Key_C, Qt::ControlModifier);
    // Only green has moved, to 10, which is 0A in hex; red and blue still stand at 0 and are
    // written as 00.
    QCOMPARE(clipboard()->text(), QStringLiteral("#000A00"));
}

// The rows come from the shared support header and have to supply the five columns that
// copyTheMix() fetches: red, green, blue, vb and web.
void tst_WebTools::copyTheMix_data()
{
    mixcodes::addRows();
}

// Sets a mix by keys and copies it in three ways: by Ctrl+C, by the VB entry in the menus of the
// swatch and of Label8, and by the web entry in the menu of Label10.
void tst_WebTools::copyTheMix()
{
    QFETCH(int, red);
    QFETCH(int, green);
    QFETCH(int, blue);
    QFETCH(QString, vb);
    QFETCH(QString, web);
    // The rows hold the web code as Label10 shows it, without the "#" that the copied text begins
    // with.
    web.prepend(QLatin1Char('#'));

    Form1 *form = &showMixer();
    QVERIFY(form);
    // Red moves first, so that black too comes from a real change.
    keyTo(form->farge, 1);
    keyTo(form->farge, red);
    keyTo(form->farge1, green);
    keyTo(form->farge2, blue);

    QTest::keyClick(form, Qt::Key_C, Qt::ControlModifier);
    QCOMPARE(clipboard()->text(), web);
    QCOMPARE(web, QLatin1Char('#') + form->Label10->caption());

    // The casts give both pointers one type, without which the braced list would not compile.
    for (QWidget *w : {static_cast<QWidget *>(form->bilde), static_cast<QWidget *>(form->Label8)}) {
        // Puts the marker back, since the code copied from the first menu would otherwise make the
        // second check pass without a copy.
        clipboard()->setText(QStringLiteral("untouched"));
        QMenu *menu = rightClick(w);
        QVERIFY(menu);
        // The entry's text ends in the code itself, so finding the entry already checks what the
        // menu shows, and the clipboard then what it copies.
        clickEntry(menu, QStringLiteral("Copy VB hex ") + vb);
        QTRY_VERIFY(!QApplication::activePopupWidget());
        QCOMPARE(clipboard()->text(), vb);
    }
    QMenu *menu = rightClick(form->Label10);
    QVERIFY(menu);
    clickEntry(menu, QStringLiteral("Copy ") + web);
    QTRY_VERIFY(!QApplication::activePopupWidget());
    QCOMPARE(clipboard()->text(), web);
    // Copying changed nothing in the window.
    QCOMPARE(form->Label8->caption(), vb);
    QCOMPARE(form->farge->value(), red);
}

// Each row gives a text, the channels it stands for, the sliders that should report a change and
// the two codes shown afterwards.
void tst_WebTools::pasteMovesSlidersInOrder_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("red");
    QTest::addColumn<int>("green");
    QTest::addColumn<int>("blue");
    // Which sliders changed, in the order their Change came.
    QTest::addColumn<QString>("changes");
    // The VB code has blue in its highest byte and red in its lowest, and drops leading zeros. For
    // #FF8000 that is 0 * 65536 + 128 * 256 + 255, in hex 80FF.
    QTest::addColumn<QString>("vb");
    QTest::addColumn<QString>("web");

    QTest::newRow("#RRGGBB") << "#FF8000" << 255 << 128 << 0 << "rg" << "80FF" << "FF8000";
    QTest::newRow("RRGGBB") << "0a141e" << 10 << 20 << 30 << "rgb" << "1E140A" << "0A141E";
    QTest::newRow("#RGB") << "#fff" << 255 << 255 << 255 << "rgb" << "FFFFFF" << "FFFFFF";
    QTest::newRow("rgb() numbers") << "rgb(1, 2, 3)" << 1 << 2 << 3 << "rgb" << "30201" << "010203";
    // Half of 255 is 127.5, which has to come out as 128, in hex 80. Red stays at 0, where it was,
    // and so is missing from the changes.
    QTest::newRow("rgb() percentages") << "rgb(0%, 50%, 100%)" << 0 << 128 << 255 << "gb" << "FF8000" << "0080FF";
    QTest::newRow("named color") << "orange" << 255 << 165 << 0 << "rg" << "A5FF" << "FFA500";
    QTest::newRow("with a line break") << "  teal\n" << 0 << 128 << 128 << "gb" << "808000" << "008080";
    // All sliders start at 0, so none reports a change, and yet the paste has to fill both codes
    // and count as a mix.
    QTest::newRow("black at start moves no slider") << "#000000" << 0 << 0 << 0 << "" << "0" << "000000";
}

// Checks a paste from three sides: the order in which the sliders report, the values they end at,
// and every readout, including those of channels whose slider did not move.
void tst_WebTools::pasteMovesSlidersInOrder()
{
    QFETCH(QString, text);
    QFETCH(int, red);
    QFETCH(int, green);
    QFETCH(int, blue);
    QFETCH(QString, changes);
    QFETCH(QString, vb);
    QFETCH(QString, web);

    Form1 *form = &showMixer();
    QVERIFY(form);
    QString order;
    // Each slider adds its own letter, so one string records both which sliders changed and in
    // what order: #FF8000 gives "rg", since blue stays at 0. The connections are made before the
    // paste, or the changes would be missed.
    connect(form->farge, &ui::HScrollBar::Change, form, [&] { order += 'r'; });
    connect(form->farge1, &ui::HScrollBar::Change, form, [&] { order += 'g'; });
    connect(form->farge2, &ui::HScrollBar::Change, form, [&] { order += 'b'; });

    clipboard()->setText(text);
    QTest::keyClick(form, Qt::Key_V, Qt::ControlModifier);

    // A slider's Change comes only when its value changed.
    QCOMPARE(order, changes);
    QCOMPARE(form->farge->value(), red);
    QCOMPARE(form->farge1->value(), green);
    QCOMPARE(form->farge2->value(), blue);
    QCOMPARE(clipboard()->text(), text);
    QVERIFY(!noticeShown());
    // The pasted color shows whole, also where a slider stood at its channel already.
    const core::ColorNumber c = core::colorNumber(red, green, blue);
    // Checked before the number is read, since a system color is not one the swatch holds as a
    // number.
    QVERIFY(!form->bilde->backColor().isSystem());
    QCOMPARE(form->bilde->backColor().colorNumber(), c);
    QCOMPARE(form->Label7->foreColor().colorNumber(), c);
    QCOMPARE(form->Label8->caption(), vb);
    QCOMPARE(form->Label10->caption(), web);
    // Each readout shows its channel in decimal on a background of that channel alone: for green
    // 128 the caption is "128" and the color is (0, 128, 0).
    const struct {
        ui::Label *readout;
        int value;
        core::ColorNumber color;
    } channels[] = {{form->Label1, red, core::colorNumber(red, 0, 0)},
                    {form->Label2, green, core::colorNumber(0, green, 0)},
                    {form->Label3, blue, core::colorNumber(0, 0, blue)}};
    for (const auto &ch : channels) {
        QCOMPARE(ch.readout->caption(), QString::number(ch.value));
        QCOMPARE(ch.readout->backColor().colorNumber(), ch.color);
    }
    // There is something to copy now.
    clipboard()->setText(QStringLiteral("untouched"));
    QTest::keyClick(form, Qt::Key_C, Qt::ControlModifier);
    QCOMPARE(clipboard()->text(), QLatin1Char('#') + form->Label10->caption());
}

// Once every slider has moved, a paste leaves the window as the same moves by
// hand leave it, also where a slider stays where it was.
void tst_WebTools::pasteGivesWhatSliderMovesGive()
{
    // The first mix moves all three sliders off 0, so every readout is filled from there on. Later
    // ones leave some sliders in place: {200, 90, 30} changes green alone, and the second {0, 90,
    // 255} moves nothing at all.
    const QList<QList<int>> mixes{{1, 1, 1}, {200, 0, 30}, {200, 90, 30}, {0, 90, 255}, {0, 90, 255}, {7, 7, 7}};

    QList<Readouts> pasted;
    Form1 *form = &showMixer();
    QVERIFY(form);
    for (const auto &m : mixes) {
        clipboard()->setText(QStringLiteral("rgb(%1,%2,%3)").arg(m[0]).arg(m[1]).arg(m[2]));
        QTest::keyClick(form, Qt::Key_V, Qt::ControlModifier);
        pasted << readouts(*form);
    }
    // The double-click is compared as well, since it changes what the window shows from the mix it
    // has at that moment.
    QTest::mouseDClick(form->bilde, Qt::LeftButton);
    const Readouts afterDoubleClick = readouts(*form);
    // The first window's states are held in the list by now. Its pointer must not be used after
    // this line and is set again from the new window below.
    ui::Forms::unloadAll();

    form = &showMixer();
    QVERIFY(form);
    for (qsizetype i = 0; i < mixes.size(); ++i) {
        keyTo(form->farge, mixes[i][0]);
        keyTo(form->farge1, mixes[i][1]);
        keyTo(form->farge2, mixes[i][2]);
        // Compared after each mix and not only at the end, so that a difference shows at the step
        // where it arises.
        QCOMPARE(readouts(*form), pasted[i]);
    }
    QTest::mouseDClick(form->bilde, Qt::LeftButton);
    QCOMPARE(readouts(*form), afterDoubleClick);
}

// Each row gives a text that is no fixed color and the exact notice for it. "Not a color" stands
// for text that cannot be read as one, "Not taken" for a notation that is understood but names no
// color of its own or goes past a limit.
void tst_WebTools::pasteRejects_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("shown");

    // Exactly as many characters as the notice quotes: this text is shown whole, and the same text
    // with one more character is cut and ends in an ellipsis.
    const QString forty = QStringLiteral("0123456789").repeated(4);
    QTest::newRow("a word") << "hello" << "Not a color: hello";
    QTest::newRow("invalid rgb()") << "rgb(1, 2)" << "Not a color: rgb(1, 2)";
    QTest::newRow("transparent") << "transparent" << "Not taken: transparent has no color of its own";
    QTest::newRow("currentcolor") << "currentColor" << "Not taken: currentcolor is the color of the text around it";
    QTest::newRow("system color") << "Canvas" << "Not taken: a system color is the desktop's, not a fixed color";
    QTest::newRow("relative color from currentcolor")
        << "oklch(from currentcolor l c h)" << "Not taken: currentcolor is the color of the text around it";
    QTest::newRow("color-mix() of var()") << "color-mix(in oklch, red, var(--x))"
                                          << "Not taken: var() names a value kept elsewhere in the style sheet";
    // 101 levels are one more than the 100 allowed. The parentheses are left unclosed as well, and
    // the notice still has to name the depth as the reason.
    QTest::newRow("calc() too deep") << "rgb(" + QStringLiteral("calc(").repeated(101) + "1 0 0)"
                                     << "Not taken: calc() nests more than 100 deep, the most this program reads";
    QTest::newRow("declaration with two colors") << "border-color: red blue;"
                                                 << "Not taken: the declaration's value holds more than one color";
    QTest::newRow("light-dark()") << "light-dark(#fff, #000)"
                                  << "Not taken: light-dark() depends on the page's light or dark scheme";
    QTest::newRow("var()") << "var(--blue-500)" << "Not taken: var() names a value kept elsewhere in the style sheet";
    QTest::newRow("forty characters in full") << forty << "Not a color: " + forty;
    QTest::newRow("longer text cut at forty") << forty + "x" << "Not a color: " + forty + QChar(0x2026);
    QTest::newRow("control characters escaped") << "a\tb\r\nc\x01" << "Not a color: a\\tb\\r\\nc\\u0001";
    QTest::newRow("wide letters, more than the room holds")
        << QString(40, QChar(0x8272)) << "Not a color: " + QString(40, QChar(0x8272));
    QTest::newRow("direction override escaped") << QString::fromUtf8("x\u202Ey") << "Not a color: x\\u202ey";
    // Of the 45 line breaks 40 are kept and each is shown as two characters, so the notice holds
    // 80 characters of escapes before the ellipsis. A cut made after escaping would keep only 20
    // of them.
    QTest::newRow("cut counts characters, not escapes")
        << QString(45, QChar('\n')) << "Not a color: " + QStringLiteral("\\n").repeated(40) + QChar(0x2026);
    // Such a character takes two QChar units, and the notice has to show the pair as it is,
    // neither escaped nor split.
    QTest::newRow("characters beyond 16 bits") << QString::fromUtf8("\U0001F600 red")
                                               << QString::fromUtf8("Not a color: \U0001F600 red");
    QTest::newRow("an emoji's joiners kept, as in file names")
        << QString::fromUtf8("\U0001F469\u200D\U0001F4BB x")
        << QString::fromUtf8("Not a color: \U0001F469\u200D\U0001F4BB x");
    // This character counts as a letter but draws as a blank, so it is written out as its code to
    // be seen at all.
    QTest::newRow("a filler that shows as nothing escaped") << QString::fromUtf8("a\u3164b") << "Not a color: a\\u3164b";
    QTest::newRow("markup stays text") << "<b>red</b>" << "Not a color: <b>red</b>";
    QTest::newRow("empty clipboard") << "" << "Not a color: the clipboard holds no text";
}

// A refused text brings up its notice and leaves the sliders, the readouts and the clipboard as
// they were; the next color pasted takes the notice away again.
void tst_WebTools::pasteRejects()
{
    QFETCH(QString, text);
    QFETCH(QString, shown);

    Form1 *form = &showMixer();
    QVERIFY(form);
    // Gives the window a mix that a wrongly taken paste would change. The spies are made after
    // this move, so it is not among the changes they count.
    keyTo(form->farge, 40);
    const Readouts before = readouts(*form);
    QSignalSpy red(form->farge, &ui::HScrollBar::Change);
    QSignalSpy green(form->farge1, &ui::HScrollBar::Change);
    QSignalSpy blue(form->farge2, &ui::HScrollBar::Change);

    clipboard()->setText(text);
    QTest::keyClick(form, Qt::Key_V, Qt::ControlModifier);

    QTRY_VERIFY(noticeShown());
    QCOMPARE(notice()->text(), shown);
    // With plain text the row holding <b>red</b> shows its tags as letters; rich text would take
    // them as markup.
    QCOMPARE(notice()->textFormat(), Qt::PlainText);
    verifyNoticeCoversNothing(*form);
    // The counters see a slider that moved and came back, which a comparison of the readouts alone
    // would miss.
    QCOMPARE(red.count() + green.count() + blue.count(), 0);
    QCOMPARE(readouts(*form), before);
    QCOMPARE(clipboard()->text(), text);

    // A color pasted afterwards takes the notice away.
    clipboard()->setText(QStringLiteral("#102030"));
    QTest::keyClick(form, Qt::Key_V, Qt::ControlModifier);
    QVERIFY(!noticeShown());
    QCOMPARE(form->Label10->caption(), QStringLiteral("102030"));
}

// Copies a mix, moves away from it and pastes it back, first in the same window by the menu and
// then in a new one by the key.
void tst_WebTools::copyPasteRoundTrip()
{
    Form1 *form = &showMixer();
    QVERIFY(form);
    // 18, 52 and 86 are 12, 34 and 56 in hex, so swapped channels would show in the code at once.
    keyTo(form->farge, 18);
    keyTo(form->farge1, 52);
    keyTo(form->farge2, 86);
    QTest::keyClick(form, Qt::Key_C, Qt::ControlModifier);
    QCOMPARE(clipboard()->text(), QStringLiteral("#123456"));
    const Readouts mixed = readouts(*form);

    keyTo(form->farge, 255);
    keyTo(form->farge2, 0);
    // Makes sure that the window really differs now, or the comparison after the paste would hold
    // without any paste.
    QVERIFY(!(readouts(*form) == mixed));
    QMenu *menu = rightClick(form->Label8);
    QVERIFY(menu);
    clickEntry(menu, QStringLiteral("Paste color"));
    QTRY_VERIFY(!QApplication::activePopupWidget());
    QCOMPARE(readouts(*form), mixed);

    // A fresh window takes the code copied from the one before it.
    ui::Forms::unloadAll();
    form = &showMixer();
    QVERIFY(form);
    QTest::keyClick(form, Qt::Key_V, Qt::ControlModifier);
    QCOMPARE(form->Label10->caption(), QStringLiteral("123456"));
    QTest::keyClick(form, Qt::Key_C, Qt::ControlModifier);
    QCOMPARE(clipboard()->text(), QStringLiteral("#123456"));
}

// The texts are those of the menu entries after "Copy ", in the order of the menu.
void tst_WebTools::copyNotations_data()
{
    QTest::addColumn<int>("red");
    QTest::addColumn<int>("green");
    QTest::addColumn<int>("blue");
    QTest::addColumn<QStringList>("texts");

    QTest::newRow("red") << 255 << 0 << 0
                         << QStringList{"rgb(255 0 0)", "hsl(0 100% 50%)", "oklch(62.8% 0.2577 29.23)"};
    // The hsl() values follow from the largest channel, 246, and the smallest, 59. Lightness is
    // (246 + 59) / 2 / 255 = 59.8 %, saturation 187 / (510 - 305) = 91.2 %, and hue 60 * (4 + (59
    // - 130) / 187) = 217.2.
    QTest::newRow("blue-500") << 59 << 130 << 246
                              << QStringList{"rgb(59 130 246)", "hsl(217.2 91.2% 59.8%)", "oklch(62.3% 0.188 259.81)"};
}

// Each entry copies the text it shows, and that text pasted into a fresh
// mixer gives the same mix back; Ctrl+C still copies "#RRGGBB".
void tst_WebTools::copyNotations()
{
    QFETCH(int, red);
    QFETCH(int, green);
    QFETCH(int, blue);
    QFETCH(QStringList, texts);

    // Every slider moves once first, so that every readout fills, by hand and by paste alike.
    const auto start = [](Form1 *f) {
        for (QScrollBar *bar : {f->farge, f->farge1, f->farge2})
            keyTo(bar, 1);
    };
    Form1 *form = &showMixer();
    QVERIFY(form);
    start(form);
    keyTo(form->farge, red);
    keyTo(form->farge1, green);
    keyTo(form->farge2, blue);
    // Holds the mix as set by hand; every pasted window below is compared with this one state, so
    // rounding in a notation must not shift a channel even by 1.
    const Readouts mixed = readouts(*form);
    QTest::keyClick(form, Qt::Key_C, Qt::ControlModifier);
    QCOMPARE(clipboard()->text(), QLatin1Char('#') + form->Label10->caption());

    // From the second text on, the menu belongs to the window that took the text before it, so
    // each notation is copied from a mix that itself came from a paste.
    for (const QString &text : texts) {
        QMenu *menu = rightClick(form->bilde);
        QVERIFY(menu);
        clickEntry(menu, QStringLiteral("Copy ") + text);
        QTRY_VERIFY(!QApplication::activePopupWidget());
        QCOMPARE(clipboard()->text(), text);

        // The clipboard outlives the window, so the text copied from the old one can be pasted
        // into the new one.
        ui::Forms::unloadAll();
        form = &showMixer();
        QVERIFY(form);
        start(form);
        QTest::keyClick(form, Qt::Key_V, Qt::ControlModifier);
        QCOMPARE(readouts(*form), mixed);
        QVERIFY(!noticeShown());
    }
}

// These texts are taken as colors, and the notice tells what was dropped or changed. An empty web
// code means that the row does not fix the result itself.
void tst_WebTools::pasteLeavesAlphaAndGamutAside_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("web");
    QTest::addColumn<QString>("shown");

    // The last two digits, 80, are 128 of 255, which is 50.196 % and is shown with one decimal as
    // 50.2; the next row's 50 is shown without one.
    QTest::newRow("#RRGGBBAA") << "#3b82f680" << "3B82F6" << "alpha 50.2 % left aside";
    QTest::newRow("rgb() with / alpha") << "rgb(59 130 246 / 50%)" << "3B82F6" << "alpha 50 % left aside";
    QTest::newRow("alpha 0 still taken") << "hsl(0 100% 50% / 0)" << "FF0000" << "alpha 0 % left aside";
    QTest::newRow("outside sRGB") << "color(display-p3 0 1 0)" << QString() << "outside sRGB, brought inside";
    // When both apply, the two remarks stand in one notice, alpha first, with a semicolon between
    // them.
    QTest::newRow("both") << "oklch(70% 0.4 30 / 0.25)" << QString()
                          << "alpha 25 % left aside; outside sRGB, brought inside";
}

void tst_WebTools::pasteLeavesAlphaAndGamutAside()
{
    QFETCH(QString, text);
    QFETCH(QString, web);
    QFETCH(QString, shown);

    Form1 *form = &showMixer();
    QVERIFY(form);
    clipboard()->setText(text);
    QTest::keyClick(form, Qt::Key_V, Qt::ControlModifier);
    QTRY_VERIFY(noticeShown());
    QCOMPARE(notice()->text(), shown);
    // The parser is asked for the same text, so that rows without a web code are checked too: the
    // swatch must hold exactly the color the parser gives.
    const auto expected = core::parseColor(text.toStdString());
    QVERIFY(expected);
    QCOMPARE(form->bilde->backColor().colorNumber(), *expected);
    if (!web.isEmpty())
        QCOMPARE(form->Label10->caption(), web);
    // The notice is short-lived; waiting for it to go once is enough.
    if (QTest::currentDataTag() == QByteArrayView("both"))
        QTRY_VERIFY_WITH_TIMEOUT(!noticeShown(), 8000);
}

// The columns hold object names, by which the test finds each control in the window.
void tst_WebTools::contextMenuOnSwatchAndCodes_data()
{
    QTest::addColumn<QString>("control");
    QTest::newRow("swatch") << "bilde";
    QTest::newRow("VB hex code") << "Label8";
    QTest::newRow("web hex code") << "Label10";
}

// All three controls open the same menu. Its entries, their order and which of them can be chosen
// are checked as a whole, as is that opening it changes nothing in the window.
void tst_WebTools::contextMenuOnSwatchAndCodes()
{
    QFETCH(QString, control);
    Form1 *form = &showMixer();
    QVERIFY(form);
    // Blue alone at 255 makes the two codes easy to tell apart: 0000FF for the web, FF0000 for VB,
    // which has blue first.
    keyTo(form->farge2, 255);
    auto *w = form->findChild<QWidget *>(control);
    QVERIFY(w);

    QMenu *menu = rightClick(w);
    QVERIFY(menu);
    const QStringList list = entries(menu);
    QCOMPARE(list.size(), 16);
    QVERIFY(list[0].startsWith(QStringLiteral("Contrast ")));
    // The oklch() entry is built by the same core function for this color, while the other entries
    // are written out in full.
    const core::ColorNumber blue = core::colorNumber(0, 0, 255);
    QCOMPARE(list.mid(1), (QStringList{"-", "Copy #0000FF", "Copy VB hex FF0000", "Copy rgb(0 0 255)", "Copy hsl(240 100% 50%)",
                                       "Copy " + QString::fromStdString(core::oklchNotation(blue)), "-",
                                       "Paste color", "Type a color…", "Pick from screen", "-", "Set as background", "-",
                                       "Contrast and suggestions\u2026", "Colors…"}));
    QVERIFY(!menu->actions()[0]->isEnabled());
    // Every position but 0, the contrast line, which is there to be read and not chosen, and the
    // separators at 1, 7, 11 and 13.
    for (int i : {2, 3, 4, 5, 6, 8, 9, 10, 12, 14, 15})
        QVERIFY(menu->actions()[i]->isEnabled());
    // The entry is the title's line, as its tooltip gives it.
    QTRY_COMPARE(titleDescription(*form), list[0]);
    // The right-click neither moved the window nor counted as a click on the swatch.
    QVERIFY(!form->Image1->isHidden());
    // Label14 shows the code once a background has been set, so it has to be hidden still.
    QVERIFY(!form->Label14->isVisible());
    QTest::keyClick(menu, Qt::Key_Escape);
    QTRY_VERIFY(!QApplication::activePopupWidget());
    QCOMPARE(clipboard()->text(), QStringLiteral("untouched"));
}

// What setting a background changes, taken as one value, so that the double-click, the key and the
// menu entry can be compared with a single check.
struct Background {
    ui::HeldColor window;
    ui::HeldColor title;
    ui::HeldColor credit;
    QString code;
    bool codeShown;
    bool pictureShown;
    bool operator==(const Background &) const = default;
};

// The fields are filled in the order of their declaration. The code counts as shown only when both
// Label13 and Label14 are visible, so a window showing just one of them compares as different.
Background background(Form1 &form)
{
    return {form.backColor(),
            form.Label7->backColor(),
            form.Label11->backColor(),
            form.Label14->caption(),
            form.Label13->isVisible() && form.Label14->isVisible(),
            form.Image1->isVisible()};
}

void tst_WebTools::setBackgroundWithoutMouse_data()
{
    QTest::addColumn<bool>("byKey");
    QTest::newRow("Ctrl+B") << true;
    QTest::newRow("menu entry") << false;
}

// The key and the swatch's menu entry do what the double-click on the swatch
// does, and leave the focus where it was: the swatch takes none.
void tst_WebTools::setBackgroundWithoutMouse()
{
    QFETCH(bool, byKey);
    // What the double-click gives, in a window of its own.
    Form1 *clicked = &showMixer();
    QVERIFY(clicked);
    keyTo(clicked->farge, 200);
    keyTo(clicked->farge2, 30);
    QTest::mouseDClick(clicked->bilde, Qt::LeftButton);
    const Background expected = background(*clicked);
    // These two checks make sure that the double-click did something; otherwise the key and the
    // entry would be compared with an unchanged window.
    QVERIFY(expected.codeShown);
    QVERIFY(!expected.pictureShown);
    ui::Forms::unloadAll();

    Form1 *form = &showMixer();
    QVERIFY(form);
    keyTo(form->farge, 200);
    keyTo(form->farge2, 30);
    QWidget *focus = QApplication::focusWidget();
    // keyTo() has left the focus on the slider moved last. The test needs a known place for it,
    // since it checks at the end that the focus is still there.
    QCOMPARE(focus, form->farge2);
    if (byKey) {
        // Sent to the focused slider and not to the window, as a real key press would be, so the
        // key has to work from within a control.
        QTest::keyClick(focus, Qt::Key_B, Qt::ControlModifier);
    } else {
        QMenu *menu = rightClick(form->bilde);
        QVERIFY(menu);
        clickEntry(menu, QStringLiteral("Set as background"));
        QTRY_VERIFY(!QApplication::activePopupWidget());
    }
    QTRY_COMPARE(background(*form), expected);
    QCOMPARE(QApplication::focusWidget(), focus);
    // The focus could also have been taken and given back; the policy shows that the swatch does
    // not accept it at all.
    QCOMPARE(form->bilde->focusPolicy(), Qt::NoFocus);
}

// Closes every menu but the mixer's own as soon as it shows, and keeps the
// class of each: a scroll bar's own menu runs an event loop of its own, which
// would hold the test until it closes.
class ForeignMenus : public QObject
{
public:
    // Starts polling at once, so an object of this class has to exist before the click or key that
    // might open a foreign menu. It stops when the object goes out of scope at the end of the
    // test.
    ForeignMenus()
    {
        // A timer keeps firing inside the event loop of a menu, which is what lets it close a menu
        // while the line that opened it has not returned yet.
        connect(&m_poll, &QTimer::timeout, this, [this] {
            QWidget *popup = QApplication::activePopupWidget();
            // The mixer's own menu is known by its object name and left open for the test to look
            // at.
            if (popup && popup->objectName() != QLatin1String("webToolsMenu")) {
                // The class name is read before the popup is closed, since the popup may be
                // deleted on closing.
                seen << QString::fromLatin1(popup->metaObject()->className());
                popup->close();
            }
        });
        m_poll.start(10);
    }
    // One class name for each popup closed; a test expects it to be empty at its end.
    QStringList seen;

private:
    QTimer m_poll;
};

// A right-click on another label, a channel readout, the client area or a slider opens no menu,
// neither the mixer's nor one that Qt brings along.
void tst_WebTools::noContextMenuElsewhere()
{
    Form1 *form = &showMixer();
    QVERIFY(form);
    ForeignMenus foreign;
    // The list's type is spelled out because the pointers are of different classes.
    for (QWidget *w : std::initializer_list<QWidget *>{form->Label9, form->Label1, form->client(), form->farge,
                                                        form->farge1, form->farge2}) {
        QVERIFY2(!rightClick(w), qPrintable(w->objectName()));
    }
    // A foreign menu that was closed by the poll leaves rightClick() with no popup to give, so the
    // check in the loop would pass; only this list shows that it had been there.
    QCOMPARE(foreign.seen, QStringList());
}

void tst_WebTools::menuFromTheKeyboard_data()
{
    QTest::addColumn<QString>("how");
    QTest::newRow("Menu key") << "key";
    QTest::newRow("Shift+F10") << "shift+f10";
    // How the X11 platform delivers the Menu key: a request to the focused
    // control, and then the key itself.
    QTest::newRow("menu request and Menu key") << "request";
}

// From the slider that has the focus, the keys open the swatch's menu by the
// swatch, once, and Escape gives the focus back to the slider.
void tst_WebTools::menuFromTheKeyboard()
{
    // The three rows differ only in the events sent; what follows is the same for all, with the
    // focus on a slider and not on the swatch.
    QFETCH(QString, how);
    Form1 *form = &showMixer();
    QVERIFY(form);
    ForeignMenus foreign;
    keyTo(form->farge1, 10);
    QWidget *focus = QApplication::focusWidget();
    QCOMPARE(focus, form->farge1);
    if (how == QLatin1String("request")) {
        // The reason Keyboard tells the request from one made by the mouse. The key follows it
        // directly, so the pair must open one menu and not two.
        QContextMenuEvent request(QContextMenuEvent::Keyboard, QPoint(), focus->mapToGlobal(QPoint()));
        QApplication::sendEvent(focus, &request);
        QTest::keyClick(focus, Qt::Key_Menu);
    } else if (how == QLatin1String("key")) {
        QTest::keyClick(focus, Qt::Key_Menu);
    } else {
        QTest::keyClick(focus, Qt::Key_F10, Qt::ShiftModifier);
    }
    QTRY_VERIFY(qobject_cast<QMenu *>(QApplication::activePopupWidget()));
    auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
    QCOMPARE(menu->objectName(), QStringLiteral("webToolsMenu"));
    // By the swatch (the screen's edges may push a wide menu aside).
    QVERIFY(QRect(form->bilde->mapToGlobal(QPoint()), form->bilde->size()).intersects(menu->geometry()));
    // Green at 10 is 0A in the web code; in the VB code it is 10 * 256 = 2560, in hex A00.
    QCOMPARE(entries(menu).mid(2, 2), (QStringList{"Copy #000A00", "Copy VB hex A00"}));
    // Counts the visible menus among all top-level widgets, since the active popup is just the
    // topmost one and would hide a second menu under it.
    int menus = 0;
    for (QWidget *w : QApplication::topLevelWidgets())
        menus += qobject_cast<QMenu *>(w) && w->isVisible();
    QCOMPARE(menus, 1);
    QTest::keyClick(menu, Qt::Key_Escape);
    QTRY_VERIFY(!QApplication::activePopupWidget());
    QCOMPARE(QApplication::focusWidget(), focus);
    QCOMPARE(foreign.seen, QStringList());
    // The keys that opened and closed the menu must not have moved the slider that had the focus.
    QCOMPARE(form->farge1->value(), 10);
}

// Each row names a background, a text color and the whole line expected. The four verdicts cover
// the steps at 3, 4.5 and 7 to 1: none passed, the first, the first two, or all three.
void tst_WebTools::contrastOnColorBackground_data()
{
    QTest::addColumn<QString>("background");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("line");

    const QString aa = QStringLiteral("passes AA for large text (3:1) and AA (4.5:1), fails AAA (7:1)");
    const QString all = QStringLiteral("passes AA for large text (3:1), AA (4.5:1) and AAA (7:1)");
    const QString large = QStringLiteral("passes AA for large text (3:1), fails AA (4.5:1) and AAA (7:1)");
    const QString none = QStringLiteral("fails AA for large text (3:1), AA (4.5:1) and AAA (7:1)");
    // The largest ratio there is: (1 + 0.05) / (0 + 0.05) = 21.
    QTest::newRow("black on white") << "#FFFFFF" << "#000000" << "Contrast 21.00:1" + dash + all + apca("106.0");
    QTest::newRow("#767676 on white") << "white" << "#767676" << "Contrast 4.54:1" + dash + aa + apca("71.5");
    // One step lighter than the row above, and the ratio falls from 4.54 to 4.47, just under the
    // 4.5 that AA asks for.
    QTest::newRow("#777 on white") << "#FFF" << "#777" << "Contrast 4.47:1" + dash + large + apca("71.1");
    QTest::newRow("same as the background") << "#FF8000" << "#FF8000"
                                            << "Contrast 1.00:1" + dash + none + apca("0.0");
    // Light text on a dark background: APCA's Lc is negative.
    QTest::newRow("white on blue") << "#0000FF" << "#FFFFFF" << "Contrast 8.59:1" + dash + all + apca("-90.6");
}

// The background is set first, by pasting it and double-clicking the swatch; the second paste then
// changes the title's color and leaves the background. Tooltip, description and menu entry all
// have to give the same line.
void tst_WebTools::contrastOnColorBackground()
{
    QFETCH(QString, background);
    QFETCH(QString, text);
    QFETCH(QString, line);

    Form1 *form = &showMixer();
    QVERIFY(form);
    clipboard()->setText(background);
    QTest::keyClick(form, Qt::Key_V, Qt::ControlModifier);
    QTest::mouseDClick(form->bilde, Qt::LeftButton);
    // The contrast is measured against the window's color only with the picture out of the way.
    QVERIFY(form->Image1->isHidden());
    clipboard()->setText(text);
    QTest::keyClick(form, Qt::Key_V, Qt::ControlModifier);

    QCOMPARE(titleTooltip(*form), line);
    // The tooltip is made when it is asked for, while the description is given time to follow the
    // change.
    QTRY_COMPARE(titleDescription(*form), line);
    QMenu *menu = rightClick(form->bilde);
    QVERIFY(menu);
    QCOMPARE(menu->actions().first()->text(), line);
}

// Before any slider moved the title writes in the system's text color on the
// system's button face; the line says so and still gives the ratio.
void tst_WebTools::contrastOfSystemTextColor()
{
    Form1 *form = &showMixer();
    QVERIFY(form);
    // The system's colors differ from desktop to desktop, so the expected line is worked out from
    // the palette and not written down.
    const QPalette palette = QGuiApplication::palette();
    const double ratio = core::contrastRatio(numberOf(palette.color(QPalette::ButtonText)),
                                             numberOf(palette.color(QPalette::Button)));
    const QString lc = QString::fromStdString(core::apcaText(core::apcaContrast(
        numberOf(palette.color(QPalette::ButtonText)), numberOf(palette.color(QPalette::Button)))));
    const QString line = QString::fromStdString(core::contrastLine(ratio)) + apca(qPrintable(lc)) + systemNote;
    QCOMPARE(titleTooltip(*form), line);
    QTRY_COMPARE(titleDescription(*form), line);

    // A double-click before any mix keeps the button face behind the title,
    // now as a color the window holds.
    QTest::mouseDClick(form->bilde, Qt::LeftButton);
    // The line stays the same, with its note: the background has become a held color of the same
    // value, and the title's text color is still the system's.
    QTRY_COMPARE(titleDescription(*form), line);
    // The first slider move gives the title a color of its own.
    keyTo(form->farge, 1);
    QTRY_VERIFY(!titleDescription(*form).endsWith(systemNote));
}

// The rows give text colors to be read over a picture of two halves; the line has to report the
// worst place under the title and not an average.
void tst_WebTools::contrastOverHalfBlackHalfWhitePicture_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("line");

    const QString large = QStringLiteral("passes AA for large text (3:1), fails AA (4.5:1) and AAA (7:1)");
    const QString none = QStringLiteral("fails AA for large text (3:1), AA (4.5:1) and AAA (7:1)");
    // Against the white half #767676 gives 4.54:1, against the black 4.62:1.
    // By APCA the black half is the worse one: Lc 71.5 on white, -30.1 on black.
    QTest::newRow("mid gray: the white half is worse") << "#767676" << "Contrast 4.54:1" + dash + QStringLiteral("passes AA for large text (3:1) and AA (4.5:1), fails AAA (7:1)") + apca("-30.1");
    QTest::newRow("#777: the white half is worse") << "#777777" << "Contrast 4.47:1" + dash + large + apca("-30.5");
    QTest::newRow("white text: vanishes on the white half") << "white" << "Contrast 1.00:1" + dash + none + apca("0.0");
    QTest::newRow("black text: vanishes on the black half") << "black" << "Contrast 1.00:1" + dash + none + apca("0.0");
}

void tst_WebTools::contrastOverHalfBlackHalfWhitePicture()
{
    QFETCH(QString, text);
    QFETCH(QString, line);

    Form1 *form = &showMixer();
    QVERIFY(form);
    // Moves every slider off 0 first, so that each row's color, black included, comes from a real
    // change.
    clipboard()->setText(QStringLiteral("#010101"));
    QTest::keyClick(form, Qt::Key_V, Qt::ControlModifier);
    clipboard()->setText(text);
    QTest::keyClick(form, Qt::Key_V, Qt::ControlModifier);

    // The title lies across the middle of the window: black left, white right.
    QImage picture(form->Image1->devicePixelSize(), QImage::Format_RGB32);
    picture.fill(Qt::white);
    // The painter is a temporary that ends with this statement, so the picture is no longer being
    // painted on when it is handed over.
    QPainter(&picture).fillRect(0, 0, picture.width() / 2, picture.height(), Qt::black);
    showPicture(*form, picture);

    QCOMPARE(titleTooltip(*form), line);
    QTRY_COMPARE(titleDescription(*form), line);
    QMenu *menu = rightClick(form->bilde);
    QVERIFY(menu);
    QCOMPARE(menu->actions().first()->text(), line);
    QTest::keyClick(menu, Qt::Key_Escape);
    QTRY_VERIFY(!QApplication::activePopupWidget());

    // A double-click puts the picture away: the window's color counts again.
    QTest::mouseDClick(form->bilde, Qt::LeftButton);
    // The double-click makes the mix the window's color, and the title has that same color, so
    // every row ends at 1.00:1 and Lc 0.0.
    QTRY_COMPARE(titleDescription(*form), QStringLiteral("Contrast 1.00:1") + dash +
                                          QStringLiteral("fails AA for large text (3:1), AA (4.5:1) and AAA (7:1)") +
                                          apca("0.0"));
}

// Only what lies under the letters counts, not the whole of the title's box:
// a picture white everywhere but black under the glyphs (and a pixel around
// them) gives white text its full contrast.
void tst_WebTools::contrastCountsOnlyPixelsUnderGlyphs()
{
    // Works in three steps: draw the title in black on white to find its letters, lay black under
    // just those letters and write in white, then turn one pixel under a letter white again.
    Form1 *form = &showMixer();
    QVERIFY(form);
    clipboard()->setText(QStringLiteral("#010101"));
    QTest::keyClick(form, Qt::Key_V, Qt::ControlModifier);
    clipboard()->setText(QStringLiteral("#000000"));
    QTest::keyClick(form, Qt::Key_V, Qt::ControlModifier);

    QImage white(form->Image1->devicePixelSize(), QImage::Format_RGB32);
    white.fill(Qt::white);
    showPicture(*form, white);
    // The first 16 characters hold the label and the ratio, "Contrast 21.00:1"; a ratio below 10
    // takes 15, as in the last check of this test.
    QTRY_COMPARE(titleDescription(*form).left(16), QStringLiteral("Contrast 21.00:1"));

    // Where the black title is drawn on white, as the window shows it.
    // The picture covers the client area from its corner, so both count alike.
    const QImage shown =
        form->grab(QRect(form->client()->pos(), form->client()->size())).toImage().convertToFormat(QImage::Format_RGB32);
    // A copy of the white picture, whose size is in device pixels like that of the grabbed window,
    // so the same x and y mean the same place in both.
    QImage glyphs = white;
    const qreal ratio = shown.devicePixelRatio();
    // Widget positions are in logical pixels. At a ratio of 2, a title at x 10 begins at pixel 20
    // of the image.
    const QRect title(form->Label7->pos() * ratio, form->Label7->size() * ratio);
    int inked = 0;
    for (int y = title.top(); y <= title.bottom(); ++y) {
        for (int x = title.left(); x <= title.right(); ++x) {
            // Everything that is not pure white counts as ink, so the gray pixels at the smoothed
            // edges of the letters are covered too.
            if (shown.pixel(x, y) == qRgb(255, 255, 255))
                continue;
            ++inked;
            for (int dy = -1; dy <= 1; ++dy)
                for (int dx = -1; dx <= 1; ++dx)
                    glyphs.setPixel(x + dx, y + dy, qRgb(0, 0, 0));
        }
    }
    // Two checks on the search itself: some letters were found, and they fill less than half of
    // the title's box, so that most of it stays white and the test can tell letters from box.
    QVERIFY(inked > 100);
    QVERIFY(inked < title.width() * title.height() / 2);
    showPicture(*form, glyphs);

    clipboard()->setText(QStringLiteral("#FFFFFF"));
    QTest::keyClick(form, Qt::Key_V, Qt::ControlModifier);
    QTRY_COMPARE(titleDescription(*form), QStringLiteral("Contrast 21.00:1") + dash +
                                          QStringLiteral("passes AA for large text (3:1), AA (4.5:1) and AAA (7:1)") +
                                          apca("-107.8"));
    // One white pixel under a letter is enough to make the worst case 1:1.
    const QPoint firstInk = [&] {
        for (int y = title.top(); y <= title.bottom(); ++y)
            for (int x = title.left(); x <= title.right(); ++x)
                if (shown.pixel(x, y) == qRgb(0, 0, 0))
                    return QPoint(x, y);
        // A null point, (0, 0), means that no such pixel was found, which the check below turns
        // into a failure.
        return QPoint();
    }();
    QVERIFY(!firstInk.isNull());
    glyphs.setPixel(firstInk, qRgb(255, 255, 255));
    showPicture(*form, glyphs);
    QTRY_COMPARE(titleDescription(*form).left(15), QStringLiteral("Contrast 1.00:1"));
}

// Each of what lies behind the title changed on its own, with the title's color
// left alone: the description follows the window's color, and a picture
// shown over it, until the picture is put away.
void tst_WebTools::descriptionFollowsTheWindowColorAndThePicture()
{
    Form1 *form = &showMixer();
    QVERIFY(form);
    clipboard()->setText(QStringLiteral("#000000"));
    // With red at 1 the paste of black is a real change; it leaves the title with a color number
    // of its own, which the next check confirms.
    keyTo(form->farge, 1);
    QTest::keyClick(form, Qt::Key_V, Qt::ControlModifier);
    QCOMPARE(form->Label7->foreColor(), ui::HeldColor::number(0x000000));

    // Set on the window directly, with no slider, paste or double-click, so only the change of the
    // window's color can bring the description up to date.
    form->setBackColor(ui::HeldColor::number(0xFFFFFF));
    QTRY_COMPARE(titleDescription(*form).left(16), QStringLiteral("Contrast 21.00:1"));
    form->setBackColor(ui::HeldColor::number(0x000000));
    QTRY_COMPARE(titleDescription(*form).left(15), QStringLiteral("Contrast 1.00:1"));

    // The window is black at this point and so is the title: a rise to 21:1 can only come from the
    // white picture.
    QImage white(form->Image1->devicePixelSize(), QImage::Format_RGB32);
    white.fill(Qt::white);
    form->Image1->setPicture(white);
    QTRY_COMPARE(titleDescription(*form).left(16), QStringLiteral("Contrast 21.00:1"));
    // Hiding the picture keeps it in place, so showing it again below must bring its contrast back
    // without setting it anew.
    form->Image1->setVisible(false);
    QTRY_COMPARE(titleDescription(*form).left(15), QStringLiteral("Contrast 1.00:1"));
    form->Image1->setVisible(true);
    QTRY_COMPARE(titleDescription(*form).left(16), QStringLiteral("Contrast 21.00:1"));
}

// Makes the main() that creates the QApplication the widgets need and runs the tests. The moc
// include after it is needed because the Q_OBJECT class is declared in this source file and not in
// a header.
QTEST_MAIN(tst_WebTools)
#include "tst_webtools.moc"
