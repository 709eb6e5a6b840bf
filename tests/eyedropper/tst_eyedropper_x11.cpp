// Picking a color off a real X server with a window manager, driven by X input
// through xdotool: a window of another process shows the test pattern, one
// color per screen pixel. Run by x11_eyedropper.sh, at a scale factor of 1,
// 1.5 and 2. The same window holds the areas the averaging tests take the
// mean of: the test works each mean out itself, from the pattern.
#include "pattern.h"

#include "ui/eyedropper/eyedropper.h"
#include "ui/forms.h"
#include "ui/mixer/form1.h"

#include <QAction>
#include <QApplication>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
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
QString magnifierText()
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

Mix mixOf(QRgb c)
{
    return {qRed(c), qGreen(c), qBlue(c), code(c).mid(1)};
}

// The mean of the pattern's pixels in r (pattern pixels), in linear light,
// worked out here from the sRGB formulas, apart from the program's table.
QRgb patternMean(const QRect &r)
{
    auto toLinear = [](int v) {
        const double c = v / 255.0;
        return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
    };
    auto toCode = [](double l) {
        const double c = l <= 0.0031308 ? 12.92 * l : 1.055 * std::pow(l, 1 / 2.4) - 0.055;
        return int(std::lround(std::clamp(c, 0.0, 1.0) * 255));
    };
    double red = 0, green = 0, blue = 0;
    for (int y = r.top(); y <= r.bottom(); ++y) {
        for (int x = r.left(); x <= r.right(); ++x) {
            const QRgb c = patternColor(x, y);
            red += toLinear(qRed(c));
            green += toLinear(qGreen(c));
            blue += toLinear(qBlue(c));
        }
    }
    const double n = double(r.width()) * r.height();
    return qRgb(toCode(red / n), toCode(green / n), toCode(blue / n));
}

QRect square(QPoint center, int side)
{
    return QRect(center - QPoint(side / 2, side / 2), QSize(side, side));
}

QWidget *typedLine()
{
    for (QWidget *w : QApplication::topLevelWidgets()) {
        if (w->objectName() == QLatin1String("typedLine"))
            return w;
    }
    return nullptr;
}

// The program run as a command, and what it said.
struct Run {
    int status = -1;
    QString out, err;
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
    void averageOfArea_data();
    void averageOfArea();
    void meanOfDraggedRectangle_data();
    void meanOfDraggedRectangle();
    void zoom_data();
    void zoom();
    void frozenPickTakesVanishedTooltip();
    void typedColor_data();
    void typedColor();
    void pickCommand_data();
    void pickCommand();
    void pickCommandWithoutDisplayOrPortal_data();
    void pickCommandWithoutDisplayOrPortal();

private:
    QPoint patternPoint(int x, int y) const { return patternArea.topLeft() + QPoint(x, y); }
    Mix mix() const;
    void startByShortcut();
    void startByMenu();
    // A left click on the pattern window reaches it: nothing holds the pointer.
    void clickReachesPattern();
    bool patternSaid(const QString &line);
    // Paints the magnifier and checks that each cell of the grid shows the
    // pattern pixel it stands for, in whole device pixels.
    void checkCells(QPoint hot);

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
    // Away from the places the cases pick, so that the magnifier must follow
    // the pointer there. (xdotool's --sync waits for a move, which there is
    // not when the pointer is there already.)
    const QPoint away = toNative(m_form->geometry().center());
    if (toNative(QCursor::pos()) != away)
        QVERIFY(moveTo(away));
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

void tst_EyedropperX11::checkCells(QPoint hot)
{
    const QImage painted = magnifier()->grab().toImage();
    const eyedropper::View v = view();
    QVERIFY(painted.width() >= v.side() && painted.height() > v.side());
    for (int dy = -v.reach(); dy <= v.reach(); ++dy) {
        for (int dx = -v.reach(); dx <= v.reach(); ++dx) {
            if (std::max(std::abs(dx), std::abs(dy)) <= 1)
                continue; // the center's frame lies over these
            const QRect cell = v.cellRect(dx, dy);
            const QString expected = code(patternColor(hot.x() + dx, hot.y() + dy));
            for (const QPoint p : {cell.topLeft(), cell.bottomRight(), cell.topRight(), cell.bottomLeft()})
                QVERIFY2(code(painted.pixel(p)) == expected,
                         qPrintable(QStringLiteral("cell (%1, %2) at %3 px: %4, not %5")
                                        .arg(dx).arg(dy).arg(v.cell).arg(code(painted.pixel(p)), expected)));
        }
    }
}

void tst_EyedropperX11::averageOfArea_data()
{
    QTest::addColumn<QString>("way"); // "+": the plus key, "wheel", "-": up to 31 first, then down by minus
    QTest::addColumn<int>("steps");
    QTest::addColumn<int>("side");
    QTest::newRow("one pixel") << "+" << 0 << 1;
    QTest::newRow("3 x 3, plus") << "+" << 1 << 3;
    QTest::newRow("5 x 5, wheel") << "wheel" << 2 << 5;
    QTest::newRow("9 x 9, plus") << "+" << 3 << 9;
    QTest::newRow("15 x 15, wheel") << "wheel" << 4 << 15;
    QTest::newRow("21 x 21, plus") << "+" << 5 << 21;
    QTest::newRow("31 x 31, wheel") << "wheel" << 6 << 31;
    QTest::newRow("no larger than 31") << "wheel" << 9 << 31;
    QTest::newRow("back down to 15 by minus") << "-" << 2 << 15;
    QTest::newRow("back down to 1, no smaller") << "-" << 9 << 1;
}

void tst_EyedropperX11::averageOfArea()
{
    QFETCH(QString, way);
    QFETCH(int, steps);
    QFETCH(int, side);
    startByShortcut();
    const QPoint hot(120, 90);
    QVERIFY(moveTo(patternPoint(hot.x(), hot.y())));
    QTRY_COMPARE(magnifierCode(), code(patternColor(hot.x(), hot.y())));
    if (way == QLatin1String("-")) {
        QVERIFY(xdotool({QStringLiteral("click"), QStringLiteral("--repeat"), QStringLiteral("6"), QStringLiteral("4")}));
        QTRY_COMPARE(m_eyedropper->areaSide(), 31);
    }
    for (int i = 0; i < steps; ++i) {
        if (way == QLatin1String("wheel"))
            QVERIFY(click(4));
        else
            QVERIFY(keys({way == QLatin1String("+") ? QStringLiteral("plus") : QStringLiteral("minus")}));
    }
    QTRY_COMPARE(m_eyedropper->areaSide(), side);
    const QRgb expected = patternMean(square(hot, side));
    if (side > 1)
        QVERIFY(expected != patternColor(hot.x(), hot.y())); // else the case would show nothing
    QTRY_COMPARE(magnifierText(), side == 1 ? code(expected) : code(expected) + QStringLiteral("  %1 × %1").arg(side));
    // The cells still show single pixels; the frame marks the area, where the grid reaches it.
    QCOMPARE(magnifierCode(), code(patternColor(hot.x(), hot.y())));
    // (One larger than the grid along the grid's edge.)
    const eyedropper::View v = view();
    const int half = std::min(side / 2, v.reach());
    const QImage painted = magnifier()->grab().toImage();
    const QPoint corner = v.cellRect(-half, -half).topLeft();
    QCOMPARE(painted.pixel(corner), qRgb(255, 255, 255));
    QCOMPARE(painted.pixel(corner - QPoint(v.line, v.line)), qRgb(0, 0, 0));
    const QPoint beyond = v.cellRect(half, half).bottomRight();
    QCOMPARE(painted.pixel(beyond), qRgb(255, 255, 255));
    QCOMPARE(painted.pixel(beyond + QPoint(v.line, v.line)), qRgb(0, 0, 0));
    QVERIFY(click(1));
    QTRY_COMPARE(mix(), mixOf(expected));
    QCOMPARE(m_eyedropper->lastPick().side, side);
    QCOMPARE(m_eyedropper->lastPick().at, std::optional<QPoint>(patternPoint(hot.x(), hot.y())));
    QTRY_VERIFY(!magnifierShown());
    // The area is kept for the next pick.
    QCOMPARE(m_eyedropper->areaSide(), side);
}

void tst_EyedropperX11::meanOfDraggedRectangle_data()
{
    QTest::addColumn<QPoint>("from");
    QTest::addColumn<QPoint>("to");
    QTest::newRow("down and right") << QPoint(20, 30) << QPoint(85, 70);
    QTest::newRow("up and left") << QPoint(230, 160) << QPoint(150, 121);
    QTest::newRow("one row") << QPoint(10, 5) << QPoint(60, 5);
    QTest::newRow("the whole window") << QPoint(0, 0) << QPoint(patternArea.width() - 1, patternArea.height() - 1);
}

void tst_EyedropperX11::meanOfDraggedRectangle()
{
    QFETCH(QPoint, from);
    QFETCH(QPoint, to);
    startByShortcut();
    // A drag takes the rectangle, whatever area a click would take.
    QVERIFY(keys({QStringLiteral("plus")}));
    QTRY_COMPARE(m_eyedropper->areaSide(), 3);
    QVERIFY(moveTo(patternPoint(from.x(), from.y())));
    QTRY_COMPARE(magnifierCode(), code(patternColor(from.x(), from.y())));
    QVERIFY(xdotool({QStringLiteral("mousedown"), QStringLiteral("1")}));
    QTRY_COMPARE(m_eyedropper->pressedAt(), std::optional<QPoint>(patternPoint(from.x(), from.y())));
    QVERIFY(moveTo(patternPoint((from.x() + to.x()) / 2, (from.y() + to.y()) / 2)));
    QVERIFY(moveTo(patternPoint(to.x(), to.y())));
    const QRect dragged = QRect(from, to).normalized();
    const QRgb expected = patternMean(dragged);
    QTRY_COMPARE(magnifierText(),
                 code(expected) + QStringLiteral("  %1 × %2").arg(dragged.width()).arg(dragged.height()));
    QVERIFY(xdotool({QStringLiteral("mouseup"), QStringLiteral("1")}));
    QTRY_COMPARE(mix(), mixOf(expected));
    QCOMPARE(m_eyedropper->lastPick().dragged, dragged.translated(patternArea.topLeft()));
    QTRY_VERIFY(!magnifierShown());
    clickReachesPattern();
}

void tst_EyedropperX11::zoom_data()
{
    QTest::addColumn<QStringList>("input"); // xdotool commands, one after another
    QTest::addColumn<int>("by");            // cells' change in device pixels; 99: to the largest, -99: the smallest
    const QStringList shiftWheelUp{"keydown shift", "click 4", "keyup shift"};
    QTest::newRow("Shift+wheel up") << shiftWheelUp << 1;
    QTest::newRow("Shift+wheel down") << QStringList{"keydown shift", "click 5", "keyup shift"} << -1;
    QTest::newRow("Ctrl+plus") << QStringList{"key ctrl+plus"} << 1;
    QTest::newRow("Ctrl+minus twice") << QStringList{"key ctrl+minus", "key ctrl+minus"} << -2;
    QTest::newRow("as small as it goes") << QStringList{"keydown ctrl", "click --repeat 25 5", "keyup ctrl"} << -99;
    QTest::newRow("as large as it goes") << QStringList{"keydown shift", "click --repeat 25 4", "keyup shift"} << 99;
}

void tst_EyedropperX11::zoom()
{
    QFETCH(QStringList, input);
    QFETCH(int, by);
    startByShortcut();
    const QPoint hot(150, 100);
    QVERIFY(moveTo(patternPoint(hot.x(), hot.y())));
    QTRY_COMPARE(magnifierCode(), code(patternColor(hot.x(), hot.y())));
    const int before = view().cell;
    QCOMPARE(before, eyedropper::defaultCell(screen()->devicePixelRatio()));
    for (const QString &command : input)
        QVERIFY(xdotool(command.split(u' ')));
    const int expected = by == 99 ? eyedropper::largestCell : by == -99 ? eyedropper::smallestCell : before + by;
    QTRY_COMPARE(view().cell, expected);
    // Zooming leaves the area as it was.
    QCOMPARE(m_eyedropper->areaSide(), 1);
    // The grid keeps about its size: fewer, larger cells, or more, smaller ones.
    const eyedropper::View v = view();
    QVERIFY2(qAbs(v.side() - 11 * before) <= v.cell * 2 + 2, qPrintable(QString::number(v.side())));
    QTRY_COMPARE(magnifierCode(), code(patternColor(hot.x(), hot.y())));
    checkCells(hot);
    // The zoom stays where it is while the pointer moves.
    QVERIFY(keys({QStringLiteral("Right")}));
    QTRY_COMPARE(magnifierCode(), code(patternColor(hot.x() + 1, hot.y())));
    checkCells(hot + QPoint(1, 0));
    QVERIFY(click(1));
    QTRY_COMPARE(mix(), mixOf(patternColor(hot.x() + 1, hot.y())));
}

// A tooltip of another program, which goes away when the pointer moves: the
// picking reads the screen as it was when it started, so the tooltip's color
// is still there to take.
void tst_EyedropperX11::frozenPickTakesVanishedTooltip()
{
    const QRect tip(patternArea.topLeft() + QPoint(200, 100), QSize(60, 20));
    const QRgb tipColor = qRgb(0x12, 0xAB, 0x34);
    QVERIFY(moveTo(tip.topLeft() - QPoint(10, 10)));
    m_pattern.write(QStringLiteral("tooltip %1 %2 %3 %4 %5\n")
                        .arg(tip.x()).arg(tip.y()).arg(tip.width()).arg(tip.height())
                        .arg(tipColor & 0xFFFFFF, 6, 16, QLatin1Char('0'))
                        .toLatin1());
    QTRY_VERIFY(patternSaid(QStringLiteral("tooltip shown")));
    QTRY_COMPARE(code(screen()->grabWindow(0).toImage().pixel(tip.center())),
                 code(tipColor));
    startByShortcut();
    const QPoint inside = tip.center();
    QVERIFY(moveTo(inside));
    QTRY_VERIFY(patternSaid(QStringLiteral("tooltip hidden")));
    // Gone from the screen (read at the server's pixels), still in the picture the magnifier reads.
    const QPoint under = inside - patternArea.topLeft();
    QTRY_COMPARE(code(screen()->grabWindow(0).toImage().pixel(inside)),
                 code(patternColor(under.x(), under.y())));
    QTRY_COMPARE(magnifierCode(), code(tipColor));
    QVERIFY(click(1));
    QTRY_COMPARE(mix(), mixOf(tipColor));
    // The next pick reads the screen anew: the pattern is there now.
    startByShortcut();
    QVERIFY(moveTo(inside + QPoint(1, 0)));
    QTRY_COMPARE(magnifierCode(), code(patternColor(under.x() + 1, under.y())));
    QVERIFY(click(1));
    QTRY_COMPARE(mix(), mixOf(patternColor(under.x() + 1, under.y())));
}

void tst_EyedropperX11::typedColor_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("ending"); // the key that ends the typing
    QTest::addColumn<bool>("taken");
    QTest::addColumn<QString>("notice"); // the start of the notice, if any
    QTest::addColumn<uint>("color");
    QTest::newRow("hex, taken") << "#1e90ff" << "Return" << true << QString() << 0x1E90FFu;
    QTest::newRow("named, taken") << "rebeccapurple" << "Return" << true << QString() << 0x663399u;
    QTest::newRow("alpha left aside") << "rgb(0 128 0 / 25%)" << "Return" << true << "alpha 25 % left aside"
                                      << 0x008000u;
    QTest::newRow("refused") << "currentcolor" << "Return" << false << "Not taken: currentcolor" << 0u;
    QTest::newRow("no color") << "blu" << "Return" << false << "Not a color: blu" << 0u;
    QTest::newRow("Escape") << "#123456" << "Escape" << false << QString() << 0u;
}

// Typed by X input into the line, Ctrl+L on the mixer window.
void tst_EyedropperX11::typedColor()
{
    QFETCH(QString, typed);
    QFETCH(QString, ending);
    QFETCH(bool, taken);
    QFETCH(QString, notice);
    QFETCH(uint, color);
    QVERIFY(keys({QStringLiteral("ctrl+l")}));
    QTRY_VERIFY(typedLine() && typedLine()->isVisible());
    auto *line = typedLine()->findChild<QLineEdit *>(QStringLiteral("typedColor"));
    QTRY_COMPARE(QApplication::focusWidget(), line);
    QCOMPARE(line->accessibleName(), QStringLiteral("Type a color"));
    QVERIFY(xdotool({QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("20"), typed}));
    QTRY_COMPARE(line->text(), typed);
    QVERIFY(keys({ending}));
    if (taken) {
        QTRY_COMPARE(mix(), mixOf(QRgb(color)));
        QTRY_VERIFY(!typedLine()->isVisible());
    } else if (ending == QLatin1String("Return")) {
        QTRY_VERIFY(::notice() && ::notice()->isVisible());
        // The text stays, selected, to be put right.
        QVERIFY(typedLine()->isVisible());
        QCOMPARE(line->selectedText(), typed);
        QVERIFY(keys({QStringLiteral("Escape")}));
        QTRY_VERIFY(!typedLine()->isVisible());
        QCOMPARE(mix(), m_startMix);
    } else {
        QTRY_VERIFY(!typedLine()->isVisible());
        QCOMPARE(mix(), m_startMix);
        QVERIFY(!::notice() || !::notice()->isVisible());
    }
    if (!notice.isEmpty()) {
        QTRY_VERIFY(::notice() && ::notice()->isVisible());
        QVERIFY2(::notice()->text().startsWith(notice), qPrintable(::notice()->text()));
    }
    // The keys reach the mixer window again.
    QTRY_VERIFY(m_form->isActiveWindow());
}

namespace {

Run runPick(const QStringList &args, const QProcessEnvironment &env, const std::function<void()> &meanwhile)
{
    QProcess p;
    p.setProcessEnvironment(env);
    p.start(QStringLiteral(TINTORAMA_PROGRAM), QStringList{QStringLiteral("pick")} + args);
    Run run;
    if (!p.waitForStarted())
        return run;
    if (meanwhile)
        meanwhile();
    if (!p.waitForFinished(20000))
        p.kill();
    p.waitForFinished();
    run.status = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    run.out = QString::fromUtf8(p.readAllStandardOutput());
    run.err = QString::fromUtf8(p.readAllStandardError());
    return run;
}

} // namespace

void tst_EyedropperX11::pickCommand_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QStringList>("input"); // xdotool commands once the magnifier holds the pointer; "at X Y" moves
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("out"); // "hex X Y [side]": the pattern's color (or mean) there; "json …": as JSON
    QTest::newRow("mouse") << QStringList() << QStringList{"at 10 12", "click 1"} << 0 << "hex 10 12";
    QTest::newRow("keys") << QStringList() << QStringList{"at 40 50", "key Right", "key Down", "key Return"} << 0
                          << "hex 41 51";
    QTest::newRow("average, wheel") << QStringList{"--average", "3"} << QStringList{"at 90 60", "click 4", "click 1"}
                                    << 0 << "hex 90 60 5";
    QTest::newRow("rgb") << QStringList{"--format", "rgb"} << QStringList{"at 7 8", "click 1"} << 0 << "rgb 7 8";
    QTest::newRow("json, average") << QStringList{"--average", "9", "--json"} << QStringList{"at 150 100", "click 1"}
                                   << 0 << "json 150 100 9";
    QTest::newRow("json, drag") << QStringList{"--json"}
                                << QStringList{"at 30 40", "mousedown 1", "at 70 90", "mouseup 1"} << 0
                                << "drag 30 40 70 90";
    QTest::newRow("Escape") << QStringList() << QStringList{"at 10 10", "key Escape"} << 1 << QString();
    QTest::newRow("right click") << QStringList() << QStringList{"at 10 10", "click 3"} << 1 << QString();
}

// The command picks from the screen with the mixer window's eyedropper, in a
// process of its own, and shows no window but the magnifier.
void tst_EyedropperX11::pickCommand()
{
    QFETCH(QStringList, args);
    QFETCH(QStringList, input);
    QFETCH(int, status);
    QFETCH(QString, out);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_SCALE_FACTOR"), QStringLiteral("1"));
    const Run run = runPick(args, env, [&] {
        QTRY_VERIFY_WITH_TIMEOUT(cursorName() == "cross", 20000);
        // Only this process's mixer window is there.
        QCOMPARE(xdotoolOutput({QStringLiteral("search"), QStringLiteral("--onlyvisible"), QStringLiteral("--name"),
                                QStringLiteral("^Tintorama$")}),
                 QString::number(m_form->winId()));
        for (const QString &command : input) {
            const QStringList words = command.split(u' ');
            if (words.first() == QLatin1String("at"))
                QVERIFY(moveTo(patternPoint(words[1].toInt(), words[2].toInt())));
            else
                QVERIFY(xdotool(words));
        }
    });
    QVERIFY(!QTest::currentTestFailed());
    QCOMPARE(run.status, status);
    QCOMPARE(run.err, QString());
    if (out.isEmpty()) {
        QCOMPARE(run.out, QString());
        return;
    }
    const QStringList w = out.split(u' ');
    const QPoint at(w[1].toInt(), w[2].toInt());
    const int side = w.size() > 3 ? w[3].toInt() : 1;
    if (w[0] == QLatin1String("hex")) {
        QCOMPARE(run.out, code(patternMean(square(at, side))) + u'\n');
    } else if (w[0] == QLatin1String("rgb")) {
        const QRgb c = patternColor(at.x(), at.y());
        QCOMPARE(run.out, QStringLiteral("rgb(%1 %2 %3)\n").arg(qRed(c)).arg(qGreen(c)).arg(qBlue(c)));
    } else if (w[0] == QLatin1String("json")) {
        QVERIFY(run.out.endsWith(u'\n'));
        const QJsonObject o = QJsonDocument::fromJson(run.out.toUtf8()).object();
        QCOMPARE(o.value(u"color").toString(), code(patternMean(square(at, side))));
        QCOMPARE(o.value(u"x").toInt(), patternPoint(at.x(), at.y()).x());
        QCOMPARE(o.value(u"y").toInt(), patternPoint(at.x(), at.y()).y());
        QCOMPARE(o.value(u"average").toInt(), side);
    } else {
        const QRect dragged = QRect(at, QPoint(w[3].toInt(), w[4].toInt())).normalized();
        const QJsonObject o = QJsonDocument::fromJson(run.out.toUtf8()).object();
        QCOMPARE(o.value(u"color").toString(), code(patternMean(dragged)));
        QCOMPARE(o.value(u"x").toInt(), patternPoint(dragged.x(), dragged.y()).x());
        QCOMPARE(o.value(u"y").toInt(), patternPoint(dragged.x(), dragged.y()).y());
        QCOMPARE(o.value(u"average").toObject().value(u"width").toInt(), dragged.width());
        QCOMPARE(o.value(u"average").toObject().value(u"height").toInt(), dragged.height());
    }
    // Nothing holds the pointer once it is done.
    QTRY_VERIFY(cursorName() != "cross");
    clickReachesPattern();
}

void tst_EyedropperX11::pickCommandWithoutDisplayOrPortal_data()
{
    QTest::addColumn<QStringList>("unset");
    QTest::addColumn<QStringList>("set"); // NAME=VALUE
    QTest::addColumn<QString>("says");
    QTest::newRow("no display") << QStringList{"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"} << QStringList()
                                << "tintorama: no display to show the windows on";
    QTest::newRow("the X display gone") << QStringList{"WAYLAND_DISPLAY"} << QStringList{"DISPLAY=:999"}
                                        << "tintorama: cannot connect to the display ':999'";
    // In a Wayland session only the portal may read the screen; there is no session bus to find it on.
    QTest::newRow("Wayland session, no portal")
        << QStringList() << QStringList{"XDG_SESSION_TYPE=wayland", "DBUS_SESSION_BUS_ADDRESS=unix:path=/nonexistent"}
        << "tintorama pick: " + Eyedropper::portalNeeded;
    QTest::newRow("a bad argument") << QStringList() << QStringList{"ARGS=--average 4"}
                                    << "tintorama pick: --average takes one of 1, 3, 5, 9, 15, 21, 31";
}

void tst_EyedropperX11::pickCommandWithoutDisplayOrPortal()
{
    QFETCH(QStringList, unset);
    QFETCH(QStringList, set);
    QFETCH(QString, says);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    QStringList args;
    for (const QString &name : unset)
        env.remove(name);
    for (const QString &pair : set) {
        if (pair.startsWith(u"ARGS="))
            args = pair.mid(5).split(u' ');
        else
            env.insert(pair.section(u'=', 0, 0), pair.section(u'=', 1));
    }
    const Run run = runPick(args, env, {});
    QCOMPARE(run.status, 2);
    QCOMPARE(run.out, QString());
    QVERIFY2(run.err.startsWith(says), qPrintable(run.err));
    QVERIFY2(run.err.endsWith(u'\n') && run.err.count(u'\n') == 1, qPrintable(run.err));
    QVERIFY(!magnifierShown());
}

QTEST_MAIN(tst_EyedropperX11)
#include "tst_eyedropper_x11.moc"
