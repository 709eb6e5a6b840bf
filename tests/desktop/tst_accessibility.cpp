// What a screen reader finds in each window: walking the accessibility tree
// from the window down, every control a user can reach or read has a role and
// a name; the sliders say which channel they set and give their value.

#include "../mixer/mixertest.h"

#include "ui/label.h"
#include "ui/pages/form2.h"
#include "ui/pages/form3.h"
#include "ui/pages/form4.h"
#include "ui/pages/form5.h"
#include "ui/pages/form6.h"
#include "ui/pages/howto.h"
#include "ui/picker/form7.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractSlider>
#include <QAccessible>
#include <QAction>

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
    void cleanup() { ui::Forms::unloadAll(); }

    void everyControlIsNamed_data();
    void everyControlIsNamed();
    void slidersSayTheirChannelAndValue_data();
    void slidersSayTheirChannelAndValue();
    void shownBackgroundReadoutIsNamed();
    void readoutsSayWhatTheyShowAndTheirValue_data();
    void readoutsSayWhatTheyShowAndTheirValue();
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

void TestAccessibility::readoutsSayWhatTheyShowAndTheirValue_data()
{
    QTest::addColumn<QString>("readout");
    QTest::addColumn<QString>("what");
    QTest::addColumn<QString>("shown");
    // After the mix R 10, G 20, B 30 and a double-click on the swatch.
    QTest::newRow("red value") << "Label1" << "Red" << "10";
    QTest::newRow("green value") << "Label2" << "Green" << "20";
    QTest::newRow("blue value") << "Label3" << "Blue" << "30";
    QTest::newRow("BGR hex code") << "Label8" << "VB" << "1E140A";
    QTest::newRow("web hex code") << "Label10" << "Web" << "0A141E";
    QTest::newRow("active background") << "Label14" << "background" << "0A141E";
}

// A name alone tells which readout it is; a screen reader also has to reach
// the caption it shows, in its name, value or description.
void TestAccessibility::readoutsSayWhatTheyShowAndTheirValue()
{
    QFETCH(QString, readout);
    QFETCH(QString, what);
    QFETCH(QString, shown);
    Form1 &form = showMixer();
    mix(form, 10, 20, 30);
    QTest::mouseDClick(form.bilde, Qt::LeftButton);
    auto *label = form.client()->findChild<ui::Label *>(readout);
    QVERIFY(label);
    QTRY_VERIFY(label->isVisible());
    QCOMPARE(label->caption(), shown);

    QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(label);
    QVERIFY(iface);
    const QString name = iface->text(QAccessible::Name);
    QVERIFY2(name.contains(what), qPrintable(name));
    const QString spoken = QStringList{name, iface->text(QAccessible::Value), iface->text(QAccessible::Description)}
                               .join(QLatin1Char(' '));
    QVERIFY2(spoken.contains(shown), qPrintable(spoken));
}

QTEST_MAIN(TestAccessibility)
#include "tst_accessibility.moc"
