// The program's style draws everything as the desktop's style does, and keeps
// the menu bar's overflow icon, which only shows when the menus do not fit,
// from loading Qt's image format plugins while the mixer window is made.

#include "../support/mixertest.h"

#include "ui/programstyle.h"

#include <QFile>
#include <QMenu>
#include <QMenuBar>
#include <QProxyStyle>
#include <QStyleFactory>

using namespace mixertest;

namespace {

bool imagePluginsLoaded()
{
    QFile maps(QStringLiteral("/proc/self/maps"));
    if (!maps.open(QIODevice::ReadOnly))
        return false;
    return maps.readAll().contains("/imageformats/");
}

const QStyle *desktopStyle()
{
    return static_cast<const QProxyStyle *>(QApplication::style())->baseStyle();
}

QImage pixels(const QIcon &icon, int size, qreal ratio)
{
    return icon.pixmap(QSize(size, size), ratio).toImage().convertToFormat(QImage::Format_ARGB32);
}

// The mixer window and its File menu as they are drawn.
QList<QImage> mixerShown()
{
    Form1 &form = showMixer();
    QApplication::processEvents();
    const QList<QImage> shown{form.grab().toImage(), form.mnu_hjelp->grab().toImage()};
    ui::Forms::unloadAll();
    return shown;
}

} // namespace

class tst_ProgramStyle : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { ui::useProgramStyle(); }
    // Runs first: nothing in the process has read an image file before it.
    void mixerWindowStartsWithoutImagePlugins();
    void menuStaysInTheWindow();
    void overflowIconIsTheDesktopStyles_data();
    void overflowIconIsTheDesktopStyles();
    void mixerLooksAsInTheDesktopStyle();
};

void tst_ProgramStyle::mixerWindowStartsWithoutImagePlugins()
{
    QVERIFY(!imagePluginsLoaded());
    Form1 &form = showMixer();
    QApplication::processEvents();
    QVERIFY(form.isVisible());
    QVERIFY(!imagePluginsLoaded());
    ui::Forms::unloadAll();
}

void tst_ProgramStyle::menuStaysInTheWindow()
{
    // Also on desktops that would take the menus into a bar of their own.
    Form1 &form = showMixer();
    QVERIFY(!form.menuBar->isNativeMenuBar());
    QVERIFY(form.menuBar->isVisible());
    ui::Forms::unloadAll();
}

void tst_ProgramStyle::overflowIconIsTheDesktopStyles_data()
{
    QTest::addColumn<QStyle::StandardPixmap>("which");
    QTest::addColumn<Qt::LayoutDirection>("direction");
    QTest::newRow("horizontal") << QStyle::SP_ToolBarHorizontalExtensionButton << Qt::LeftToRight;
    QTest::newRow("horizontal, right to left") << QStyle::SP_ToolBarHorizontalExtensionButton << Qt::RightToLeft;
    QTest::newRow("vertical") << QStyle::SP_ToolBarVerticalExtensionButton << Qt::LeftToRight;
}

void tst_ProgramStyle::overflowIconIsTheDesktopStyles()
{
    QFETCH(QStyle::StandardPixmap, which);
    QFETCH(Qt::LayoutDirection, direction);
    QStyleOption option;
    option.direction = direction;
    const QIcon deferred = QApplication::style()->standardIcon(which, &option);
    const QIcon own = desktopStyle()->standardIcon(which, &option);
    QVERIFY(!deferred.isNull());
    QCOMPARE(deferred.availableSizes(), own.availableSizes());
    for (const int size : {16, 24, 32}) {
        QCOMPARE(deferred.actualSize(QSize(size, size)), own.actualSize(QSize(size, size)));
        for (const qreal ratio : {1.0, 2.0})
            QCOMPARE(pixels(deferred, size, ratio), pixels(own, size, ratio));
    }
    // A copy is the same icon.
    QIcon copy = deferred;
    copy.detach();
    QCOMPARE(pixels(copy, 16, 1), pixels(own, 16, 1));
}

void tst_ProgramStyle::mixerLooksAsInTheDesktopStyle()
{
    const QList<QImage> inProgramStyle = mixerShown();
    const QString name = desktopStyle()->name();
    QApplication::setStyle(QStyleFactory::create(name));
    const QList<QImage> inDesktopStyle = mixerShown();
    QCOMPARE(inProgramStyle.size(), inDesktopStyle.size());
    for (qsizetype i = 0; i < inProgramStyle.size(); ++i)
        QCOMPARE(inProgramStyle[i], inDesktopStyle[i]);
}

QTEST_MAIN(tst_ProgramStyle)
#include "tst_programstyle.moc"
