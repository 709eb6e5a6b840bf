// The line a color is typed in: it takes a text exactly as a paste of the same
// text does, keeps the last texts for Up and Down, and Escape changes nothing.
#include "../support/mixertest.h"

#include "ui/accessible.h"
#include "ui/forms.h"
#include "ui/mixer/form1.h"
#include "ui/mixer/taken.h"
#include "ui/mixer/typedline.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QMenu>
#include <QSignalSpy>
#include <QTest>

namespace {

using mixertest::keyTo;
using mixertest::showMixer;

QWidget *topLevel(const QString &name)
{
    for (QWidget *w : QApplication::topLevelWidgets()) {
        if (w->objectName() == name)
            return w;
    }
    return nullptr;
}

QString shownNotice()
{
    auto *notice = qobject_cast<QLabel *>(topLevel(QStringLiteral("pasteNotice")));
    return notice && notice->isVisible() ? notice->text() : QString();
}

QLineEdit *line()
{
    QWidget *w = topLevel(QStringLiteral("typedLine"));
    return w && w->isVisible() ? w->findChild<QLineEdit *>(QStringLiteral("typedColor")) : nullptr;
}

// What a text leaves behind: the mix, the notice, what the reader heard.
struct Outcome {
    QString web;
    QString notice;
    QString announced;
    bool operator==(const Outcome &) const = default;
};

Outcome outcome(Form1 &form)
{
    const auto *announcer = form.findChild<ui::Announcer *>();
    return {form.Label10->caption(), shownNotice(), announcer ? announcer->text() : QString()};
}

// Opens the line with its key and types the text into it.
QLineEdit *typeIn(Form1 &form, const QString &text)
{
    QTest::keyClick(&form, Qt::Key_L, Qt::ControlModifier);
    QLineEdit *l = line();
    if (!l || !QTest::qWaitForWindowActive(l->window()))
        return nullptr;
    QTest::keyClicks(l, text);
    return l;
}

} // namespace

namespace QTest {
template <>
char *toString(const Outcome &o)
{
    return qstrdup(qPrintable(QStringLiteral("#%1 notice \"%2\" heard \"%3\"").arg(o.web, o.notice, o.announced)));
}
} // namespace QTest

class tst_TypedLine : public QObject
{
    Q_OBJECT

private slots:
    void cleanup();

    void takenAsPasteTakesIt_data();
    void takenAsPasteTakesIt();
    void escapeChangesNothing();
    void openedFromTheMenus_data();
    void openedFromTheMenus();
    void upAndDownRecallTexts();
    void namedForTheReader();
};

void tst_TypedLine::cleanup()
{
    ui::Forms::unloadAll();
}

void tst_TypedLine::takenAsPasteTakesIt_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("taken");
    QTest::newRow("hex") << "#1e90ff" << true;
    QTest::newRow("three digits") << "#abc" << true;
    QTest::newRow("bare digits") << "102030" << true;
    QTest::newRow("named") << "rebeccapurple" << true;
    QTest::newRow("oklch") << "oklch(63.7% 0.237 25.331)" << true;
    QTest::newRow("alpha") << "rgb(0 128 0 / 25%)" << true;
    QTest::newRow("outside sRGB") << "color(display-p3 1 0 0)" << true;
    QTest::newRow("refused: currentcolor") << "currentcolor" << false;
    QTest::newRow("refused: var()") << "var(--brand)" << false;
    QTest::newRow("no color") << "blu" << false;
    QTest::newRow("blanks only") << "   " << false;
}

// The same text pasted on one mixer window and typed on another leaves both
// in the same state; the line closes on a color taken and stays, selected,
// on one turned away.
void tst_TypedLine::takenAsPasteTakesIt()
{
    QFETCH(QString, text);
    QFETCH(bool, taken);

    Form1 *pasted = &showMixer();
    keyTo(pasted->farge, 40);
    QGuiApplication::clipboard()->setText(text);
    QTest::keyClick(pasted, Qt::Key_V, Qt::ControlModifier);
    const Outcome byPaste = outcome(*pasted);
    ui::Forms::unloadAll();

    Form1 *form = &showMixer();
    keyTo(form->farge, 40);
    QSignalSpy spy(&ColorsTaken::instance(), &ColorsTaken::taken);
    QLineEdit *l = typeIn(*form, text);
    QVERIFY(l);
    QTest::keyClick(l, Qt::Key_Return);
    QCOMPARE(outcome(*form), byPaste);
    QCOMPARE(line() == nullptr, taken);
    QCOMPARE(spy.count(), taken ? 1 : 0);
    if (taken) {
        QCOMPARE(spy.first().at(0).value<core::ColorNumber>(),
                 core::colorNumber(form->farge->value(), form->farge1->value(), form->farge2->value()));
        QCOMPARE(spy.first().at(1).value<TakenHow>(), TakenHow::Typed);
        QCOMPARE(spy.first().at(2).toString(), text);
    } else {
        QCOMPARE(l->selectedText(), text);
    }
}

void tst_TypedLine::escapeChangesNothing()
{
    Form1 *form = &showMixer();
    keyTo(form->farge2, 7);
    const Outcome before = outcome(*form);
    QSignalSpy spy(&ColorsTaken::instance(), &ColorsTaken::taken);
    QSignalSpy red(form->farge, &ui::HScrollBar::Change);
    QLineEdit *l = typeIn(*form, QStringLiteral("#ff0000"));
    QVERIFY(l);
    QTest::keyClick(l, Qt::Key_Escape);
    QVERIFY(!line());
    QCOMPARE(outcome(*form), before);
    QCOMPARE(red.count(), 0);
    QCOMPARE(spy.count(), 0);
    // Opened again, it is empty.
    l = typeIn(*form, QString());
    QVERIFY(l);
    QCOMPARE(l->text(), QString());
    // Nothing typed: said so, nothing taken.
    QTest::keyClick(l, Qt::Key_Return);
    QCOMPARE(shownNotice(), QStringLiteral("Not a color: nothing was typed"));
    QCOMPARE(spy.count(), 0);
}

void tst_TypedLine::openedFromTheMenus_data()
{
    QTest::addColumn<QString>("control");
    QTest::newRow("swatch") << "bilde";
    QTest::newRow("VB hex code") << "Label8";
    QTest::newRow("web hex code") << "Label10";
}

void tst_TypedLine::openedFromTheMenus()
{
    QFETCH(QString, control);
    Form1 *form = &showMixer();
    auto *w = form->findChild<QWidget *>(control);
    QTest::mouseClick(form->windowHandle(), Qt::RightButton, {}, w->mapTo(form, w->rect().center()));
    QMenu *menu = nullptr;
    QTRY_VERIFY((menu = qobject_cast<QMenu *>(QApplication::activePopupWidget())));
    QAction *type = nullptr;
    for (QAction *a : menu->actions()) {
        if (a->text() == QStringLiteral("Type a color…"))
            type = a;
    }
    QVERIFY(type);
    QCOMPARE(type->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_L));
    QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(type).center());
    QTRY_VERIFY(line());
    QTRY_COMPARE(QApplication::focusWidget(), line());
    // Over the swatch's top edge, clear of the notice under it.
    const QRect swatch(form->bilde->mapToGlobal(QPoint()), form->bilde->size());
    QVERIFY(line()->window()->geometry().bottom() < swatch.top());
    QTest::keyClicks(line(), QStringLiteral("teal"));
    QTest::keyClick(line(), Qt::Key_Enter);
    QCOMPARE(form->Label10->caption(), QStringLiteral("008080"));
}

void tst_TypedLine::upAndDownRecallTexts()
{
    Form1 *form = &showMixer();
    const QStringList texts{"#111111", "nope", "#222222", "#111111"};
    for (const QString &t : texts) {
        QLineEdit *l = typeIn(*form, t);
        QVERIFY(l);
        QTest::keyClick(l, Qt::Key_Return);
        if (line())
            QTest::keyClick(line(), Qt::Key_Escape);
    }
    QLineEdit *l = typeIn(*form, QStringLiteral("#33"));
    QVERIFY(l);
    // Newest first, each text once, what is being typed kept for the way back.
    const QStringList expected{"#111111", "#222222", "nope"};
    for (const QString &t : expected) {
        QTest::keyClick(l, Qt::Key_Up);
        QCOMPARE(l->text(), t);
    }
    QTest::keyClick(l, Qt::Key_Up);
    QCOMPARE(l->text(), QStringLiteral("nope")); // the oldest stays
    QTest::keyClick(l, Qt::Key_Down);
    QCOMPARE(l->text(), QStringLiteral("#222222"));
    QTest::keyClick(l, Qt::Key_Down);
    QTest::keyClick(l, Qt::Key_Down);
    QCOMPARE(l->text(), QStringLiteral("#33"));
    QTest::keyClick(l, Qt::Key_Down);
    QCOMPARE(l->text(), QStringLiteral("#33"));
    QTest::keyClick(l, Qt::Key_Escape);

    // No more than the last ten.
    for (int i = 0; i < TypedLine::kept + 3; ++i) {
        l = typeIn(*form, QStringLiteral("#0000%1").arg(i, 2, 10, QLatin1Char('0')));
        QTest::keyClick(l, Qt::Key_Return);
    }
    l = typeIn(*form, QString());
    for (int i = 0; i < TypedLine::kept + 3; ++i)
        QTest::keyClick(l, Qt::Key_Up);
    QCOMPARE(l->text(), QStringLiteral("#000003"));
}

// A reader hears the line's name as the focus comes to it, and the result as
// a paste's: the new code, or the notice.
void tst_TypedLine::namedForTheReader()
{
    Form1 *form = &showMixer();
    QLineEdit *l = typeIn(*form, QStringLiteral("#0a141e"));
    QVERIFY(l);
    QCOMPARE(l->accessibleName(), TypedLine::name);
    QCOMPARE(l->window()->windowTitle(), TypedLine::name);
    QVERIFY(!l->accessibleDescription().isEmpty());
    QTest::keyClick(l, Qt::Key_Return);
    QCOMPARE(form->findChild<ui::Announcer *>()->text(), QStringLiteral("Web hex code 0A141E"));
}

QTEST_MAIN(tst_TypedLine)
#include "tst_typedline.moc"
