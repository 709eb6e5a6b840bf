// What a screen reader finds in each window: walking the accessibility tree
// from the window down, every control a user can reach or read has a role and
// a name; the sliders say which channel they set and give their value; every
// readout gives its text through the text interface, the only way its words
// reach a reader over AT-SPI, and says when it changes; a pasted color is
// announced once.

#include "../support/mixertest.h"

#include "ui/accessible.h"
#include "ui/colors/colorswindow.h"
#include "ui/label.h"
#include "ui/pages/form2.h"
#include "ui/pages/form3.h"
#include "ui/pages/form4.h"
#include "ui/pages/form5.h"
#include "ui/pages/form6.h"
#include "ui/pages/howto.h"
#include "ui/picker/form7.h"
#include "ui/store/colorstore.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractSlider>
#include <QAccessible>
#include <QAction>
#include <QClipboard>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtGui/private/qguiapplication_p.h>
#include <QtGui/qpa/qplatformaccessibility.h>
#include <QtGui/qpa/qplatformintegration.h>

#include <functional>

using namespace mixertest;

namespace {

using Shower = std::function<ui::Form &()>;

template <class W>
Shower shower()
{
    return [] { return std::ref<ui::Form>(ui::Forms::show<W>()); };
}

QString describe(QAccessibleInterface *iface)
{
    QObject *o = iface->object();
    QString where = o ? QString::fromLatin1(o->metaObject()->className()) : QStringLiteral("(item)");
    if (o && !o->objectName().isEmpty())
        where += QLatin1Char(' ') + o->objectName();
    if (QAccessibleInterface *parent = iface->parent(); !o && parent && parent->object())
        where += QStringLiteral(" in ") + parent->object()->objectName();
    return where;
}

// Whether a screen reader must be able to say what this is.
bool mustBeNamed(QAccessibleInterface *iface)
{
    QObject *o = iface->object();
    if (auto *w = qobject_cast<QWidget *>(o)) {
        if (w->isWindow() || w->focusPolicy() != Qt::NoFocus)
            return true;
        // Readouts and the swatch show no caption of their own to fall back on.
        return qobject_cast<ui::Label *>(w) || qobject_cast<QAbstractSlider *>(w) ||
               qobject_cast<QAbstractButton *>(w) || qobject_cast<QAbstractItemView *>(w);
    }
    if (auto *a = qobject_cast<QAction *>(o))
        return !a->isSeparator();
    // Items of lists and menus.
    const QAccessible::Role r = iface->role();
    return r == QAccessible::ListItem || r == QAccessible::TreeItem || r == QAccessible::MenuItem;
}

void walk(QAccessibleInterface *iface, QStringList &unnamed, int depth = 0)
{
    if (!iface || !iface->isValid() || iface->state().invisible)
        return;
    if (mustBeNamed(iface)) {
        if (iface->role() == QAccessible::NoRole)
            unnamed << describe(iface) + QStringLiteral(" has no role");
        else if (iface->text(QAccessible::Name).trimmed().isEmpty())
            unnamed << describe(iface) + QStringLiteral(" has no name");
    }
    // Over AT-SPI a label's words reach the reader only through its text interface.
    if (auto *label = qobject_cast<ui::Label *>(iface->object())) {
        QAccessibleTextInterface *text = iface->textInterface();
        if (!text)
            unnamed << describe(iface) + QStringLiteral(" offers no text");
        else if (text->text(0, text->characterCount()) != label->spokenText())
            unnamed << describe(iface) + QStringLiteral(" reads \"") + text->text(0, text->characterCount()) +
                           QStringLiteral("\"");
    }
    // Deep enough for a tree of directories; a cycle would otherwise never end.
    if (depth > 12)
        return;
    for (int i = 0; i < iface->childCount(); ++i)
        walk(iface->child(i), unnamed, depth + 1);
}

} // namespace

class TestAccessibility : public QObject
{
    Q_OBJECT

private slots:
    // A reader finds what the program's start installs; the Colors window's
    // store goes to the test's own data folder.
    void initTestCase()
    {
        ui::installAccessibleFactory();
        QStandardPaths::setTestModeEnabled(true);
    }
    void cleanup() { ui::Forms::unloadAll(); }

    void everyControlIsNamed_data();
    void everyControlIsNamed();
    void slidersSayTheirChannelAndValue_data();
    void slidersSayTheirChannelAndValue();
    void shownBackgroundReadoutIsNamed();
    void readoutsReadWhatTheyShow_data();
    void readoutsReadWhatTheyShow();
    void readoutCharactersLieWherePainted();
    void sliderStepUpdatesEachChangedReadoutOnce();
    void pasteIsAnnouncedOnce();
    void swatchSetsTheBackgroundAsAnAction();
    void backgroundPictureIsADescribedImage();
};

void TestAccessibility::everyControlIsNamed_data()
{
    QTest::addColumn<Shower>("show");
    QTest::newRow("Form1") << shower<Form1>();
    QTest::newRow("Form2") << shower<Form2>();
    QTest::newRow("howto") << shower<howto>();
    QTest::newRow("Form3") << shower<Form3>();
    QTest::newRow("Form4") << shower<Form4>();
    QTest::newRow("Form5") << shower<Form5>();
    QTest::newRow("Form6") << shower<Form6>();
    QTest::newRow("Form7") << shower<Form7>();
    // With an entry in the history and a palette, so that their items are walked too.
    QTest::newRow("Colors") << Shower([]() -> ui::Form & {
        store::ColorStore &s = store::ColorStore::program();
        s.addHistory(0x563412, QStringLiteral("picked"));
        if (!s.palette(QStringLiteral("Named")))
            s.importPalette(QStringLiteral("Named"), {{0x0000FF, "Alert"}});
        ui::Forms::show<Form1>();
        return ui::Forms::show<ColorsWindow>();
    });
}

void TestAccessibility::everyControlIsNamed()
{
    QFETCH(Shower, show);
    ui::Form &form = show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    QAccessibleInterface *window = QAccessible::queryAccessibleInterface(&form);
    QVERIFY(window);

    QStringList unnamed;
    walk(window, unnamed);
    QVERIFY2(unnamed.isEmpty(), qPrintable(unnamed.join(QStringLiteral("; "))));
    // The walk reached the controls, not just the window.
    QVERIFY(window->childCount() > 0);
}

void TestAccessibility::slidersSayTheirChannelAndValue_data()
{
    QTest::addColumn<QString>("slider");
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("value");
    QTest::newRow("red") << "farge" << "Red" << 37;
    QTest::newRow("green") << "farge1" << "Green" << 128;
    QTest::newRow("blue") << "farge2" << "Blue" << 255;
}

void TestAccessibility::slidersSayTheirChannelAndValue()
{
    QFETCH(QString, slider);
    QFETCH(QString, name);
    QFETCH(int, value);
    Form1 &form = showMixer();
    auto *bar = form.client()->findChild<QScrollBar *>(slider);
    QVERIFY(bar);
    keyTo(bar, value);

    QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(bar);
    QVERIFY(iface);
    QCOMPARE(iface->role(), QAccessible::ScrollBar);
    QCOMPARE(iface->text(QAccessible::Name), name);
    QVERIFY(iface->state().focusable);
    QAccessibleValueInterface *v = iface->valueInterface();
    QVERIFY(v);
    QCOMPARE(v->currentValue().toInt(), value);
    QCOMPARE(v->minimumValue().toInt(), 0);
    QCOMPARE(v->maximumValue().toInt(), 255);
}

// Hidden at start, the active background readout shows after a double-click.
void TestAccessibility::shownBackgroundReadoutIsNamed()
{
    Form1 &form = showMixer();
    mix(form, 10, 20, 30);
    QTest::mouseDClick(form.bilde, Qt::LeftButton);
    QTRY_VERIFY(form.Label14->isVisible());

    QStringList unnamed;
    walk(QAccessible::queryAccessibleInterface(&form), unnamed);
    QVERIFY2(unnamed.isEmpty(), qPrintable(unnamed.join(QStringLiteral("; "))));
    QAccessibleInterface *readout = QAccessible::queryAccessibleInterface(form.Label14);
    QVERIFY(!readout->state().invisible);
    QVERIFY(!readout->text(QAccessible::Name).isEmpty());
}

void TestAccessibility::readoutsReadWhatTheyShow_data()
{
    QTest::addColumn<QString>("readout");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("text");
    // After the mix R 10, G 20, B 30 and a double-click on the swatch.
    QTest::newRow("red value") << "Label1" << "Red value" << "10";
    QTest::newRow("green value") << "Label2" << "Green value" << "20";
    QTest::newRow("blue value") << "Label3" << "Blue value" << "30";
    QTest::newRow("BGR hex code") << "Label8" << "VB hex code" << "1E140A";
    QTest::newRow("web hex code") << "Label10" << "Web hex code" << "0A141E";
    QTest::newRow("active background") << "Label14" << "Active background color" << "0A141E";
    // The swatch shows no words: it reads its color.
    QTest::newRow("swatch") << "bilde" << "Mixed color swatch" << "#0A141E";
    // A caption without a name of its own is its name as well.
    QTest::newRow("caption") << "Label9" << "Mixed color HEX value  WWW:#" << "Mixed color HEX value  WWW:#";
}

// The name tells which readout it is, the text what it shows: a reader over
// AT-SPI gets a label's words from its text interface only (not its value).
void TestAccessibility::readoutsReadWhatTheyShow()
{
    QFETCH(QString, readout);
    QFETCH(QString, name);
    QFETCH(QString, text);
    Form1 &form = showMixer();
    mix(form, 10, 20, 30);
    QTest::mouseDClick(form.bilde, Qt::LeftButton);
    auto *label = form.client()->findChild<ui::Label *>(readout);
    QVERIFY(label);
    QTRY_VERIFY(label->isVisible());

    QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(label);
    QVERIFY(iface);
    QCOMPARE(iface->role(), QAccessible::StaticText);
    QCOMPARE(iface->text(QAccessible::Name), name);
    QAccessibleTextInterface *t = iface->textInterface();
    QVERIFY(t);
    QCOMPARE(t->characterCount(), int(text.size()));
    QCOMPARE(t->text(0, t->characterCount()), text);
    QCOMPARE(t->text(0, -1), text);
    QCOMPARE(t->text(1, 3), text.mid(1, 2));
    int start = -1;
    int end = -1;
    QCOMPARE(t->textAtOffset(0, QAccessible::LineBoundary, &start, &end), text);
    QCOMPARE(end - start, int(text.size()));
    QCOMPARE(t->selectionCount(), 0);
}

// A reader's mouse review and its highlight of the spoken word find the
// characters where the label paints them.
void TestAccessibility::readoutCharactersLieWherePainted()
{
    Form1 &form = showMixer();
    ui::Label *label = form.Label9; // right-aligned
    QAccessibleTextInterface *t = QAccessible::queryAccessibleInterface(label)->textInterface();
    QVERIFY(t);
    const QRect onScreen(label->mapToGlobal(QPoint()), label->size());
    int previousRight = -1;
    for (int i = 0; i < t->characterCount(); ++i) {
        const QRect r = t->characterRect(i);
        QVERIFY2(onScreen.contains(r.center()), qPrintable(QString::number(i)));
        QVERIFY(r.left() >= previousRight - 1);
        previousRight = r.right();
        if (r.width() > 3)
            QCOMPARE(t->offsetAtPoint(r.center()), i);
    }
    // Right-aligned: the last character ends at the label's right edge.
    QVERIFY(onScreen.right() - previousRight <= 3);
    QCOMPARE(t->offsetAtPoint(onScreen.topLeft()), -1);
    // The swatch's text is painted nowhere.
    mix(form, 1, 2, 3);
    QAccessibleTextInterface *swatch = QAccessible::queryAccessibleInterface(form.bilde)->textInterface();
    QVERIFY(swatch->characterCount() > 0);
    QCOMPARE(swatch->characterRect(0), QRect());
}

namespace {

// What the program tells assistive technology, as the platform's bridge gets it.
struct Heard {
    QAccessible::Event type;
    QString object; // its objectName
    QAccessible::Role role;
    QString name;
    QString removed;
    QString inserted;
};

QList<Heard> heard;

void hear(QAccessibleEvent *event)
{
    QAccessibleInterface *iface = event->accessibleInterface();
    Heard h{event->type(), event->object() ? event->object()->objectName() : QString(),
            iface ? iface->role() : QAccessible::NoRole, iface ? iface->text(QAccessible::Name) : QString(), {}, {}};
    if (event->type() == QAccessible::TextUpdated) {
        auto *update = static_cast<QAccessibleTextUpdateEvent *>(event);
        h.removed = update->textRemoved();
        h.inserted = update->textInserted();
    }
    heard << h;
}

// Listens as a reader does while it lives. Accessibility is switched on as
// the platform's bridge does when a reader connects: until then Qt drops
// every update.
struct Listening {
    Listening()
    {
        heard.clear();
        QAccessible::installUpdateHandler(hear);
        platform()->setActive(true);
    }
    ~Listening()
    {
        platform()->setActive(false);
        QAccessible::installUpdateHandler(nullptr);
    }
    static QPlatformAccessibility *platform()
    {
        return QGuiApplicationPrivate::platformIntegration()->accessibility();
    }
};

QList<Heard> heardOf(QAccessible::Event type)
{
    QList<Heard> found;
    for (const Heard &h : std::as_const(heard)) {
        if (h.type == type)
            found << h;
    }
    return found;
}

QStringList textChanges()
{
    QStringList changes;
    for (const Heard &h : heardOf(QAccessible::TextUpdated))
        changes << h.object + QLatin1Char(' ') + h.removed + QStringLiteral("->") + h.inserted;
    return changes;
}

} // namespace

// One step of the red slider: the slider says its value, and each readout
// that changed says its new text once; nothing is announced on top.
void TestAccessibility::sliderStepUpdatesEachChangedReadoutOnce()
{
    Form1 &form = showMixer();
    mix(form, 4, 0, 0);
    Listening listening;
    QTest::keyClick(form.farge, Qt::Key_Right);
    QCOMPARE(form.Label1->caption(), QStringLiteral("5"));

    QCOMPARE(textChanges(), (QStringList{"Label1 4->5", "Label8 4->5", "Label10 040000->050000",
                                         "bilde #040000->#050000"}));
    const QList<Heard> values = heardOf(QAccessible::ValueChanged);
    QCOMPARE(values.size(), 1);
    QCOMPARE(values[0].object, QStringLiteral("farge"));
    // The bridge drops a value change from anything without a value, with a warning.
    QVERIFY(heardOf(QAccessible::ObjectShow).isEmpty());

    // A key that moves nothing says nothing.
    keyTo(form.farge, 255);
    heard.clear();
    QTest::keyClick(form.farge, Qt::Key_End);
    QCOMPARE(textChanges(), QStringList());
}

// A pasted color moves three sliders, yet the reader hears one line: the new
// web hex code, from the focus's own window. A text that is no color shows
// the notice, which the reader hears as a notification.
void TestAccessibility::pasteIsAnnouncedOnce()
{
    Form1 &form = showMixer();
    form.farge->setFocus();
    Listening listening;
    QGuiApplication::clipboard()->setText(QStringLiteral("#0A141E"));
    QTest::keyClick(form.farge, Qt::Key_V, Qt::ControlModifier);
    QCOMPARE(form.Label10->caption(), QStringLiteral("0A141E"));
    QList<Heard> shown = heardOf(QAccessible::ObjectShow);
    QCOMPARE(shown.size(), 1);
    QCOMPARE(shown[0].role, QAccessible::Notification);
    QCOMPARE(shown[0].name, QStringLiteral("Web hex code 0A141E"));
    QAccessibleInterface *announcer = QAccessible::queryAccessibleInterface(form.findChild<ui::Announcer *>());
    QVERIFY(announcer);
    QCOMPARE(announcer->parent()->object(), &form);
    QVERIFY(!announcer->state().invisible);

    heard.clear();
    QGuiApplication::clipboard()->setText(QStringLiteral("no color"));
    QTest::keyClick(form.farge, Qt::Key_V, Qt::ControlModifier);
    shown = heardOf(QAccessible::ObjectShow);
    QCOMPARE(shown.size(), 1);
    QCOMPARE(shown[0].object, QStringLiteral("pasteNotice"));
    QCOMPARE(shown[0].role, QAccessible::Notification);
    QCOMPARE(shown[0].name, QStringLiteral("Not a color: no color"));
    QCOMPARE(form.Label10->caption(), QStringLiteral("0A141E"));
}

// The swatch takes no focus; its double-click is its accessible action.
void TestAccessibility::swatchSetsTheBackgroundAsAnAction()
{
    Form1 &form = showMixer();
    mix(form, 10, 20, 30);
    QAccessibleInterface *swatch = QAccessible::queryAccessibleInterface(form.bilde);
    QVERIFY(!swatch->state().focusable);
    QAccessibleActionInterface *actions = swatch->actionInterface();
    QVERIFY(actions);
    const QString name = QStringLiteral("Set as background");
    QCOMPARE(actions->actionNames(), QStringList{name});
    QCOMPARE(actions->keyBindingsForAction(name), QStringList{QKeySequence(Qt::CTRL | Qt::Key_B).toString(
                                                     QKeySequence::NativeText)});
    QVERIFY(!form.Label14->isVisible());
    Listening listening;
    actions->doAction(name);
    QCOMPARE(form.backColor(), form.bilde->backColor());
    QVERIFY(form.Label14->isVisible());
    QCOMPARE(form.Label14->caption(), QStringLiteral("0A141E"));
    // Nothing changes where the focus is, so the new background is announced
    // (beside the readouts that show up).
    QStringList announced;
    for (const Heard &h : heardOf(QAccessible::ObjectShow)) {
        if (h.role == QAccessible::Notification)
            announced << h.name;
    }
    QCOMPARE(announced, QStringList{"Active background color 0A141E"});
    // The other readouts offer no such action.
    QVERIFY(QAccessible::queryAccessibleInterface(form.Label10)->actionInterface()->actionNames().isEmpty());
}

// The picture behind the controls is an image, described by its file name;
// without a picture a reader finds nothing there.
void TestAccessibility::backgroundPictureIsADescribedImage()
{
    Form1 &form = showMixer();
    QAccessibleInterface *image = QAccessible::queryAccessibleInterface(form.Image1);
    QCOMPARE(image->role(), QAccessible::Graphic);
    QVERIFY(image->state().invisible);

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QImage sky(40, 30, QImage::Format_RGB32);
    sky.fill(QColor(90, 160, 230));
    const QString path = dir.filePath(QStringLiteral("sky blue.jpg"));
    QVERIFY(sky.save(path));
    Form7 &picker = ui::Forms::show<Form7>();
    picker.Label2->setCaption(path);
    QTRY_VERIFY(form.Image1->hasPicture());

    image = QAccessible::queryAccessibleInterface(form.Image1);
    QVERIFY(!image->state().invisible);
    QCOMPARE(image->text(QAccessible::Name), QStringLiteral("Background picture"));
    QCOMPARE(image->text(QAccessible::Description), QStringLiteral("sky blue.jpg"));
    QAccessibleImageInterface *picture = image->imageInterface();
    QVERIFY(picture);
    QCOMPARE(picture->imageDescription(), QStringLiteral("sky blue.jpg"));
    QCOMPARE(picture->imageSize(), form.Image1->size());
}

QTEST_MAIN(TestAccessibility)
#include "tst_accessibility.moc"
