// Picking a color off a real X server with a window manager, driven by X input
// through xdotool: a window of another process shows the test pattern, one
// color per screen pixel. Run by x11_eyedropper.sh, at a scale factor of 1 and 2.
#include "pattern.h"

#include "ui/forms.h"
#include "ui/mixer/eyedropper.h"
#include "ui/mixer/form1.h"

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QMenu>
#include <QProcess>
#include <QScreen>
#include <QSignalSpy>
#include <QTest>
#include <QWindow>

#include <cmath>

#include <X11/Xlib.h>
#include <X11/extensions/Xfixes.h>

namespace {

// The pattern window's client area: at a known place of the X server's screen,
// clear of the mixer window at either scale.
const QRect patternArea(1200, 100, 300, 200);

bool xdotool(const QStringList &args)
{
    return QProcess::execute(QStringLiteral("xdotool"), args) == 0;
}

QString xdotoolOutput(const QStringList &args)
{
    QProcess p;
    p.start(QStringLiteral("xdotool"), args);
    p.waitForFinished(10000);
    return QString::fromLatin1(p.readAllStandardOutput()).trimmed();
}

bool moveTo(QPoint native)
{
    return xdotool({QStringLiteral("mousemove"), QStringLiteral("--sync"), QString::number(native.x()),
                    QString::number(native.y())});
}

bool click(int button)
{
    return xdotool({QStringLiteral("click"), QString::number(button)});
}

bool keys(const QStringList &names)
{
    return xdotool(QStringList{QStringLiteral("key"), QStringLiteral("--delay"), QStringLiteral("30")} + names);
}

// The name of the cursor the X server shows now, wherever the pointer is.
QByteArray cursorName()
{
    static Display *display = XOpenDisplay(nullptr);
    if (!display)
        return {};
    XFixesCursorImage *image = XFixesGetCursorImage(display);
    if (!image)
        return {};
    const QByteArray name(image->name ? image->name : "");
    XFree(image);
    return name;
}

QScreen *screen()
{
    return QGuiApplication::primaryScreen();
}

// A point of Qt's coordinates in the X server's pixels, and back.
QPoint toNative(QPoint logical)
{
    const qreal r = screen()->devicePixelRatio();
    return QPoint(int(logical.x() * r), int(logical.y() * r));
}

QRect toLogical(QRect native)
{
    const qreal r = screen()->devicePixelRatio();
    return QRect(QPoint(int(native.x() / r), int(native.y() / r)), QSize(int(native.width() / r), int(native.height() / r)));
}

QString code(QRgb c)
{
    return QColor(c).name(QColor::HexRgb).toUpper();
}

QWidget *magnifier()
{
    for (QWidget *w : QApplication::topLevelWidgets()) {
        if (w->objectName() == QLatin1String("magnifier"))
            return w;
    }
    return nullptr;
}

bool magnifierShown()
{
    return magnifier() && magnifier()->isVisible();
}

Eyedropper *eyedropperOfMixer()
{
    Form1 *form = ui::Forms::loaded<Form1>();
    return form ? form->findChild<Eyedropper *>(QStringLiteral("eyedropper")) : nullptr;
}

// The magnifier's grid as it is drawn now.
eyedropper::View view()
{
    return eyedropperOfMixer()->view();
}

// The center cell of the magnifier as it paints itself.
QString magnifierCode()
{
    QWidget *m = magnifier();
    if (!m || !m->isVisible())
        return {};
    const QImage shown = m->grab().toImage();
    return code(shown.pixel(view().cellRect(0, 0).center()));
}

// What the magnifier says under its cells: the code taken and the area's size.
[[maybe_unused]] QString magnifierText()
{
    QWidget *m = magnifier();
    return m && m->isVisible() ? m->accessibleDescription() : QString();
}

QLabel *notice()
{
    for (QWidget *w : QApplication::topLevelWidgets()) {
        if (w->objectName() == QLatin1String("pasteNotice"))
            return qobject_cast<QLabel *>(w);
    }
    return nullptr;
}

struct Mix {
    int red, green, blue;
    QString web;
    bool operator==(const Mix &) const = default;
};

} // namespace

namespace QTest {
template <>
char *toString(const Mix &m)
{
    return qstrdup(qPrintable(QStringLiteral("(%1, %2, %3) #%4").arg(m.red).arg(m.green).arg(m.blue).arg(m.web)));
}
} // namespace QTest

class tst_EyedropperX11 : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();

    void pickByMouse_data();
    void pickByMouse();
    void pickByArrowKeys_data();
    void pickByArrowKeys();
    void magnifierShowsTheScreensPixels();
    void magnifierStaysOnScreen_data();
    void magnifierStaysOnScreen();
    void endingWithNothingTaken_data();
    void endingWithNothingTaken();
    void focusTakenMidPickStillTakes();
    void escapeAtOnce();
    void secondPickWhilePicking();
    void pickOverOwnWindow();
    void failedGrabLeavesNothingBehind();
    void mixerClosedWhilePicking();

private:
    QPoint patternPoint(int x, int y) const { return patternArea.topLeft() + QPoint(x, y); }
    Mix mix() const;
    void startByShortcut();
    void startByMenu();
    // A left click on the pattern window reaches it: nothing holds the pointer.
    void clickReachesPattern();
    bool patternSaid(const QString &line);

    QProcess m_pattern;
    QString m_patternOutput;
    QString m_patternWindow;
    Form1 *m_form = nullptr;
    Eyedropper *m_eyedropper = nullptr;
    Mix m_startMix;
};

Mix tst_EyedropperX11::mix() const
{
    return {m_form->farge->value(), m_form->farge1->value(), m_form->farge2->value(), m_form->Label10->caption()};
}

bool tst_EyedropperX11::patternSaid(const QString &line)
{
    m_patternOutput += QString::fromLatin1(m_pattern.readAllStandardOutput());
    return m_patternOutput.split(QLatin1Char('\n')).contains(line);
}

void tst_EyedropperX11::initTestCase()
{
    QCOMPARE(QGuiApplication::platformName(), QStringLiteral("xcb"));
    // One screen pixel per pattern pixel, whatever scale the mixer runs at.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_SCALE_FACTOR"), QStringLiteral("1"));
    m_pattern.setProcessEnvironment(env);
    m_pattern.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    m_pattern.start(QStringLiteral(TINTORAMA_PATTERN_WINDOW),
                    {QString::number(patternArea.x()), QString::number(patternArea.y()),
                     QString::number(patternArea.width()), QString::number(patternArea.height())});
    QVERIFY(m_pattern.waitForStarted());
    QTRY_VERIFY_WITH_TIMEOUT((m_patternOutput += QString::fromLatin1(m_pattern.readAllStandardOutput())).contains(u"shown"),
                             20000);
    QVERIFY2(m_patternOutput.contains(QStringLiteral("shown %1 %2").arg(patternArea.x()).arg(patternArea.y())),
             qPrintable(m_patternOutput));
    m_patternWindow = xdotoolOutput({QStringLiteral("search"), QStringLiteral("--onlyvisible"), QStringLiteral("--name"),
                                     QStringLiteral("^Pattern$")});
    QVERIFY(!m_patternWindow.isEmpty());
}

void tst_EyedropperX11::cleanupTestCase()
{
    m_pattern.kill();
    m_pattern.waitForFinished();
}

void tst_EyedropperX11::init()
{
    m_form = &ui::Forms::show<Form1>();
    QVERIFY(QTest::qWaitForWindowExposed(m_form));
    QVERIFY(xdotool({QStringLiteral("windowactivate"), QStringLiteral("--sync"), QString::number(m_form->winId())}));
    QTRY_VERIFY(m_form->isActiveWindow());
    m_eyedropper = m_form->findChild<Eyedropper *>(QStringLiteral("eyedropper"));
    QVERIFY(m_eyedropper);
    // Away from the places the cases pick, so that the magnifier must follow the pointer there.
    QVERIFY(moveTo(toNative(m_form->geometry().center())));
    m_startMix = mix();
}

void tst_EyedropperX11::cleanup()
{
    if (m_eyedropper && m_eyedropper->isPicking())
        keys({QStringLiteral("Escape")});
    QTRY_VERIFY(!m_eyedropper || !m_eyedropper->isPicking());
    ui::Forms::unloadAll();
    m_form = nullptr;
    m_eyedropper = nullptr;
}

void tst_EyedropperX11::startByShortcut()
{
    QVERIFY(keys({QStringLiteral("ctrl+shift+c")}));
    QTRY_VERIFY(magnifierShown());
}

// Right-click on the swatch, then a click on the menu's entry, both by X input.
void tst_EyedropperX11::startByMenu()
{
    QVERIFY(moveTo(toNative(m_form->bilde->mapToGlobal(m_form->bilde->rect().center()))));
    QVERIFY(click(3));
    QMenu *menu = nullptr;
    QTRY_VERIFY((menu = qobject_cast<QMenu *>(QApplication::activePopupWidget())));
    QAction *pick = nullptr;
    for (QAction *a : menu->actions()) {
        if (a->text() == QLatin1String("Pick from screen"))
            pick = a;
    }
    QVERIFY(pick);
    QTRY_VERIFY(menu->isVisible() && !menu->actionGeometry(pick).isEmpty());
    QVERIFY(moveTo(toNative(menu->mapToGlobal(menu->actionGeometry(pick).center()))));
    QVERIFY(click(1));
    QTRY_VERIFY(magnifierShown());
}

void tst_EyedropperX11::clickReachesPattern()
{
    const QPoint at = patternPoint(150, 190);
    QVERIFY(moveTo(at));
    QVERIFY(click(1));
    QTRY_VERIFY2(patternSaid(QStringLiteral("press %1 %2 1").arg(at.x()).arg(at.y())), qPrintable(m_patternOutput));
    m_patternOutput.clear();
}

void tst_EyedropperX11::pickByMouse_data()
{
    QTest::addColumn<bool>("byMenu");
    QTest::addColumn<QPoint>("pixel");
    QTest::newRow("shortcut, first column") << false << QPoint(0, 40);
    QTest::newRow("shortcut, middle") << false << QPoint(150, 100);
    QTest::newRow("shortcut, last column, last row") << false << QPoint(patternArea.width() - 1, patternArea.height() - 1);
    QTest::newRow("menu, top row") << true << QPoint(77, 0);
    QTest::newRow("menu, the next column") << true << QPoint(78, 0);
}

void tst_EyedropperX11::pickByMouse()
{
    QFETCH(bool, byMenu);
    QFETCH(QPoint, pixel);
    QSignalSpy picked(m_eyedropper, &Eyedropper::picked);
    if (byMenu)
        startByMenu();
    else
        startByShortcut();
    const QRgb expected = patternColor(pixel.x(), pixel.y());
    QVERIFY(moveTo(patternPoint(pixel.x(), pixel.y())));
    QTRY_COMPARE(magnifierCode(), code(expected));
    // Over the other program's window too.
    QCOMPARE(cursorName(), QByteArray("cross"));
    QVERIFY(click(1));
    QTRY_COMPARE(mix(), (Mix{qRed(expected), qGreen(expected), qBlue(expected), code(expected).mid(1)}));
    QCOMPARE(picked.count(), 1);
    QTRY_VERIFY(!magnifierShown());
    QVERIFY(!m_eyedropper->isPicking());
    QTRY_VERIFY(cursorName() != "cross");
    clickReachesPattern();
}

void tst_EyedropperX11::pickByArrowKeys_data()
{
    QTest::addColumn<QPoint>("from");
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<QPoint>("to");
    QTest::newRow("right") << QPoint(20, 20) << QStringList{QStringLiteral("Right")} << QPoint(21, 20);
    QTest::newRow("left twice, down") << QPoint(20, 20)
                                      << QStringList{QStringLiteral("Left"), QStringLiteral("Left"),
                                                     QStringLiteral("Down")}
                                      << QPoint(18, 21);
    QTest::newRow("up") << QPoint(20, 20) << QStringList{QStringLiteral("Up")} << QPoint(20, 19);
    QTest::newRow("shift: ten at a time") << QPoint(20, 20) << QStringList{QStringLiteral("shift+Right")}
                                          << QPoint(30, 20);
    // Stepping off the screen's edge stays on its last pixel.
    QTest::newRow("screen's edge") << QPoint(-1, -1) << QStringList{QStringLiteral("Right"), QStringLiteral("Down")}
                                   << QPoint(-1, -1);
}

void tst_EyedropperX11::pickByArrowKeys()
{
    QFETCH(QPoint, from);
    QFETCH(QStringList, steps);
    QFETCH(QPoint, to);
    if (from.x() < 0)
        m_form->farge->setValue(5); // so that taking black changes the mix
    startByShortcut();
    if (from.x() < 0) {
        // The screen's bottom right pixel: the root window there, black.
        const QPoint corner = toNative(screen()->geometry().bottomRight() + QPoint(1, 1)) - QPoint(1, 1);
        QVERIFY(moveTo(corner));
        QTRY_COMPARE(magnifierCode(), QStringLiteral("#000000"));
        QVERIFY(keys(steps));
        QVERIFY(keys({QStringLiteral("Return")}));
        QTRY_VERIFY(!m_eyedropper->isPicking());
        QCOMPARE(xdotoolOutput({QStringLiteral("getmouselocation"), QStringLiteral("--shell")}).section('\n', 0, 1),
                 QStringLiteral("X=%1\nY=%2").arg(corner.x()).arg(corner.y()));
        QCOMPARE(mix(), (Mix{0, 0, 0, QStringLiteral("000000")}));
        return;
    }
    QVERIFY(moveTo(patternPoint(from.x(), from.y())));
    QTRY_COMPARE(magnifierCode(), code(patternColor(from.x(), from.y())));
    QVERIFY(keys(steps));
    const QRgb expected = patternColor(to.x(), to.y());
    QTRY_COMPARE(magnifierCode(), code(expected));
    QVERIFY(keys({QStringLiteral("Return")}));
    QTRY_COMPARE(mix(), (Mix{qRed(expected), qGreen(expected), qBlue(expected), code(expected).mid(1)}));
    QTRY_VERIFY(!magnifierShown());
    clickReachesPattern();
}

// Every cell of the magnifier, as it is on the screen, against the pattern
// pixel it stands for and the screen's own pixel there.
void tst_EyedropperX11::magnifierShowsTheScreensPixels()
{
    startByShortcut();
    const QPoint hot(100, 60);
    QVERIFY(moveTo(patternPoint(hot.x(), hot.y())));
    QTRY_COMPARE(magnifierCode(), code(patternColor(hot.x(), hot.y())));
    QWidget *m = magnifier();
    const QImage painted = m->grab().toImage();
    const qreal r = painted.devicePixelRatio();
    QCOMPARE(r, screen()->devicePixelRatio());
    // What the X server shows, at its own pixels, once the magnifier's frame
    // has reached it; where the magnifier stands, as the server has it.
    QImage onScreen;
    QPoint corner;
    const QString center = code(patternColor(hot.x(), hot.y()));
    auto shown = [&] {
        const QString geometry = xdotoolOutput(
            {QStringLiteral("getwindowgeometry"), QStringLiteral("--shell"), QString::number(m->winId())});
        corner = QPoint(geometry.section(QStringLiteral("X="), 1).section(u'\n', 0, 0).toInt(),
                        geometry.section(QStringLiteral("Y="), 1).section(u'\n', 0, 0).toInt());
        onScreen = screen()->grabWindow(0).toImage();
        return code(onScreen.pixel(corner + view().cellRect(0, 0).center())) == center;
    };
    QTRY_VERIFY(shown());
    // Under a fractional scale the logical size, rounded, may stand for a pixel more.
    const QSize native = screen()->geometry().size() * r;
    QVERIFY(qAbs(onScreen.width() - native.width()) <= 1 && qAbs(onScreen.height() - native.height()) <= 1);
    int cells = 0;
    const eyedropper::View v = view();
    QCOMPARE(v.cells, 11);
    for (int dy = -v.reach(); dy <= v.reach(); ++dy) {
        for (int dx = -v.reach(); dx <= v.reach(); ++dx) {
            const QRect cell = v.cellRect(dx, dy);
            const QString expected = code(patternColor(hot.x() + dx, hot.y() + dy));
            const QString where = QStringLiteral("cell (%1, %2)").arg(dx).arg(dy);
            QCOMPARE(code(onScreen.pixel(patternPoint(hot.x() + dx, hot.y() + dy))), expected);
            // The cell's corners and middle, inside the center's frame, which
            // also lies on the edge of the cells around the center.
            const int frame = int(std::ceil(r)) * (dx == 0 && dy == 0 ? 2 : 1);
            const QRect inside = cell.adjusted(frame, frame, -frame, -frame);
            for (const QPoint p : {inside.topLeft(), inside.bottomRight(), inside.center()}) {
                QVERIFY2(code(painted.pixel(p)) == expected, qPrintable(where + " painted " + code(painted.pixel(p))));
                QVERIFY2(code(onScreen.pixel(corner + p)) == expected,
                         qPrintable(where + " on screen " + code(onScreen.pixel(corner + p))));
            }
            ++cells;
        }
    }
    QCOMPARE(cells, 121);
    // The code under the cells names the center pixel.
    QVERIFY(m->geometry().height() > v.cellRect(v.reach(), v.reach()).bottom() / r);
    QVERIFY(keys({QStringLiteral("Escape")}));
    QTRY_VERIFY(!magnifierShown());
}

void tst_EyedropperX11::magnifierStaysOnScreen_data()
{
    QTest::addColumn<QPoint>("corner"); // -1: that edge of the screen
    QTest::newRow("top left") << QPoint(0, 0);
    QTest::newRow("top right") << QPoint(-1, 0);
    QTest::newRow("bottom left") << QPoint(0, -1);
    QTest::newRow("bottom right") << QPoint(-1, -1);
}

void tst_EyedropperX11::magnifierStaysOnScreen()
{
    QFETCH(QPoint, corner);
    startByShortcut();
    const QSize native = screen()->geometry().size() * screen()->devicePixelRatio();
    const QPoint at(corner.x() < 0 ? native.width() - 2 : 1, corner.y() < 0 ? native.height() - 2 : 1);
    QVERIFY(moveTo(at));
    const eyedropper::View v = view();
    const QRect around(at - QPoint(v.reach(), v.reach()), QSize(v.cells, v.cells));
    // Followed the pointer there: beside it, wholly on the screen.
    QTRY_VERIFY(magnifier()->geometry().intersects(toLogical(around).adjusted(-40, -40, 40, 40)));
    QVERIFY(screen()->geometry().contains(magnifier()->geometry()));
    QVERIFY(!magnifier()->geometry().intersects(toLogical(around)));
    // The cells beyond the screen's edge show that there is no pixel there,
    // not a color one could take for the screen's.
    const QImage painted = magnifier()->grab().toImage();
    const QPoint outside(corner.x() < 0 ? v.reach() : -v.reach(), corner.y() < 0 ? v.reach() : -v.reach());
    const QRect cell = v.cellRect(outside.x(), outside.y());
    QCOMPARE(painted.pixel(cell.bottomRight()), qRgb(0x60, 0x60, 0x60));
    QCOMPARE(painted.pixel(cell.topLeft()), qRgb(0x90, 0x90, 0x90));
    QVERIFY(keys({QStringLiteral("Escape")}));
    QTRY_VERIFY(!magnifierShown());
    QCOMPARE(mix(), m_startMix);
}

void tst_EyedropperX11::endingWithNothingTaken_data()
{
    QTest::addColumn<QString>("ending");
    QTest::addColumn<bool>("focusTaken"); // the window manager activates the pattern window mid-pick
    QTest::newRow("Escape") << QStringLiteral("Escape") << false;
    QTest::newRow("right click") << QStringLiteral("click 3") << false;
    QTest::newRow("focus taken, then Escape") << QStringLiteral("Escape") << true;
    QTest::newRow("focus taken, then right click") << QStringLiteral("click 3") << true;
}

void tst_EyedropperX11::endingWithNothingTaken()
{
    QFETCH(QString, ending);
    QFETCH(bool, focusTaken);
    QSignalSpy picked(m_eyedropper, &Eyedropper::picked);
    QSignalSpy ended(m_eyedropper, &Eyedropper::ended);
    startByShortcut();
    QVERIFY(moveTo(patternPoint(60, 60)));
    QTRY_COMPARE(magnifierCode(), code(patternColor(60, 60)));
    if (focusTaken) {
        QVERIFY(xdotool({QStringLiteral("windowactivate"), m_patternWindow}));
        QTRY_COMPARE(xdotoolOutput({QStringLiteral("getactivewindow")}), m_patternWindow);
        QVERIFY(m_eyedropper->isPicking());
    }
    if (ending == QLatin1String("Escape"))
        QVERIFY(keys({ending}));
    else
        QVERIFY(click(3));
    QTRY_COMPARE(ended.count(), 1);
    QVERIFY(!magnifierShown());
    QTRY_VERIFY(cursorName() != "cross");
    QCOMPARE(picked.count(), 0);
    QCOMPARE(mix(), m_startMix);
    // The keys of the picking went nowhere else.
    QVERIFY(!patternSaid(QStringLiteral("key %1").arg(int(Qt::Key_Escape))));
    clickReachesPattern();
}

// Escape right after the shortcut, while the grab may still be on its way.
void tst_EyedropperX11::escapeAtOnce()
{
    QSignalSpy ended(m_eyedropper, &Eyedropper::ended);
    QVERIFY(keys({QStringLiteral("ctrl+shift+c"), QStringLiteral("Escape")}));
    QTRY_COMPARE(ended.count(), 1);
    QVERIFY(!m_eyedropper->isPicking());
    QTRY_VERIFY(!magnifierShown());
    QCOMPARE(mix(), m_startMix);
    clickReachesPattern();
    QCOMPARE(ended.count(), 1);
}

void tst_EyedropperX11::focusTakenMidPickStillTakes()
{
    startByShortcut();
    QVERIFY(xdotool({QStringLiteral("windowactivate"), m_patternWindow}));
    QTRY_COMPARE(xdotoolOutput({QStringLiteral("getactivewindow")}), m_patternWindow);
    QVERIFY(moveTo(patternPoint(5, 7)));
    QTRY_COMPARE(magnifierCode(), code(patternColor(5, 7)));
    QVERIFY(keys({QStringLiteral("Right")}));
    QTRY_COMPARE(magnifierCode(), code(patternColor(6, 7)));
    QVERIFY(click(1));
    const QRgb expected = patternColor(6, 7);
    QTRY_COMPARE(mix(), (Mix{qRed(expected), qGreen(expected), qBlue(expected), code(expected).mid(1)}));
    QVERIFY(!patternSaid(QStringLiteral("key %1").arg(int(Qt::Key_Right))));
    clickReachesPattern();
}

// The shortcut again, or the menu's command, while picking: the pick under way
// goes on, and one click ends it.
void tst_EyedropperX11::secondPickWhilePicking()
{
    QSignalSpy picked(m_eyedropper, &Eyedropper::picked);
    QSignalSpy ended(m_eyedropper, &Eyedropper::ended);
    startByShortcut();
    QVERIFY(moveTo(patternPoint(40, 40)));
    QTRY_COMPARE(magnifierCode(), code(patternColor(40, 40)));
    QVERIFY(keys({QStringLiteral("ctrl+shift+c")}));
    m_form->findChild<QAction *>(QStringLiteral("pickFromScreen"))->trigger();
    QVERIFY(moveTo(patternPoint(41, 45)));
    QTRY_COMPARE(magnifierCode(), code(patternColor(41, 45)));
    QVERIFY(click(1));
    const QRgb expected = patternColor(41, 45);
    QTRY_COMPARE(mix(), (Mix{qRed(expected), qGreen(expected), qBlue(expected), code(expected).mid(1)}));
    QTRY_COMPARE(ended.count(), 1);
    QCOMPARE(picked.count(), 1);
    QVERIFY(!magnifierShown());
    clickReachesPattern();
    QCOMPARE(ended.count(), 1);
}

// The green readout shows the pure green of the mix: picked beside its digits,
// it makes the mix that green.
void tst_EyedropperX11::pickOverOwnWindow()
{
    m_form->farge->setValue(10);
    m_form->farge1->setValue(200);
    m_form->farge2->setValue(30);
    QTRY_COMPARE(m_form->Label2->grab().toImage().pixel(m_form->Label2->width() - 4, m_form->Label2->height() / 2),
                 qRgb(0, 200, 0));
    const QPoint spot = m_form->Label2->mapToGlobal(QPoint(m_form->Label2->width() - 4, m_form->Label2->height() / 2));
    // On the screen, not only in the window's own picture.
    QTRY_COMPARE(code(screen()->grabWindow(0).toImage().pixel(toNative(spot))), QStringLiteral("#00C800"));
    startByShortcut();
    QVERIFY(moveTo(toNative(spot)));
    QTRY_COMPARE(magnifierCode(), QStringLiteral("#00C800"));
    QVERIFY(click(1));
    QTRY_COMPARE(mix(), (Mix{0, 200, 0, QStringLiteral("00C800")}));
}

// Another program holds the pointer and keyboard: picking gives up, says so
// under the swatch, and changes nothing.
void tst_EyedropperX11::failedGrabLeavesNothingBehind()
{
    QSignalSpy failed(m_eyedropper, &Eyedropper::failed);
    m_pattern.write("grab\n");
    QTRY_VERIFY(patternSaid(QStringLiteral("grabbed 1")));
    m_form->findChild<QAction *>(QStringLiteral("pickFromScreen"))->trigger();
    QTRY_COMPARE(failed.count(), 1);
    QCOMPARE(failed.first().first().toString(), Eyedropper::cannotGrab);
    QVERIFY(!m_eyedropper->isPicking());
    QVERIFY(!magnifierShown());
    QVERIFY(notice() && notice()->isVisible());
    QCOMPARE(notice()->text(), Eyedropper::cannotGrab);
    QCOMPARE(mix(), m_startMix);
    m_pattern.write("ungrab\n");
    QTRY_VERIFY(patternSaid(QStringLiteral("ungrabbed")));
    m_patternOutput.clear();
    clickReachesPattern();
    // Once the pointer is free, picking works again.
    QVERIFY(xdotool({QStringLiteral("windowactivate"), QStringLiteral("--sync"), QString::number(m_form->winId())}));
    startByShortcut();
    QVERIFY(moveTo(patternPoint(3, 3)));
    QTRY_COMPARE(magnifierCode(), code(patternColor(3, 3)));
    QVERIFY(click(1));
    QTRY_COMPARE(mix().web, code(patternColor(3, 3)).mid(1));
}

// The mixer window taken down mid-pick lets go of the pointer and keyboard.
void tst_EyedropperX11::mixerClosedWhilePicking()
{
    startByShortcut();
    QVERIFY(moveTo(patternPoint(30, 30)));
    QTRY_COMPARE(magnifierCode(), code(patternColor(30, 30)));
    ui::Forms::unloadAll();
    m_eyedropper = nullptr;
    QVERIFY(!magnifier());
    clickReachesPattern();
    QVERIFY(keys({QStringLiteral("Escape")}));
    QTRY_VERIFY(patternSaid(QStringLiteral("key %1").arg(int(Qt::Key_Escape))));
}

QTEST_MAIN(tst_EyedropperX11)
#include "tst_eyedropper_x11.moc"
