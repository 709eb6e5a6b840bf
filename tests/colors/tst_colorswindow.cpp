/*
 * Drives the colors window and the mixer with keys, clicks and drops, then compares the widgets
 * with the program's own ColorStore. The store is one object for the whole run: initTestCase()
 * moves it into a temporary folder before its first use, init() empties it before each test, and
 * cleanup() unloads the windows afterwards. A color taken in the mixer is expected in the store
 * first and then in the window's list, which may follow a moment later. Tests that meet a message
 * box arrange its answer before the click that opens it.
 */
#include "../support/mixertest.h"

#include "core/csscolor.h"
#include "ui/colors/colorswindow.h"
#include "ui/colors/history.h"
#include "ui/eyedropper/eyedropper.h"
#include "ui/forms.h"
#include "ui/mixer/form1.h"
#include "ui/store/colorstore.h"

#include <QAccessible>
#include <QApplication>
#include <QClipboard>
#include <QDropEvent>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMessageBox>
#include <QMimeData>
#include <QPushButton>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

using mixertest::keyTo;
using mixertest::showMixer;
using store::ColorStore;

namespace {

QStringList codes(const std::vector<store::HistoryEntry> &entries)
{
    QStringList list;
    for (const auto &e : entries)
        list << store::hexOf(e.color) + QLatin1Char(' ') + e.how;
    return list;
}

// Null while the window is not loaded, and again after it has closed, so the tests ask anew
// instead of keeping the pointer across a close.
ColorsWindow *colorsWindow()
{
    return ui::Forms::loaded<ColorsWindow>();
}

// Answers the next message box that asks, with the given button.
void answerNextBox(QMessageBox::StandardButton answer)
{
    // Call this before the click: the box runs its own event loop inside the click, and the zero
    // timer fires in that loop, once the box is up.
    QTimer::singleShot(0, [answer] {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        QVERIFY(box);
        QTest::mouseClick(box->button(answer), Qt::LeftButton);
    });
}

void drop(QWidget *target, const QList<QUrl> &urls)
{
    // sendEvent() delivers at once, so the data may live on this stack frame.
    QMimeData data;
    data.setUrls(urls);
    const QPointF at = target->rect().center();
    QDragEnterEvent enter(at.toPoint(), Qt::CopyAction, &data, Qt::LeftButton, {});
    QApplication::sendEvent(target, &enter);
    // As in a real drag, a target that refuses the entering drag does not receive the drop.
    if (!enter.isAccepted())
        return;
    QDropEvent dropped(at, Qt::CopyAction, &data, Qt::LeftButton, {});
    QApplication::sendEvent(target, &dropped);
}

} // namespace

class tst_ColorsWindow : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void everyColorTakenIsKept();
    void opensFromTheMenuAndItsKey();
    void takeAgainCopyRemove();
    void clearAsksFirst();
    void palettesByKeyboard();
    void dropImports_data();
    void dropImports();
    void readerFindsEveryControl();

private:
    QTemporaryDir m_data;
};

void tst_ColorsWindow::initTestCase()
{
    // The program's store, in a folder of the test's own.
    qputenv("XDG_DATA_HOME", QFile::encodeName(m_data.path()));
    QVERIFY(ColorStore::program().isOn());
    // init() deletes all colors of this store, so the run must stop here if the path lies outside
    // the test's folder; Qt Test runs no test once initTestCase() has failed.
    QVERIFY(ColorStore::program().path().startsWith(m_data.path()));
    installHistoryListener();
}

void tst_ColorsWindow::init()
{
    ColorStore &s = ColorStore::program();
    s.clearHistory();
    for (const auto &p : s.palettes())
        s.deletePalette(p.id);
}

void tst_ColorsWindow::cleanup()
{
    // A menu left open by a failed test would keep taking the input, so it is closed before the
    // windows go.
    if (QWidget *popup = QApplication::activePopupWidget())
        popup->close();
    ui::Forms::unloadAll();
}

// Paste, copy and background are kept as they happen; sliders alone add nothing.
void tst_ColorsWindow::everyColorTakenIsKept()
{
    Form1 &form = showMixer();
    // Open beside the mixer, the window shows each color as it is taken.
    ColorsWindow &w = ui::Forms::show<ColorsWindow>();
    QCOMPARE(w.historyList->count(), 0);
    // The colors window was shown last and took the activation, so the mixer needs it back for its
    // shortcut keys to work.
    form.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&form));
    QGuiApplication::clipboard()->setText(QStringLiteral("rgb(255 128 0)"));
    QTest::keyClick(&form, Qt::Key_V, Qt::ControlModifier);
    // The paste left 255, 128, 0; these two moves make it 250, 128, 10, or #fa800a, and add no
    // entry by themselves.
    keyTo(form.farge2, 10);
    keyTo(form.farge, 250);
    QVERIFY(ColorStore::program().history().size() == 1);
    QTest::mouseDClick(form.bilde, Qt::LeftButton);
    // The same color again, by the key: no second entry.
    QTest::keyClick(&form, Qt::Key_B, Qt::ControlModifier);
    // With green at 0 the mix is #fa000a, a new color, so the copy is recorded as its own entry.
    keyTo(form.farge1, 0);
    QTest::keyClick(&form, Qt::Key_C, Qt::ControlModifier);
    // A pick from the screen, as the picker hands it over.
    auto *picker = form.findChild<Eyedropper *>();
    QVERIFY(picker);
    emit picker->picked(QColor(1, 2, 3));
    QCOMPARE(form.Label10->caption(), QStringLiteral("010203"));
    const auto h = ColorStore::program().history();
    QCOMPARE(codes(h), (QStringList{"#010203 picked", "#fa000a copied", "#fa800a background", "#ff8000 pasted"}));
    QCOMPARE(h[3].text, QStringLiteral("rgb(255 128 0)"));
    // The window may fill its list after control has returned to the event loop, so this waits for
    // it.
    QTRY_COMPARE(w.historyList->count(), 4);
    QVERIFY(w.historyList->item(0)->text().startsWith(QLatin1String("#010203 picked")));
    QCOMPARE(h[1].text, QStringLiteral("#FA000A"));
}

void tst_ColorsWindow::opensFromTheMenuAndItsKey()
{
    Form1 &form = showMixer();
    auto *open = form.findChild<QAction *>(QStringLiteral("openColors"));
    QVERIFY(open);
    QCOMPARE(open->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_H));
    // Qt can hide shortcuts in context menus, so the menu entry has to ask for its key to be
    // shown.
    QVERIFY(open->isShortcutVisibleInContextMenu());
    QTest::keyClick(&form, Qt::Key_H, Qt::ControlModifier);
    QTRY_VERIFY(colorsWindow() && colorsWindow()->isVisible());
    ColorsWindow *w = colorsWindow();
    QCOMPARE(w->windowTitle(), QStringLiteral("Colors"));
    QVERIFY(QTest::qWaitForWindowActive(w));
    // Escape closes it, and the mixer is active again.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    // Closing also unloads the form, so the lookup gives null and not just a hidden window.
    QTRY_VERIFY(!colorsWindow());
    QTRY_COMPARE(QApplication::activeWindow(), &form);
}

void tst_ColorsWindow::takeAgainCopyRemove()
{
    ColorStore &s = ColorStore::program();
    // Blue sits in the high byte, so 0x778899 is shown as #998877, and being added last it heads
    // the list.
    for (core::ColorNumber c : {0x112233, 0x445566, 0x778899})
        s.addHistory(c, QStringLiteral("typed"));
    Form1 &form = showMixer();
    QTest::keyClick(&form, Qt::Key_H, Qt::ControlModifier);
    QTRY_VERIFY(colorsWindow() && colorsWindow()->isActiveWindow());
    ColorsWindow *w = colorsWindow();
    QListWidget *list = w->historyList;
    QCOMPARE(list->count(), 3);
    QVERIFY(list->item(0)->text().startsWith(QLatin1String("#998877 typed")));
    list->setFocus();
    QTest::keyClick(list, Qt::Key_Down);
    QCOMPARE(list->currentRow(), 1);

    // Return takes it: the sliders move, one by one, as a paste moves them.
    QSignalSpy red(form.farge, &QScrollBar::valueChanged);
    QTest::keyClick(list, Qt::Key_Return);
    QCOMPARE(form.farge->value(), 0x66);
    QCOMPARE(form.farge1->value(), 0x55);
    QCOMPARE(form.farge2->value(), 0x44);
    QCOMPARE(form.Label10->caption(), QStringLiteral("665544"));
    // One signal means red went straight to 0x66 in a single step, not through the values between.
    QCOMPARE(red.count(), 1);

    QTest::keyClick(list, Qt::Key_C, Qt::ControlModifier);
    QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("#665544"));
    // Other notations from the Copy button's menu.
    w->historyCopy->menu()->popup(QPoint());
    // popup() returns at once, unlike exec(), so the test can go on and read the open menu.
    QTRY_VERIFY(w->historyCopy->menu()->isVisible());
    QStringList texts;
    for (QAction *a : w->historyCopy->menu()->actions())
        texts << a->text();
    // For 102, 85, 68 the HSL lightness is (102 + 68) / 2 / 255 = 33.3%, the saturation 34 / 170 =
    // 20% and the hue 60 times 17 / 34 = 30.
    QCOMPARE(texts, (QStringList{"Copy #665544", "Copy 445566", "Copy rgb(102 85 68)", "Copy hsl(30 20% 33.3%)",
                                 "Copy " + QString::fromStdString(core::oklchNotation(0x445566))}));
    w->historyCopy->menu()->close();

    QTest::keyClick(list, Qt::Key_Delete);
    QCOMPARE(list->count(), 2);
    QCOMPARE(codes(s.history()), (QStringList{"#998877 typed", "#332211 typed"}));
    // The row number stays, so the current entry is now #332211, which moved up into the gap.
    QCOMPARE(list->currentRow(), 1);
}

void tst_ColorsWindow::clearAsksFirst()
{
    ColorStore &s = ColorStore::program();
    s.addHistory(1, QStringLiteral("typed"));
    s.addHistory(2, QStringLiteral("typed"));
    showMixer();
    ColorsWindow &w = ui::Forms::show<ColorsWindow>();
    answerNextBox(QMessageBox::No);
    QTest::mouseClick(w.historyClear, Qt::LeftButton);
    QCOMPARE(s.history().size(), std::size_t(2));
    answerNextBox(QMessageBox::Yes);
    QTest::mouseClick(w.historyClear, Qt::LeftButton);
    QVERIFY(s.history().empty());
    QCOMPARE(w.historyList->count(), 0);
    QVERIFY(!w.historyClear->isEnabled());
    QVERIFY(!w.historyTake->isEnabled());
}

// A palette made, named, filled with the mix, reordered and its color named,
// all from the keyboard.
void tst_ColorsWindow::palettesByKeyboard()
{
    Form1 &form = showMixer();
    keyTo(form.farge, 255);
    ColorsWindow &w = ui::Forms::show<ColorsWindow>();
    QVERIFY(QTest::qWaitForWindowActive(&w));
    QTest::keyClick(&w, Qt::Key_P, Qt::AltModifier); // the Palettes tab
    QCOMPARE(w.tabs->currentIndex(), 1);
    QTest::keyClick(&w, Qt::Key_N, Qt::AltModifier); // New palette: named in place
    QTRY_VERIFY(qobject_cast<QLineEdit *>(QApplication::focusWidget()));
    auto *editor = qobject_cast<QLineEdit *>(QApplication::focusWidget());
    // Selecting all first makes the typed text replace whatever name the editor opened with.
    editor->selectAll();
    QTest::keyClicks(editor, QStringLiteral("Site"));
    QTest::keyClick(editor, Qt::Key_Return);
    QTRY_COMPARE(ColorStore::program().palettes().front().name, QStringLiteral("Site"));

    // An access key clicks its button as a click looks: a moment later.
    QTest::keyClick(&w, Qt::Key_M, Qt::AltModifier); // Add the mix
    QTRY_COMPARE(w.colorList->count(), 1);
    keyTo(form.farge1, 255);
    QTest::keyClick(&w, Qt::Key_M, Qt::AltModifier);
    QTRY_COMPARE(w.colorList->count(), 2);
    QCOMPARE(w.colorList->currentRow(), 1);
    w.colorList->setFocus();
    // Alt+Up carries the current color up: yellow, added second, moves above red, and the
    // selection goes with it.
    QTest::keyClick(w.colorList, Qt::Key_Up, Qt::AltModifier);
    QCOMPARE(w.colorList->currentRow(), 0);
    QTest::keyClick(w.colorList, Qt::Key_F2);
    // The list makes a new editor for each edit, so the earlier pointer must not be used again.
    editor = qobject_cast<QLineEdit *>(QApplication::focusWidget());
    QVERIFY(editor);
    editor->selectAll();
    QTest::keyClicks(editor, QStringLiteral("Highlight"));
    QTest::keyClick(editor, Qt::Key_Return);
    QTRY_COMPARE(w.colorList->item(0)->text(), QStringLiteral("#FFFF00  Highlight"));
    const auto p = ColorStore::program().palette(QStringLiteral("Site"));
    QCOMPARE(p->colors.size(), std::size_t(2));
    QCOMPARE(store::hexOf(p->colors[0].color), QStringLiteral("#ffff00"));
    QCOMPARE(p->colors[0].name, QStringLiteral("Highlight"));
    QCOMPARE(store::hexOf(p->colors[1].color), QStringLiteral("#ff0000"));

    // Add to palette from the history.
    ColorStore::program().addHistory(0x010203, QStringLiteral("typed"));
    // The entry was put straight into the store, so the window is told to read it again.
    w.reload();
    w.tabs->setCurrentIndex(0);
    w.historyList->setCurrentRow(0);
    QMenu *add = w.historyAdd->menu();
    add->popup(QPoint());
    QTRY_VERIFY(add->isVisible());
    QCOMPARE(add->actions().first()->text(), QStringLiteral("Site"));
    add->actions().first()->trigger();
    QCOMPARE(ColorStore::program().palette(QStringLiteral("Site"))->colors.size(), std::size_t(3));

    answerNextBox(QMessageBox::Yes);
    // The delete button lies on the Palettes tab, which must be showing for a click to reach it.
    w.tabs->setCurrentIndex(1);
    QTest::mouseClick(w.paletteDelete, Qt::LeftButton);
    QVERIFY(ColorStore::program().palettes().empty());
}

void tst_ColorsWindow::dropImports_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("palettes");
    QTest::addColumn<QString>("said");
    QTest::newRow("a palette") << QByteArray("GIMP Palette\nName: Dropped\n1 2 3 a\n4 5 6 b\n") << "drop.gpl" << 1
                               << "Imported 2 colors as the palette \u201CDropped\u201D";
    QTest::newRow("a bad row") << QByteArray("GIMP Palette\n1 2 3 a\n\n4 5 z\n") << "drop.gpl" << 0
                               << "Not imported: drop.gpl, line 4: not a color row";
    // The file's name decides here: the contents would be a palette, yet nothing is imported and
    // no message appears.
    QTest::newRow("not a palette's name") << QByteArray("GIMP Palette\n1 2 3\n") << "drop.txt" << 0 << "";
}

void tst_ColorsWindow::dropImports()
{
    QFETCH(QByteArray, file);
    QFETCH(QString, name);
    QFETCH(int, palettes);
    QFETCH(QString, said);
    QTemporaryDir dir;
    QFile f(dir.filePath(name));
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(file);
    f.close();
    showMixer();
    ColorsWindow &w = ui::Forms::show<ColorsWindow>();
    drop(&w, {QUrl::fromLocalFile(f.fileName())});
    QCOMPARE(int(ColorStore::program().palettes().size()), palettes);
    // A text always starts with the empty string, so an expected silence needs its own test for
    // emptiness.
    QVERIFY2(said.isEmpty() ? w.status->text().isEmpty() : w.status->text().startsWith(said), qPrintable(w.status->text()));
    QCOMPARE(w.paletteList->count(), palettes);
}

// What a screen reader finds: a dialog named "Colors", every control named,
// each list's entries read as their text, and Tab reaching every control.
void tst_ColorsWindow::readerFindsEveryControl()
{
    // With an entry in the history its buttons are enabled; Tab skips disabled ones.
    ColorStore::program().addHistory(0x00FF00, QStringLiteral("picked"));
    ColorStore::program().importPalette(QStringLiteral("P"), {{0x0000FF, "Alert"}});
    showMixer();
    ColorsWindow &w = ui::Forms::show<ColorsWindow>();
    QVERIFY(QTest::qWaitForWindowActive(&w));
    QAccessibleInterface *window = QAccessible::queryAccessibleInterface(&w);
    QCOMPARE(window->role(), QAccessible::Dialog);
    QCOMPARE(window->text(QAccessible::Name), QStringLiteral("Colors"));
    const QAccessibleInterface *list = QAccessible::queryAccessibleInterface(w.historyList);
    QCOMPARE(list->text(QAccessible::Name), QStringLiteral("History, newest first"));
    QVERIFY(list->childCount() >= 1);
    QVERIFY(list->child(0)->text(QAccessible::Name).startsWith(QLatin1String("#00FF00 picked")));
    for (QPushButton *b : w.findChildren<QPushButton *>()) {
        const QAccessibleInterface *a = QAccessible::queryAccessibleInterface(b);
        QVERIFY2(!a->text(QAccessible::Name).isEmpty(), qPrintable(b->objectName()));
    }
    // Tab goes round every enabled control on the tab shown.
    QSet<QWidget *> reached;
    w.tabs->setFocus();
    // Thirty steps are more than the controls checked below, so the focus goes round; the set
    // ignores repeated visits.
    for (int i = 0; i < 30; ++i) {
        reached.insert(QApplication::focusWidget());
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    }
    // QTabWidget passes its focus to its tab bar, so the bar is looked for and not the tab widget.
    for (QWidget *c : std::initializer_list<QWidget *>{w.tabs->tabBar(), w.historyList, w.historyTake, w.historyCopy,
                                                       w.historyAdd, w.historyRemove, w.historyClear})
        QVERIFY2(reached.contains(c), qPrintable(c->objectName()));
}

QTEST_MAIN(tst_ColorsWindow)
#include "tst_colorswindow.moc"
