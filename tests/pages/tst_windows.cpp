// The windows as a whole: what a screen reader hears them as, which window
// is active after one closes, Escape, and a closed mixer window that nothing
// builds again.

#include "pagestest.h"

#include "ui/accessible.h"
#include "ui/pages/form2.h"
#include "ui/picker/form7.h"

#include <QAccessible>
#include <QImage>
#include <QListView>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>

using namespace pagestest;

namespace {

// Every window by the name it carries; loads nothing.
ui::Form *anyLoaded(const QString &name)
{
    if (name == QLatin1String("Form1"))
        return ui::Forms::loaded<Form1>();
    if (name == QLatin1String("Form2"))
        return ui::Forms::loaded<Form2>();
    if (name == QLatin1String("Form7"))
        return ui::Forms::loaded<Form7>();
    return loadedForm(name);
}

// Opens a window the way the user does, from the mixer window's File menu
// (and the language chooser for the usage pages).
void openWindow(const QString &name)
{
    if (name == QLatin1String("Form2"))
        chooseFromFile(Qt::Key_A);
    else if (name == QLatin1String("Form7"))
        chooseFromFile(Qt::Key_B);
    else
        open(name);
    QTRY_VERIFY2(anyLoaded(name) && anyLoaded(name)->isActiveWindow(), qPrintable(name));
}

// The button that closes the window.
QPushButton *closer(ui::Form *w)
{
    return w->findChild<QPushButton *>(w->objectName() == QLatin1String("Form7") ? "Command2" : "Command1");
}

// Opens the picker from the menu in a folder that holds one picture, and
// clicks that picture in its file list once it is listed.
struct OnePicturePicker {
    QTemporaryDir dir;
    Form7 *picker = nullptr;

    bool open()
    {
        QImage picture(8, 8, QImage::Format_RGB32);
        picture.fill(Qt::green);
        if (!dir.isValid() || !picture.save(dir.filePath(QStringLiteral("green.jpg"))))
            return false;
        const QString start = QDir::currentPath();
        QDir::setCurrent(dir.path());
        openWindow(QStringLiteral("Form7"));
        picker = ui::Forms::loaded<Form7>();
        QDir::setCurrent(start);
        return picker;
    }

    void clickThePicture()
    {
        QTRY_COMPARE(picker->bildefiler->count(), 1);
        QTest::mouseClick(picker->bildefiler->viewport(), Qt::LeftButton, {},
                          picker->bildefiler->visualRect(picker->bildefiler->model()->index(0, 0)).center());
    }
};

} // namespace

class tst_Windows : public QObject
{
    Q_OBJECT

private slots:
    // A reader finds what the program's start installs.
    void initTestCase() { ui::installAccessibleFactory(); }
    void cleanup();

    void roles_data();
    void roles();
    void norwegianPageSpeaksNorwegian();
    void focusComesBack_data();
    void focusComesBack();
    void focusComesBackAfterAPicture();
    void usagePageGivesBackToAShownChooser();
    void hiddenChooserKeepsNoFocus();
    void escapeLeavesTheMixerWindow();
    void closedMixerWindowIsNotBuiltAgain();
};

void tst_Windows::cleanup()
{
    ui::Forms::unloadAll();
}

void tst_Windows::roles_data()
{
    QTest::addColumn<QString>("window");
    QTest::addColumn<int>("role");
    QTest::newRow("mixer window") << "Form1" << int(QAccessible::Window);
    for (const char *name : {"Form2", "howto", "Form3", "Form4", "Form5", "Form6", "Form7"})
        QTest::newRow(name) << QString::fromLatin1(name) << int(QAccessible::Dialog);
}

void tst_Windows::roles()
{
    QFETCH(QString, window);
    QFETCH(int, role);

    startMixer();
    if (window != QLatin1String("Form1"))
        openWindow(window);
    if (QTest::currentTestFailed())
        return;
    ui::Form *w = anyLoaded(window);
    QAccessibleInterface *face = QAccessible::queryAccessibleInterface(w);
    QVERIFY(face);
    QCOMPARE(int(face->role()), role);
    QCOMPARE(face->text(QAccessible::Name), w->windowTitle());
    QVERIFY(face->state().active);
}

void tst_Windows::norwegianPageSpeaksNorwegian()
{
    startMixer();
    open(QStringLiteral("Form4"));
    Form4 *page = ui::Forms::loaded<Form4>();
    QVERIFY(page);
    QCOMPARE(page->locale().language(), QLocale::NorwegianBokmal);
    QCOMPARE(page->locale().bcp47Name(), QStringLiteral("nb"));
    QCOMPARE(page->Label1->locale().language(), QLocale::NorwegianBokmal);
    // A screen reader learns it from the words' attributes.
    const auto language = [](QWidget *label) {
        QAccessibleInterface *face = QAccessible::queryAccessibleInterface(label);
        QAccessibleTextInterface *text = face ? face->textInterface() : nullptr;
        int start = 0, end = 0;
        return text ? text->attributes(0, &start, &end) : QStringLiteral("no text");
    };
    QCOMPARE(language(page->Label1), QStringLiteral("language:nb;"));
    // Its tags are the same on the English page, which stays English.
    open(QStringLiteral("Form6"));
    QCOMPARE(ui::Forms::loaded<Form6>()->locale().language(), QLocale().language());
    QCOMPARE(language(ui::Forms::loaded<Form6>()->Label2), QString());
}

void tst_Windows::focusComesBack_data()
{
    QTest::addColumn<QString>("window");
    QTest::addColumn<QString>("how");
    QTest::addColumn<QByteArray>("slider"); // where the mixer window's focus was

    for (const char *window : {"Form2", "howto", "Form3", "Form4", "Form6", "Form7"}) {
        for (const char *how : {"button", "Enter", "Escape", "access key", "title bar"})
            QTest::addRow("%s, %s", window, how) << QString::fromLatin1(window) << QString::fromLatin1(how)
                                                 << QByteArray("farge");
    }
    // The chooser's buttons each open a page; it closes by Escape and its title bar.
    QTest::newRow("Form5, Escape") << "Form5" << "Escape" << QByteArray("farge");
    QTest::newRow("Form5, title bar") << "Form5" << "title bar" << QByteArray("farge");
    QTest::newRow("Form3 from the green slider") << "Form3" << "Escape" << QByteArray("farge1");
    QTest::newRow("Form7 from the blue slider") << "Form7" << "button" << QByteArray("farge2");
}

void tst_Windows::focusComesBack()
{
    QFETCH(QString, window);
    QFETCH(QString, how);
    QFETCH(QByteArray, slider);

    Form1 &mixer = startMixer();
    auto *focused = mixer.findChild<ui::HScrollBar *>(QString::fromLatin1(slider));
    QVERIFY(focused);
    focused->setFocus(Qt::TabFocusReason);
    openWindow(window);
    if (QTest::currentTestFailed())
        return;
    QPointer<ui::Form> w = anyLoaded(window);

    if (how == QLatin1String("button")) {
        QTest::mouseClick(closer(w), Qt::LeftButton);
    } else if (how == QLatin1String("Enter")) {
        pressKey(Qt::Key_Return);
    } else if (how == QLatin1String("Escape")) {
        pressKey(Qt::Key_Escape);
    } else if (how == QLatin1String("access key")) {
        const QKeySequence key = QKeySequence::mnemonic(closer(w)->text());
        pressKey(Qt::Key(key[0].key()), Qt::AltModifier);
    } else {
        QVERIFY(w->close());
    }
    QTRY_VERIFY(!w);
    QTRY_VERIFY(mixer.isActiveWindow());
    QCOMPARE(QApplication::focusWidget(), focused);
    // Keys typed now reach the slider that had the focus.
    pressKey(Qt::Key_Right);
    QCOMPARE(focused->value(), 1);
}

void tst_Windows::focusComesBackAfterAPicture()
{
    Form1 &mixer = startMixer();
    OnePicturePicker picker;
    QVERIFY(picker.open());
    picker.clickThePicture();
    QTRY_VERIFY(!ui::Forms::loaded<Form7>());
    QVERIFY(!mixer.Image1->picture().isNull());
    QTRY_VERIFY(mixer.isActiveWindow());
    QCOMPARE(QApplication::focusWidget(), mixer.farge);
}

void tst_Windows::usagePageGivesBackToAShownChooser()
{
    Form1 &mixer = startMixer();
    open(QStringLiteral("Form4"));
    // The chooser again from the menu, then back to the page, which is closed.
    chooseFromFile(Qt::Key_U);
    Form5 *chooser = ui::Forms::loaded<Form5>();
    QTRY_VERIFY(chooser->isActiveWindow());
    QVERIFY(waitActive(ui::Forms::loaded<Form4>()));
    pressKey(Qt::Key_Escape);
    QTRY_VERIFY(!ui::Forms::loaded<Form4>());
    QTRY_VERIFY(chooser->isActiveWindow());
    QCOMPARE(QApplication::focusWidget(), chooser->Command1);
    // The chooser closed too: the mixer window, as it was.
    pressKey(Qt::Key_Escape);
    QTRY_VERIFY(mixer.isActiveWindow());
    QCOMPARE(QApplication::focusWidget(), mixer.farge);
}

void tst_Windows::hiddenChooserKeepsNoFocus()
{
    startMixer();
    open(QStringLiteral("Form5"));
    Form5 *chooser = ui::Forms::loaded<Form5>();
    pressKey(Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), chooser->Command2);
    pressKey(Qt::Key_Space);
    QTRY_VERIFY(!chooser->isVisible());
    QTRY_VERIFY(ui::Forms::loaded<Form6>() && ui::Forms::loaded<Form6>()->isActiveWindow());
    // No button of the hidden chooser says it has the focus.
    for (QPushButton *b : {chooser->Command1, chooser->Command2}) {
        QVERIFY(!b->hasFocus());
        QVERIFY(!QAccessible::queryAccessibleInterface(b)->state().focused);
    }
    // Shown again, it has its focus where it was.
    chooseFromFile(Qt::Key_U);
    QTRY_VERIFY(chooser->isActiveWindow());
    QCOMPARE(QApplication::focusWidget(), chooser->Command2);
}

void tst_Windows::escapeLeavesTheMixerWindow()
{
    Form1 &mixer = startMixer();
    pressKey(Qt::Key_Escape);
    QCOMPARE(ui::Forms::loaded<Form1>(), &mixer);
    QVERIFY(mixer.isVisible());
}

void tst_Windows::closedMixerWindowIsNotBuiltAgain()
{
    Form1 &mixer = startMixer();
    OnePicturePicker picker;
    QVERIFY(picker.open());
    QVERIFY(mixer.close());
    QCOMPARE(windowsNamed(QStringLiteral("Form1")), 0);

    picker.clickThePicture();
    QTRY_VERIFY(!ui::Forms::loaded<Form7>());
    QVERIFY(!ui::Forms::loaded<Form1>());
    QCOMPARE(windowsNamed(QStringLiteral("Form1")), 0);
}

QTEST_MAIN(tst_Windows)
#include "tst_windows.moc"
