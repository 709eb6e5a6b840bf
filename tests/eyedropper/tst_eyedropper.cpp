// Picking through the desktop portal, as on Wayland, against a stand-in portal
// on a private session bus (started by portal_session.sh), and picking where
// the display gives no way to read the screen.
#include "ui/eyedropper/eyedropper.h"
#include "ui/forms.h"
#include "ui/mixer/form1.h"

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QMenu>
#include <QProcess>
#include <QSignalSpy>
#include <QTest>

#include <algorithm>

namespace {

// Looks the label up afresh on each call, so a test can ask before a notice has been made and gets
// null then; the cast also gives null if the widget of that name is not a QLabel.
QLabel *notice()
{
    for (QWidget *w : QApplication::topLevelWidgets()) {
        if (w->objectName() == QLatin1String("pasteNotice"))
            return qobject_cast<QLabel *>(w);
    }
    return nullptr;
}

// An empty string stands for both "no notice yet" and "there but hidden", so a case expecting
// silence compares with QString().
QString shownNotice()
{
    return notice() && notice()->isVisible() ? notice()->text() : QString();
}

// The defaulted comparison covers the sliders and the readouts, so a change in either one alone
// makes two mixes differ.
struct Mix {
    int red, green, blue;
    QStringList readouts;
    bool operator==(const Mix &) const = default;
};

// The order of the labels matters: portalAnswersAColor() takes the first three readouts as red,
// green and blue, and the last as the hex code.
Mix mix(Form1 &form)
{
    Mix m{form.farge->value(), form.farge1->value(), form.farge2->value(), {}};
    for (ui::Label *l : {form.Label1, form.Label2, form.Label3, form.Label8, form.Label10})
        m.readouts << l->caption();
    return m;
}

} // namespace

namespace QTest {
// Lets a failed QCOMPARE print both mixes. Qt Test frees the returned text with delete[], hence
// qstrdup().
template <>
char *toString(const Mix &m)
{
    return qstrdup(qPrintable(QStringLiteral("(%1, %2, %3) %4").arg(m.red).arg(m.green).arg(m.blue).arg(m.readouts.join(u'|'))));
}
} // namespace QTest

// Each case runs between init() and cleanup() on a newly shown form whose eyedropper is set to ask
// the portal. A case starts the portal in the mode it needs, waits for "ready", triggers the pick,
// waits for ended(), and then compares the mix and the notice with what they should be.
class tst_Eyedropper : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void shortcutAndMenuEntryAskThePortal();
    void portalAnswersAColor_data();
    void portalAnswersAColor();
    void portalGivesNoColor_data();
    void portalGivesNoColor();
    void portalThatNeverAnswersDoesNotBlock();
    void noWayToReadTheScreen();

private:
    // Starts the stand-in portal; it says "ready" once it is on the bus.
    bool startPortal(const QStringList &args);
    bool portalSaid(const QString &start) { return said(start) > 0; }
    // How many lines the portal has said that start so.
    int said(const QString &start);

    // The eyedropper and the action are children of the form, so init() looks all three up again
    // for every case.
    Form1 *m_form = nullptr;
    Eyedropper *m_eyedropper = nullptr;
    QAction *m_pick = nullptr;
    QProcess m_portal;
    QStringList m_said;
    Mix m_before;
};

// True means only that the process runs; callers must still wait for its "ready" line before they
// pick.
bool tst_Eyedropper::startPortal(const QStringList &args)
{
    // Standard error goes straight to the test's own output, which leaves standard output to
    // said().
    m_portal.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    m_portal.start(QStringLiteral(TINTORAMA_FAKE_PORTAL), args);
    return m_portal.waitForStarted();
}

// Takes in whole lines only, so one that has half arrived waits for the next call. The count
// covers everything since init() cleared the list: after two questions, "asked" gives 2, not 1 for
// the newer one.
int tst_Eyedropper::said(const QString &start)
{
    while (m_portal.canReadLine())
        m_said << QString::fromLatin1(m_portal.readLine()).trimmed();
    return int(std::count_if(m_said.begin(), m_said.end(), [&](const QString &l) { return l.startsWith(start); }));
}

void tst_Eyedropper::init()
{
    QVERIFY2(qEnvironmentVariableIsSet("DBUS_SESSION_BUS_ADDRESS"), "run by portal_session.sh, on a private bus");
    m_form = &ui::Forms::show<Form1>();
    QVERIFY(QTest::qWaitForWindowActive(m_form));
    m_eyedropper = m_form->findChild<Eyedropper *>(QStringLiteral("eyedropper"));
    m_pick = m_form->findChild<QAction *>(QStringLiteral("pickFromScreen"));
    QVERIFY(m_eyedropper && m_pick);
    QCOMPARE(m_eyedropper->way(), Eyedropper::Way::OwnMagnifier); // what this display allows
    // Without this the pick would use the way just checked and never reach the portal.
    m_eyedropper->setWay(Eyedropper::Way::Portal);
    // A mix of its own, to see that it stays.
    m_form->farge1->setFocus();
    for (int i = 0; i < 3; ++i)
        QTest::keyClick(m_form->farge1, Qt::Key_Right);
    m_before = mix(*m_form);
    // The test object outlives a case; a "ready" left from an earlier portal would end the wait
    // for the new one too soon.
    m_said.clear();
}

void tst_Eyedropper::cleanup()
{
    // Waiting for the end matters: the same QProcess cannot start again while it runs, and the
    // case without a portal needs the bus to be free of one.
    if (m_portal.state() != QProcess::NotRunning) {
        m_portal.kill();
        m_portal.waitForFinished();
    }
    ui::Forms::unloadAll();
    m_form = nullptr;
}

void tst_Eyedropper::shortcutAndMenuEntryAskThePortal()
{
    QCOMPARE(m_pick->text(), QStringLiteral("Pick from screen"));
    QCOMPARE(m_pick->shortcut(), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_C));
    QVERIFY(startPortal({QStringLiteral("cancel")}));
    QTRY_VERIFY_WITH_TIMEOUT(portalSaid(QStringLiteral("ready")), 10000);
    QSignalSpy ended(m_eyedropper, &Eyedropper::ended);

    QTest::keyClick(m_form, Qt::Key_C, Qt::ControlModifier | Qt::ShiftModifier);
    // Not a window the portal could name on this display: no parent.
    QTRY_VERIFY(portalSaid(QStringLiteral("asked - tintorama")));
    QTRY_COMPARE(ended.count(), 1);

    // The click goes to the window, not to the swatch widget, so its position has to be mapped
    // into the form's coordinates.
    QTest::mouseClick(m_form->windowHandle(), Qt::RightButton, {},
                      m_form->bilde->mapTo(m_form, m_form->bilde->rect().center()));
    QMenu *menu = nullptr;
    QTRY_VERIFY((menu = qobject_cast<QMenu *>(QApplication::activePopupWidget())));
    QVERIFY(menu->actions().contains(m_pick));
    QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(m_pick).center());
    // Both counts go on from the shortcut's pick: one from the keys and one from the menu make 2.
    QTRY_COMPARE(ended.count(), 2);
    QTRY_COMPARE(said(QStringLiteral("asked")), 2);
    QCOMPARE(mix(*m_form), m_before);
    QCOMPARE(shownNotice(), QString());
}

void tst_Eyedropper::portalAnswersAColor_data()
{
    QTest::addColumn<QStringList>("answer");
    QTest::addColumn<QColor>("expected");
    QTest::newRow("whole steps of 1/255") << QStringList{"1", "0", "0.2"} << QColor(255, 0, 51);
    // Scaled by 255: 0.5 gives 127.5 and becomes 128, 0.25 gives 63.75 and becomes 64, 0.0019
    // gives 0.48 and becomes 0.
    QTest::newRow("rounded to the nearest") << QStringList{"0.5", "0.25", "0.0019"} << QColor(128, 64, 0);
    // 0.00195 × 255 is 0.497, just under the half, so 0; 0.99805 × 255 is 254.503, just over it,
    // so 255.
    QTest::newRow("either side of a half step") << QStringList{"0.00195", "0.99805", "0.5"} << QColor(0, 255, 128);
    QTest::newRow("outside 0 to 1: kept in range") << QStringList{"-0.5", "1.5", "0.4"} << QColor(0, 255, 102);
    // Where the sliders stand at the start: none moves, and still all of it shows.
    QTest::newRow("black, as the sliders stand") << QStringList{"0", "0", "0"} << QColor(0, 0, 0);
}

void tst_Eyedropper::portalAnswersAColor()
{
    QFETCH(QStringList, answer);
    QFETCH(QColor, expected);
    QVERIFY(startPortal(QStringList{QStringLiteral("color")} + answer));
    QTRY_VERIFY_WITH_TIMEOUT(portalSaid(QStringLiteral("ready")), 10000);
    QSignalSpy ended(m_eyedropper, &Eyedropper::ended);
    m_pick->trigger();
    QTRY_COMPARE(ended.count(), 1);
    const Mix now = mix(*m_form);
    QCOMPARE(QColor(now.red, now.green, now.blue), expected);
    // Each slider's handler ran, whether it moved or not: the readouts follow.
    QCOMPARE(now.readouts.mid(0, 3), (QStringList{QString::number(expected.red()), QString::number(expected.green()),
                                                  QString::number(expected.blue())}));
    // The readout has no number sign and is in capitals: 255, 0, 51 reads FF0033.
    QCOMPARE(now.readouts.last(), expected.name(QColor::HexRgb).mid(1).toUpper());
    // Red is the lowest byte here, unlike in QRgb: 255, 0, 51 gives 255 + 65536 × 51 = 3342591.
    QCOMPARE(m_form->bilde->backColor().colorNumber(),
             int(expected.red() + 256 * expected.green() + 65536 * expected.blue()));
    QVERIFY(!m_eyedropper->isPicking());
    QCOMPARE(shownNotice(), QString());
}

void tst_Eyedropper::portalGivesNoColor_data()
{
    QTest::addColumn<QString>("portal"); // empty: none on the bus
    QTest::addColumn<QString>("notice");
    const QString needed = Eyedropper::portalNeeded;
    // Cancelling is the user's own choice, so it is the one row that expects no notice.
    QTest::newRow("the user cancelled") << "cancel" << QString();
    QTest::newRow("the portal says no") << "refuse" << needed;
    QTest::newRow("success without a color") << "nocolor" << needed;
    QTest::newRow("a portal without PickColor") << "unknown" << needed;
    QTest::newRow("no portal at all") << QString() << needed;
    QTest::newRow("no reply in time") << "silent" << needed;
}

void tst_Eyedropper::portalGivesNoColor()
{
    QFETCH(QString, portal);
    QFETCH(QString, notice);
    if (!portal.isEmpty()) {
        QVERIFY(startPortal({portal}));
        QTRY_VERIFY_WITH_TIMEOUT(portalSaid(QStringLiteral("ready")), 10000);
    }
    QSignalSpy ended(m_eyedropper, &Eyedropper::ended);
    QSignalSpy picked(m_eyedropper, &Eyedropper::picked);
    m_pick->trigger();
    // A portal that never replies is given up after five seconds.
    QTRY_COMPARE_WITH_TIMEOUT(ended.count(), 1, 15000);
    QCOMPARE(picked.count(), 0);
    QCOMPARE(mix(*m_form), m_before);
    QCOMPARE(shownNotice(), notice);
    QVERIFY(!m_eyedropper->isPicking());
}

// The portal took the question and shows its eyedropper, but never answers: the
// program goes on, and asking again drops the first question.
void tst_Eyedropper::portalThatNeverAnswersDoesNotBlock()
{
    QVERIFY(startPortal({QStringLiteral("mute")}));
    QTRY_VERIFY_WITH_TIMEOUT(portalSaid(QStringLiteral("ready")), 10000);
    QSignalSpy ended(m_eyedropper, &Eyedropper::ended);
    m_pick->trigger();
    QTRY_VERIFY(portalSaid(QStringLiteral("asked")));
    QVERIFY(m_eyedropper->isPicking());
    // The mixer still takes its keys.
    QTest::keyClick(m_form->farge1, Qt::Key_Right);
    QCOMPARE(m_form->farge1->value(), m_before.green + 1);
    // The key has just changed the mix, so m_before no longer serves for the comparison at the
    // end.
    const Mix moved = mix(*m_form);

    m_pick->trigger();
    QTRY_VERIFY(portalSaid(QStringLiteral("closed /org/freedesktop/portal/desktop/request/")));
    QTRY_COMPARE(said(QStringLiteral("asked")), 2);
    // The numbers at the ends tell the questions apart: the request closed is the first one's, and
    // the second question carries a new token. The waits above make sure that both list entries
    // exist.
    QVERIFY(m_said.filter(QStringLiteral("closed"))[0].endsWith(QStringLiteral("/tintorama1")));
    QVERIFY(m_said.filter(QStringLiteral("asked"))[1].endsWith(QStringLiteral(" tintorama2")));
    // Replacing a question does not count as an end, since the picking goes on with the second
    // one.
    QCOMPARE(ended.count(), 0);
    QCOMPARE(mix(*m_form), moved);
    QCOMPARE(shownNotice(), QString());
}

// Neither X11 nor the portal: the user is told, and nothing changes.
void tst_Eyedropper::noWayToReadTheScreen()
{
    m_eyedropper->setWay(Eyedropper::Way::OwnMagnifier);
    QSignalSpy ended(m_eyedropper, &Eyedropper::ended);
    m_pick->trigger();
    // Compared without waiting: ended() has to come before trigger() returns.
    QCOMPARE(ended.count(), 1);
    QCOMPARE(shownNotice(), Eyedropper::cannotRead);
    QCOMPARE(mix(*m_form), m_before);
    QVERIFY(!m_eyedropper->isPicking());
    // A magnifier may exist as long as it is hidden.
    const QWidgetList windows = QApplication::topLevelWidgets();
    QVERIFY(std::none_of(windows.begin(), windows.end(), [](QWidget *w) {
        return w->objectName() == QLatin1String("magnifier") && w->isVisible();
    }));
}

// Makes the QApplication and runs the cases. The moc include after it is needed because the
// Q_OBJECT class is defined in a source file.
QTEST_MAIN(tst_Eyedropper)
#include "tst_eyedropper.moc"
