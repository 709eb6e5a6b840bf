/*
 * Drives the contrast window through the real mixer with keys, clicks and the clipboard, then
 * checks its labels, buttons and accessible names, partly against results of the core functions.
 * Each test shows a mixer, sets its colors, opens the window and compares. Suggestions may arrive
 * later than the figures, so a test waits for suggestionsCurrent() before it reads a suggested
 * color. cleanup() runs after every test and data row, so windows and popups don't carry over.
 */
#include "../support/mixertest.h"

#include "core/apca.h"
#include "core/contrast.h"
#include "core/suggestion.h"
#include "core/vision.h"
#include "ui/mixer/contrastwindow.h"
#include "ui/mixer/taken.h"
#include "ui/titlebackdrop.h"

#include <QAccessible>
#include <QClipboard>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QPushButton>
#include <QSignalSpy>

using namespace mixertest;

namespace {

// Packs the channels anew as red, green, blue, whatever order a ColorNumber stores them in. The
// padding keeps six digits for dark colors: 1, 2, 3 gives #010203.
QString codeOf(core::ColorNumber c)
{
    return QStringLiteral("#%1").arg((core::redOf(c) << 16) | (core::greenOf(c) << 8) | core::blueOf(c), 6, 16,
                                     QLatin1Char('0')).toUpper();
}

core::ColorNumber numberOf(const QColor &c)
{
    return core::colorNumber(c.red(), c.green(), c.blue());
}

// The colors as a user makes them: a background by paste and double-click,
// then the text color by paste.
void colors(Form1 &form, const QString &text, const QString &background = {})
{
    // The background has to come first: the double-click on the swatch makes the current mix the
    // background, and the second paste then replaces the mix. With no background given, the one
    // already set stays.
    if (!background.isEmpty()) {
        QGuiApplication::clipboard()->setText(background);
        QTest::keyClick(&form, Qt::Key_V, Qt::ControlModifier);
        QTest::mouseDClick(form.bilde, Qt::LeftButton);
    }
    QGuiApplication::clipboard()->setText(text);
    QTest::keyClick(&form, Qt::Key_V, Qt::ControlModifier);
}

// Sends the click to the window handle because Qt makes the context menu event while handling
// window input; mouse events sent straight to a widget bring none. Gives null if no popup is open
// or it isn't a QMenu, so callers check it.
QMenu *rightClick(QWidget *w)
{
    QWidget *window = w->window();
    QTest::mouseClick(window->windowHandle(), Qt::RightButton, {}, w->mapTo(window, w->rect().center()));
    QTest::qWait(0);
    return qobject_cast<QMenu *>(QApplication::activePopupWidget());
}

ContrastWindow *openByKey(Form1 &form)
{
    QTest::keyClick(&form, Qt::Key_K, Qt::ControlModifier);
    ContrastWindow *w = ui::Forms::loaded<ContrastWindow>();
    if (w && QTest::qWaitForWindowActive(w))
        return w;
    return nullptr;
}

// Relies on the window's rows standing in the order of the Level values; a change to either order
// would make the tests read the wrong row.
int levelIndex(core::Level level)
{
    return int(level);
}

QString accessibleName(QWidget *w)
{
    QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(w);
    return iface ? iface->text(QAccessible::Name) : QString();
}

// A picture of the design's size, one color where the title lies and another
// everywhere else.
QImage bandPicture(QSize size, QRect title, QColor band, QColor rest)
{
    QImage picture(size, QImage::Format_RGB32);
    picture.fill(rest);
    // The painter is a temporary, so it has finished with the image at the end of this statement,
    // before the image is returned.
    QPainter(&picture).fillRect(title, band);
    return picture;
}

} // namespace

class tst_ContrastWindow : public QObject
{
    Q_OBJECT

private slots:
    void cleanup();
    void opens_data();
    void opens();
    void followsTheMixer();
    void takeTextSuggestion();
    void takeBackgroundSuggestion();
    void noColorReachesIt();
    void overAPicture();
};

void tst_ContrastWindow::cleanup()
{
    // A failed check leaves a test early, perhaps with a menu still open, so the popup is closed
    // before the forms are unloaded.
    if (QWidget *popup = QApplication::activePopupWidget())
        popup->close();
    ui::Forms::unloadAll();
}

void tst_ContrastWindow::opens_data()
{
    // Apart from "key", the value is the object name of the widget that opens() right-clicks, so
    // it must match the name in the mixer.
    QTest::addColumn<QString>("how");
    QTest::newRow("by its key") << "key";
    QTest::newRow("from the swatch's menu") << "bilde";
    QTest::newRow("from the title's menu") << "Label7";
}

// However it opens, the window is active with the focus on its Close button,
// readable by name; Escape closes it and the mixer has its focus back.
void tst_ContrastWindow::opens()
{
    QFETCH(QString, how);
    Form1 &form = showMixer();
    colors(form, QStringLiteral("#777777"), QStringLiteral("white"));
    form.farge1->setFocus();
    if (how == QLatin1String("key")) {
        QVERIFY(openByKey(form));
    } else {
        QMenu *menu = rightClick(form.findChild<QWidget *>(how));
        QVERIFY(menu);
        QAction *entry = nullptr;
        for (QAction *a : menu->actions())
            if (a->objectName() == QLatin1String("openContrast"))
                entry = a;
        QVERIFY(entry);
        // The key is shown beside the entry.
        QCOMPARE(entry->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_K));
        QVERIFY(entry->isShortcutVisibleInContextMenu());
        QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(entry).center());
    }
    ContrastWindow *window = ui::Forms::loaded<ContrastWindow>();
    QVERIFY(window);
    QVERIFY(QTest::qWaitForWindowActive(window));
    QCOMPARE(window->windowTitle(), QStringLiteral("Contrast"));
    QCOMPARE(QApplication::focusWidget(), window->closeButton);
    QTRY_VERIFY(window->suggestionsCurrent());
    // The mix has 4.47:1 on white, just short of 4.5:1. The suggestion lowers green and blue by
    // one step each and keeps red, so it is #777676.
    QCOMPARE(accessibleName(window->rows[levelIndex(core::Level::AA)].takeText),
             QStringLiteral("Take text color #777676 for WCAG AA (4.5:1)"));
    QCOMPARE(accessibleName(window->rows[levelIndex(core::Level::AA)].textSwatch), QStringLiteral("#777676"));

    // Tab goes on to the first button that takes a suggestion (the mix
    // already passes 3:1, so that row's is off).
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), window->rows[levelIndex(core::Level::AA)].takeText);

    QTest::keyClick(window, Qt::Key_Escape);
    QTRY_VERIFY(!ui::Forms::loaded<ContrastWindow>());
    QTRY_COMPARE(QApplication::activeWindow(), &form);
    QCOMPARE(QApplication::focusWidget(), form.farge1);
}

// Both figures and every verdict follow the sliders and the background as
// they change, with the window open.
void tst_ContrastWindow::followsTheMixer()
{
    Form1 &form = showMixer();
    colors(form, QStringLiteral("#777777"), QStringLiteral("white"));
    ContrastWindow *window = openByKey(form);
    QVERIFY(window);
    // Figures are cut, not rounded: #777777 on white has about 4.478:1 and shows as 4.47, so a
    // figure can't appear to reach a level that the color misses.
    QCOMPARE(window->wcagFigure->text(), QStringLiteral("4.47:1"));
    QCOMPARE(window->apcaFigure->text(), QStringLiteral("Lc 71.1"));
    QCOMPARE(window->need->text(), QStringLiteral("The title, 29 px bold, needs Lc 41.6 by APCA's font table"));
    QCOMPARE(window->rows[levelIndex(core::Level::AA)].verdict->text(), QStringLiteral("fails"));
    QCOMPARE(window->rows[levelIndex(core::Level::Lc60)].verdict->text(), QStringLiteral("passes"));

    // One step of the red slider down: #767777 on white.
    keyTo(form.farge, 0x76);
    const double ratio = core::contrastRatio(core::colorNumber(0x76, 0x77, 0x77), core::colorNumber(255, 255, 255));
    // floor comes before the formatting because 'f' with two decimals would round. The ratio here
    // is about 4.4916, shown as 4.49.
    QTRY_COMPARE(window->wcagFigure->text(), QString::number(std::floor(ratio * 100) / 100, 'f', 2) + ":1");
    QTRY_VERIFY(window->suggestionsCurrent());
    // The mix already meets row 0's level, so the suggestion is the mix itself. Its text goes on
    // after the code, hence startsWith.
    QVERIFY(window->rows[0].textCode->text().startsWith(QStringLiteral("#767777")));

    // A new background, set in the mixer: black.
    form.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&form));
    // Black is pasted as the mix, becomes the background by the double-click, and grey then
    // replaces it as the text. The ratio is now about 4.689:1, shown as 4.68 and enough for AA.
    colors(form, QStringLiteral("black"));
    QTest::mouseDClick(form.bilde, Qt::LeftButton);
    colors(form, QStringLiteral("#777777"));
    QTRY_COMPARE(window->wcagFigure->text(), QStringLiteral("4.68:1"));
    QTRY_COMPARE(window->rows[levelIndex(core::Level::AA)].verdict->text(), QStringLiteral("passes"));
    QCOMPARE(window->against->text(), QStringLiteral("Text #777777 on the background #000000"));
}

// Take moves the sliders as paste does and announces the color taken.
void tst_ContrastWindow::takeTextSuggestion()
{
    Form1 &form = showMixer();
    colors(form, QStringLiteral("#777777"), QStringLiteral("white"));
    ContrastWindow *window = openByKey(form);
    QVERIFY(window);
    QTRY_VERIFY(window->suggestionsCurrent());
    // The plain hex literals do as ColorNumbers because both are greys: their three bytes are
    // equal, so channel order makes no difference.
    const auto expected = core::nearestText(core::Level::AAA, core::Backdrop::flat(0xFFFFFF), 0x777777);
    QVERIFY(expected);
    ContrastWindow::LevelRow &row = window->rows[levelIndex(core::Level::AAA)];
    QCOMPARE(row.textCode->text(), codeOf(*expected));

    QSignalSpy taken(&ColorsTaken::instance(), &ColorsTaken::taken);
    QSignalSpy red(form.farge, &QScrollBar::valueChanged);
    row.takeText->setFocus();
    QTest::keyClick(row.takeText, Qt::Key_Space);
    QCOMPARE(form.farge->value(), core::redOf(*expected));
    QCOMPARE(form.farge1->value(), core::greenOf(*expected));
    QCOMPARE(form.farge2->value(), core::blueOf(*expected));
    // One signal means that the slider jumped to its new value; passing through the steps between
    // would emit one for each.
    QCOMPARE(red.count(), 1);
    // Every handler ran: the readouts show the new mix.
    QCOMPARE(form.Label10->caption(), codeOf(*expected).mid(1));
    QCOMPARE(taken.count(), 1);
    QCOMPARE(taken[0][0].value<core::ColorNumber>(), *expected);
    QCOMPARE(taken[0][1].value<TakenHow>(), TakenHow::Suggested);

    QTRY_COMPARE(row.verdict->text(), QStringLiteral("passes"));
    QTRY_VERIFY(window->suggestionsCurrent());
    QCOMPARE(row.textCode->text(), codeOf(*expected) + QStringLiteral(" (the mix)"));
    QVERIFY(!row.takeText->isEnabled());
}

// Set does what the swatch's double-click does, with the suggested color.
void tst_ContrastWindow::takeBackgroundSuggestion()
{
    Form1 &form = showMixer();
    colors(form, QStringLiteral("#777777"), QStringLiteral("white"));
    ContrastWindow *window = openByKey(form);
    QVERIFY(window);
    QTRY_VERIFY(window->suggestionsCurrent());
    const auto expected = core::nearestBackground(core::Level::AA, 0x777777, 0xFFFFFF);
    QVERIFY(expected);
    ContrastWindow::LevelRow &row = window->rows[levelIndex(core::Level::AA)];
    QCOMPARE(row.backCode->text(), codeOf(*expected));

    QSignalSpy taken(&ColorsTaken::instance(), &ColorsTaken::taken);
    QTest::mouseClick(row.takeBack, Qt::LeftButton);
    QCOMPARE(numberOf(form.backColor().shown()), *expected);
    QCOMPARE(numberOf(form.Label7->backColor().shown()), *expected);
    QCOMPARE(form.Label14->caption(), codeOf(*expected).mid(1));
    QVERIFY(form.Label14->isVisible());
    QVERIFY(form.Image1->isHidden());
    // The text stays as it was.
    QCOMPARE(form.Label10->caption(), QStringLiteral("777777"));
    QCOMPARE(taken.count(), 1);
    QCOMPARE(taken[0][0].value<core::ColorNumber>(), *expected);
    QTRY_COMPARE(row.verdict->text(), QStringLiteral("passes"));
    // The window shows it drawn on the new background.
    QTRY_COMPARE(window->against->text(),
                 QStringLiteral("Text #777777 on the background ") + codeOf(*expected));
}

// With #808080 as the background, black text gives about 5.3:1 and white about 3.9:1, so nothing
// reaches 7:1. The row must say so in its text and in the button's accessible name, with the
// button off.
void tst_ContrastWindow::noColorReachesIt()
{
    Form1 &form = showMixer();
    // Mid grey: 7:1 is out of reach both darker and lighter.
    colors(form, QStringLiteral("#808080"), QStringLiteral("#808080"));
    ContrastWindow *window = openByKey(form);
    QVERIFY(window);
    QTRY_VERIFY(window->suggestionsCurrent());
    const ContrastWindow::LevelRow &row = window->rows[levelIndex(core::Level::AAA)];
    QCOMPARE(row.textCode->text(), QStringLiteral("no color reaches it"));
    QVERIFY(!row.takeText->isEnabled());
    QCOMPARE(accessibleName(row.takeText), QStringLiteral("No text color reaches WCAG AAA (7:1)"));
}

// Over a picture only the pixels under the title's letters count, the
// background suggestions are not offered, and each color-vision view shows
// the real picture under the title.
void tst_ContrastWindow::overAPicture()
{
    Form1 &form = showMixer();
    colors(form, QStringLiteral("#F0E0C0"));
    // The label's geometry is in logical pixels and the picture in device pixels, so the rectangle
    // is scaled: at a ratio of 1.5, a label at x = 10 starts at column 15.
    const qreal ratio = form.Image1->devicePixelRatioF();
    const QRect title(QPointF(form.Label7->pos() * ratio).toPoint(), QSizeF(form.Label7->size() * ratio).toSize());
    // The light text contrasts well with the dark band and hardly with the near-white rest. If
    // pixels outside the title counted, the worst figure would come from the rest and the checks
    // below would fail.
    const QColor band(32, 64, 128), rest(250, 250, 250);
    form.Image1->setPicture(bandPicture(form.Image1->devicePixelSize(), title, band, rest));
    form.Image1->setVisible(true);
    ContrastWindow *window = openByKey(form);
    QVERIFY(window);

    const core::ColorNumber text = core::colorNumber(0xF0, 0xE0, 0xC0);
    const core::ColorNumber under = numberOf(band);
    const double wcag = core::contrastRatio(text, under);
    QCOMPARE(window->wcagFigure->text(), QString::number(std::floor(wcag * 100) / 100, 'f', 2) + ":1");
    QCOMPARE(window->apcaFigure->text(),
             QStringLiteral("Lc ") + QString::fromStdString(core::apcaText(core::apcaContrast(text, under))));
    QCOMPARE(window->against->text(),
             QStringLiteral("Text #F0E0C0 over the picture: the worst under the title's letters"));
    QTRY_VERIFY(window->suggestionsCurrent());
    for (const ContrastWindow::LevelRow &row : window->rows) {
        QVERIFY(!row.takeBack->isEnabled());
        QCOMPARE(row.backCode->text(), QStringLiteral("over a picture: none"));
    }

    for (size_t v = 0; v < core::visions.size(); ++v) {
        const core::Vision vision = core::visions[v];
        const QImage seen = window->views[v].picture->pixmap().toImage();
        QCOMPARE(seen.size(), title.size());
        // Its corner lies on the band, away from every letter.
        QCOMPARE(numberOf(seen.pixelColor(0, 0)), core::simulateVision(vision, under));
        // Text and background are each simulated first and the ratio is taken from the results,
        // since simulation can bring two colors closer together or further apart.
        const core::ColorNumber t = core::simulateVision(vision, text);
        const core::ColorNumber b = core::simulateVision(vision, under);
        // One pixel in the exact text color is enough: smoothed letter edges mix with the band,
        // while the inside of a stroke keeps the full color.
        QVERIFY2(anyPixel(seen, seen.rect(), QColor(core::redOf(t), core::greenOf(t), core::blueOf(t))),
                 core::visionName(vision).data());
        const double r = core::contrastRatio(t, b);
        QVERIFY2(window->views[v].figures->text().contains(QString::number(std::floor(r * 100) / 100, 'f', 2) + ":1"),
                 qPrintable(window->views[v].figures->text()));
    }
}

// QTEST_MAIN creates the application object that widgets and the clipboard need.
QTEST_MAIN(tst_ContrastWindow)
#include "tst_contrastwindow.moc"
