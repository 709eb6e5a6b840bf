// How the information windows come and go: loaded hidden at start, shown by
// the File menu and the language chooser, closed by their buttons and title bars.

#include "pagestest.h"

#include "ui/pages/form2.h"
#include "ui/twips.h"

#include <QPushButton>
#include <QtTest>

using namespace pagestest;

namespace {

// Drives the page windows through a real mixer window and checks which are loaded, visible and
// focused after each step. Each test starts the mixer, opens windows by menu or chooser, acts on
// them by key, click or close, then looks them up again by name. Two kinds of ending are told
// apart: a closed window is unloaded and must come back as new, while a chooser that has opened a
// page is only hidden and must come back as it was left. Lookups by name are set against a count
// of the windows that exist, so a leftover or a second copy fails the test.
const QStringList pageNames{QStringLiteral("howto"), QStringLiteral("Form3"), QStringLiteral("Form4"),
                            QStringLiteral("Form5"), QStringLiteral("Form6")};

// Notes, in order, the first sign of life of each window and when windows are shown and hidden.
class WindowWatch : public QObject
{
public:
    // Filtering at the application sees the events of every object in the main thread, so windows
    // need not exist yet when the watch is made.
    WindowWatch() { qApp->installEventFilter(this); }
    ~WindowWatch() override { qApp->removeEventFilter(this); }

    QStringList loaded;
    QStringList shownAndHidden;

protected:
    // Records a form at the first event that reaches it once it is a window with an object name;
    // events from before the naming are skipped. The order of loaded is therefore the order of
    // those first events, not of any showing, which is how hidden windows get noted too.
    bool eventFilter(QObject *o, QEvent *e) override
    {
        auto *form = qobject_cast<ui::Form *>(o);
        if (form && form->isWindow() && !form->objectName().isEmpty()) {
            if (!loaded.contains(form->objectName()))
                loaded << form->objectName();
            if (e->type() == QEvent::Show)
                shownAndHidden << QStringLiteral("show ") + form->objectName();
            else if (e->type() == QEvent::Hide)
                shownAndHidden << QStringLiteral("hide ") + form->objectName();
        }
        // Returning false passes each event on, so the windows behave as they would unwatched.
        return false;
    }
};

// Looks only among the window's direct children and gives null when none has that name.
QPushButton *button(ui::Form *w, const char *name)
{
    return w->findChild<QPushButton *>(QLatin1String(name), Qt::FindDirectChildrenOnly);
}

// The user drags the window elsewhere and gives it another size.
QRect moveAway(ui::Form *w)
{
    const QRect moved(w->x() + 37, w->y() + 23, w->width() + 41, w->height() - 11);
    w->setGeometry(moved);
    return moved;
}

} // namespace

class tst_PageLifecycle : public QObject
{
    Q_OBJECT

private slots:
    void cleanup();

    void startUp();
    void keysOnAFreshWindow_data();
    void keysOnAFreshWindow();
    void closedPageComesBackAsDesigned_data();
    void closedPageComesBackAsDesigned();
    void chooserKeepsItsPlaceWhenHidden_data();
    void chooserKeepsItsPlaceWhenHidden();
    void chooserClosedFromTitleBarUnloads();
    void chooserTabOrder();
    void bothUsagePagesAtOnce();
    void neverTwoOfAKind_data();
    void neverTwoOfAKind();
};

// Qt Test runs this after every test function and every data row, failed ones included, so each
// begins with no form left over from the one before.
void tst_PageLifecycle::cleanup()
{
    ui::Forms::unloadAll();
}

void tst_PageLifecycle::startUp()
{
    // The watch has to exist before the mixer starts, or the first events of the windows loaded at
    // start would be missed.
    WindowWatch watch;
    startMixer();

    QCOMPARE(watch.loaded, (QStringList{"Form1", "Form2", "Form3", "Form4", "howto"}));
    QVERIFY(ui::Forms::loaded<Form2>() && !ui::Forms::loaded<Form2>()->isVisible());
    for (const QString &name : {QStringLiteral("howto"), QStringLiteral("Form3"), QStringLiteral("Form4")}) {
        QVERIFY2(loadedForm(name), qPrintable(name));
        QVERIFY2(!loadedForm(name)->isVisible(), qPrintable(name));
    }
    // The chooser and the English page are not part of the start; they are loaded when first
    // opened.
    QVERIFY(!ui::Forms::loaded<Form5>());
    QVERIFY(!ui::Forms::loaded<Form6>());

    // How to use and Colors and colorsystems show the windows loaded at start.
    ui::Form *howtoAtStart = loadedForm(QStringLiteral("howto"));
    ui::Form *form3AtStart = loadedForm(QStringLiteral("Form3"));
    open(QStringLiteral("howto"));
    open(QStringLiteral("Form3"));
    // Comparing pointers shows that opening reused the hidden window instead of building another.
    QCOMPARE(loadedForm(QStringLiteral("howto")), howtoAtStart);
    QCOMPARE(loadedForm(QStringLiteral("Form3")), form3AtStart);
}

// An empty last column means the key closes the window itself; otherwise it names the page that
// must appear while the chooser hides.
void tst_PageLifecycle::keysOnAFreshWindow_data()
{
    QTest::addColumn<QString>("window");
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<QString>("shows"); // the window the key opens, if any

    const int none = Qt::NoModifier;
    const int alt = Qt::AltModifier;
    for (const char *page : {"howto", "Form3", "Form4", "Form6"}) {
        const QString p = QLatin1String(page);
        QTest::addRow("%s Enter", page) << p << int(Qt::Key_Return) << none << QString();
        QTest::addRow("%s keypad Enter", page) << p << int(Qt::Key_Enter) << none << QString();
        QTest::addRow("%s Space", page) << p << int(Qt::Key_Space) << none << QString();
        QTest::addRow("%s Alt+O", page) << p << int(Qt::Key_O) << alt << QString();
    }
    // The focus starts on the right-hand button, "&NORSK".
    QTest::newRow("chooser Enter") << "Form5" << int(Qt::Key_Return) << none << "Form4";
    QTest::newRow("chooser Space") << "Form5" << int(Qt::Key_Space) << none << "Form4";
    QTest::newRow("chooser Alt+N") << "Form5" << int(Qt::Key_N) << alt << "Form4";
    QTest::newRow("chooser Alt+E") << "Form5" << int(Qt::Key_E) << alt << "Form6";
}

void tst_PageLifecycle::keysOnAFreshWindow()
{
    QFETCH(QString, window);
    QFETCH(int, key);
    QFETCH(int, modifiers);
    QFETCH(QString, shows);

    startMixer();
    open(window);
    // A failed check inside a helper returns only from that helper, so the test has to stop itself
    // here before it uses a window that may not be there.
    if (QTest::currentTestFailed())
        return;
    // The guarded pointer turns null when the form is destroyed, which lets the test tell a
    // deleted window from one that is merely no longer registered.
    QPointer<ui::Form> w = loadedForm(window);
    pressKey(Qt::Key(key), Qt::KeyboardModifiers(modifiers));

    if (shows.isEmpty()) {
        // The page's button closed it, and it is gone.
        QTRY_VERIFY(!loadedForm(window));
        QCOMPARE(windowsNamed(window), 0);
        QVERIFY(!w);
    } else {
        // The chooser stays loaded, hidden, beside the page it opened.
        QTRY_VERIFY(!w->isVisible());
        QCOMPARE(loadedForm(window), w.data());
        QVERIFY(loadedForm(shows));
        QVERIFY(loadedForm(shows)->isVisible());
    }
}

void tst_PageLifecycle::closedPageComesBackAsDesigned_data()
{
    QTest::addColumn<QString>("window");
    QTest::addColumn<bool>("byTitleBar");

    for (const char *page : {"howto", "Form3", "Form4", "Form6"}) {
        QTest::addRow("%s, its button", page) << QString::fromLatin1(page) << false;
        QTest::addRow("%s, title bar", page) << QString::fromLatin1(page) << true;
    }
}

void tst_PageLifecycle::closedPageComesBackAsDesigned()
{
    QFETCH(QString, window);
    QFETCH(bool, byTitleBar);

    startMixer();
    open(window);
    if (QTest::currentTestFailed())
        return;
    ui::Form *w = loadedForm(window);
    const QRect design = w->geometry();
    // Has to be read before moveAway, which sets the same attribute. Unset here means the design
    // gives no position and the window system chose one.
    const bool placedBySystem = !w->testAttribute(Qt::WA_Moved);
    moveAway(w);

    if (byTitleBar)
        QVERIFY(w->close());
    else
        QTest::mouseClick(button(w, "Command1"), Qt::LeftButton);
    // Checked without waiting: by the time the close or click returns, the form must be unloaded.
    // The old pointer is not used again until it is looked up afresh.
    QVERIFY(!loadedForm(window));
    QCOMPARE(windowsNamed(window), 0);

    open(window);
    if (QTest::currentTestFailed())
        return;
    w = loadedForm(window);
    if (placedBySystem) {
        // The English page goes where the window system puts a new window.
        QVERIFY(!w->testAttribute(Qt::WA_Moved));
        // Only the size can be compared, since the window system may choose another position each
        // time.
        QCOMPARE(w->size(), design.size());
    } else {
        QCOMPARE(w->geometry(), design);
    }
    QCOMPARE(QApplication::focusWidget(), button(w, "Command1"));
}

void tst_PageLifecycle::chooserKeepsItsPlaceWhenHidden_data()
{
    QTest::addColumn<QByteArray>("choice");
    QTest::addColumn<QString>("page");

    QTest::newRow("NORSK") << QByteArray("Command1") << "Form4";
    QTest::newRow("ENGLISH") << QByteArray("Command2") << "Form6";
}

void tst_PageLifecycle::chooserKeepsItsPlaceWhenHidden()
{
    QFETCH(QByteArray, choice);
    QFETCH(QString, page);

    startMixer();
    open(QStringLiteral("Form5"));
    if (QTest::currentTestFailed())
        return;
    QPointer<ui::Form> chooser = loadedForm(QStringLiteral("Form5"));
    const QRect moved = moveAway(chooser);

    // Installed after the chooser is open, so its own showing is not recorded and the list holds
    // just what the click causes: the page shown first, then the chooser hidden.
    WindowWatch watch;
    QTest::mouseClick(button(chooser, choice.constData()), Qt::LeftButton);
    QVERIFY(loadedForm(page) && loadedForm(page)->isVisible());
    QVERIFY(chooser && !chooser->isVisible());
    QCOMPARE(watch.shownAndHidden, (QStringList{QStringLiteral("show ") + page, QStringLiteral("hide Form5")}));

    open(QStringLiteral("Form5"));
    // The same object with the dragged geometry: hiding kept the window, where closing it would
    // have brought back the design.
    QCOMPARE(loadedForm(QStringLiteral("Form5")), chooser.data());
    QCOMPARE(chooser->geometry(), moved);
    QCOMPARE(windowsNamed(QStringLiteral("Form5")), 1);
}

void tst_PageLifecycle::chooserClosedFromTitleBarUnloads()
{
    startMixer();
    open(QStringLiteral("Form5"));
    if (QTest::currentTestFailed())
        return;
    ui::Form *chooser = loadedForm(QStringLiteral("Form5"));
    const QRect design = chooser->geometry();
    moveAway(chooser);
    // Moves the focus off its starting button, so that finding it on Command1 after reopening
    // proves the window is new.
    pressKey(Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), button(chooser, "Command2"));

    QVERIFY(chooser->close());
    QVERIFY(!loadedForm(QStringLiteral("Form5")));
    QCOMPARE(windowsNamed(QStringLiteral("Form5")), 0);
    // The Norwegian page is loaded hidden at start, so it may exist but not be visible; the
    // English page must not be loaded at all.
    QVERIFY(!ui::Forms::loaded<Form4>() || !ui::Forms::loaded<Form4>()->isVisible());
    QVERIFY(!ui::Forms::loaded<Form6>());

    open(QStringLiteral("Form5"));
    chooser = loadedForm(QStringLiteral("Form5"));
    QCOMPARE(chooser->geometry(), design);
    QCOMPARE(QApplication::focusWidget(), button(chooser, "Command1"));
}

void tst_PageLifecycle::chooserTabOrder()
{
    startMixer();
    open(QStringLiteral("Form5"));
    if (QTest::currentTestFailed())
        return;
    ui::Form *chooser = loadedForm(QStringLiteral("Form5"));
    QPushButton *norsk = button(chooser, "Command1");
    QPushButton *english = button(chooser, "Command2");
    QCOMPARE(QApplication::focusWidget(), norsk);
    pressKey(Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), english);
    // With two buttons the order is a ring: a second Tab wraps back to the first, and Shift+Tab
    // from there wraps to the last.
    pressKey(Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), norsk);
    pressKey(Qt::Key_Backtab, Qt::ShiftModifier);
    QCOMPARE(QApplication::focusWidget(), english);
}

void tst_PageLifecycle::bothUsagePagesAtOnce()
{
    startMixer();
    open(QStringLiteral("Form4"));
    open(QStringLiteral("Form6"));
    if (QTest::currentTestFailed())
        return;
    QVERIFY(loadedForm(QStringLiteral("Form4"))->isVisible());
    QVERIFY(loadedForm(QStringLiteral("Form6"))->isVisible());
    // The chooser was the way to both pages, so it is still loaded, but hidden.
    QVERIFY(!loadedForm(QStringLiteral("Form5"))->isVisible());

    // Closing one leaves the other.
    QTest::mouseClick(button(loadedForm(QStringLiteral("Form6")), "Command1"), Qt::LeftButton);
    QCOMPARE(windowsNamed(QStringLiteral("Form6")), 0);
    QVERIFY(loadedForm(QStringLiteral("Form4"))->isVisible());
}

void tst_PageLifecycle::neverTwoOfAKind_data()
{
    // Steps: H, C, U the File menu's How to use, Colors and colorsystems and
    // Usage/HTML tags; N and E the chooser's access keys; K Enter on the focused button.
    QTest::addColumn<QString>("steps");
    QTest::addColumn<QStringList>("visibleAtEnd");

    QTest::newRow("How to use twice") << "H H" << QStringList{"howto"};
    QTest::newRow("Colors twice") << "C C" << QStringList{"Form3"};
    QTest::newRow("Usage twice") << "U U" << QStringList{"Form5"};
    QTest::newRow("NORSK while the Norwegian page is open") << "U N U N" << QStringList{"Form4"};
    QTest::newRow("ENGLISH while the English page is open") << "U E U E" << QStringList{"Form6"};
    QTest::newRow("a page closed and shown again") << "H K H C K C" << QStringList{"howto", "Form3"};
    // Traced: U N opens Form4, K closes it, U N opens it again, U E opens Form6, K closes that,
    // and U E brings it back, leaving Form4 and Form6 visible with the chooser hidden.
    QTest::newRow("usage pages closed and opened again") << "U N K U N U E K U E"
                                                          << QStringList{"Form4", "Form6"};
    QTest::newRow("everything, then the chooser again") << "H C U N U E U"
                                                        << QStringList{"howto", "Form3", "Form4", "Form5", "Form6"};
}

void tst_PageLifecycle::neverTwoOfAKind()
{
    QFETCH(QString, steps);
    QFETCH(QStringList, visibleAtEnd);

    startMixer();
    for (const QString &step : steps.split(QLatin1Char(' '))) {
        if (step == QLatin1String("H"))
            chooseFromFile(Qt::Key_H);
        else if (step == QLatin1String("C"))
            chooseFromFile(Qt::Key_C);
        else if (step == QLatin1String("U"))
            chooseFromFile(Qt::Key_U);
        else if (step == QLatin1String("N") || step == QLatin1String("E")) {
            // The access key goes to the active window, so the chooser must be active before it is
            // pressed.
            QTRY_VERIFY(ui::Forms::loaded<Form5>() && ui::Forms::loaded<Form5>()->isActiveWindow());
            pressKey(step == QLatin1String("N") ? Qt::Key_N : Qt::Key_E, Qt::AltModifier);
            QTRY_VERIFY(!ui::Forms::loaded<Form5>()->isVisible());
        } else {
            // Waits until some window other than the mixer is active; Enter sent earlier would
            // land in the mixer and close nothing.
            QTRY_VERIFY(QApplication::activeWindow() && QApplication::activeWindow()->objectName() != "Form1");
            pressKey(Qt::Key_Return);
        }
        if (QTest::currentTestFailed())
            return;
        for (const QString &name : pageNames) {
            const int n = windowsNamed(name);
            QVERIFY2(n <= 1, qPrintable(QStringLiteral("%1 windows named %2 after %3").arg(n).arg(name, step)));
            // A window exists exactly when its form is loaded. Hidden ones count as well, so this
            // catches both a closed window that lingers and a loaded form without its window.
            QCOMPARE(n == 1, loadedForm(name) != nullptr);
        }
    }

    QStringList visible;
    for (const QString &name : pageNames) {
        if (loadedForm(name) && loadedForm(name)->isVisible())
            visible << name;
    }
    // Both lists are sorted because only the set of visible pages matters; pageNames puts howto
    // first, while sorting puts it after the Form names.
    visibleAtEnd.sort();
    visible.sort();
    QCOMPARE(visible, visibleAtEnd);
}

QTEST_MAIN(tst_PageLifecycle)
#include "tst_pagelifecycle.moc"
