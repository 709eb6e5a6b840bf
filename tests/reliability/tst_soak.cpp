// Many lives and deaths of every window, and many slider changes, in one process.
// Nothing may be left behind: the top-level widgets come back to the same count
// after every round, and the sanitizer build's LeakSanitizer checks the rest at exit.

#include "ui/forms.h"
#include "ui/mixer/form1.h"

#include "../support/loadedwindows.h"

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QPushButton>
#include <QTest>

#include <unistd.h>

#include <fstream>

namespace {

// The counts come from the build (smaller under the sanitizers) and can be raised
// for a longer run through the environment.
int countFrom(const char *variable, int built)
{
    bool ok = false;
    const int n = qEnvironmentVariableIntValue(variable, &ok);
    return ok && n > 0 ? n : built;
}

// AddressSanitizer keeps freed memory in quarantine, so growth says nothing there.
#ifdef TINTORAMA_SANITIZED
constexpr const char *memoryNote = " (sanitized build: freed memory stays in quarantine)";
#else
constexpr const char *memoryNote = "";
#endif

long residentKiB()
{
    std::ifstream statm("/proc/self/statm");
    long size = 0;
    long resident = 0;
    statm >> size >> resident;
    return resident * (sysconf(_SC_PAGESIZE) / 1024);
}

// Runs what deleteLater() left, as the event loop does once a handler returns.
void settle()
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

QList<QWidget *> visibleWindowsBut(const QWidget *mixer)
{
    QList<QWidget *> shown;
    for (QWidget *w : QApplication::topLevelWidgets()) {
        if (w != mixer && w->isVisible() && qobject_cast<ui::Form *>(w))
            shown.append(w);
    }
    return shown;
}

// The menu commands that open a window: every item of File but the separators and Exit.
QList<QAction *> windowCommands(const Form1 &mixer)
{
    QList<QAction *> commands;
    for (QAction *a : mixer.mnu_hjelp->actions()) {
        if (!a->isSeparator() && a != mixer.mnu_exit)
            commands.append(a);
    }
    return commands;
}

// One way to end a window's life: its close button, or one of its own buttons.
struct Ending
{
    QAction *command;
    int button; // -1: the close button
};

} // namespace

class tst_Soak : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();
    void windowsOpenAndCloseWithoutResidue();
    void sliderChangesWithoutResidue();

private:
    // Opens a window by its command, ends it the given way, and closes whatever
    // that ending opened in turn, so that only the mixer window stays shown.
    void live(Form1 &mixer, const Ending &ending, bool byKeyboard, bool followUpByButton);
    QList<Ending> endings(Form1 &mixer);
};

QtMessageHandler passOn = nullptr;

// The offscreen platform says so at every show() and every menu it opens;
// thousands of them would bury everything else the run prints.
void dropPlatformNotices(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    if (type == QtWarningMsg && message.startsWith(QLatin1String("This plugin does not support ")))
        return;
    passOn(type, context, message);
}

void tst_Soak::initTestCase()
{
    passOn = qInstallMessageHandler(dropPlatformNotices);
}

void tst_Soak::cleanup()
{
    ui::Forms::unloadAll();
}

QList<Ending> tst_Soak::endings(Form1 &mixer)
{
    QList<Ending> all;
    for (QAction *command : windowCommands(mixer)) {
        all.append({command, -1});
        command->trigger();
        const QList<QWidget *> shown = visibleWindowsBut(&mixer);
        const int buttons = shown.isEmpty() ? 0 : int(shown.first()->findChildren<QPushButton *>().size());
        for (int b = 0; b < buttons; ++b)
            all.append({command, b});
        for (QWidget *w : shown)
            w->close();
        settle();
    }
    return all;
}

void tst_Soak::live(Form1 &mixer, const Ending &ending, bool byKeyboard, bool followUpByButton)
{
    if (byKeyboard) {
        // The same command through the menu bar: Alt+F, then the item's access key.
        // Shortcuts go to the active window only.
        mixer.activateWindow();
        QTRY_VERIFY(mixer.isActiveWindow());
        QTest::keyClick(&mixer, Qt::Key_F, Qt::AltModifier);
        QTRY_VERIFY(mixer.mnu_hjelp->isVisible());
        const QString caption = ending.command->text();
        const qsizetype amp = caption.indexOf(u'&');
        QVERIFY(amp >= 0);
        QTest::keyClick(mixer.mnu_hjelp, caption.at(amp + 1).toLatin1());
        QTRY_VERIFY(!mixer.mnu_hjelp->isVisible());
    } else {
        ending.command->trigger();
    }
    const QList<QWidget *> shown = visibleWindowsBut(&mixer);
    QVERIFY2(!shown.isEmpty(), qPrintable(ending.command->objectName() + QStringLiteral(" showed no window")));
    QWidget *window = shown.first();
    if (ending.button >= 0) {
        const QList<QPushButton *> buttons = window->findChildren<QPushButton *>();
        QVERIFY(ending.button < buttons.size());
        QTest::mouseClick(buttons.at(ending.button), Qt::LeftButton);
    } else {
        QVERIFY(window->close());
    }
    // A window that this ending opened in turn (a usage page after the language
    // chooser) ends by its own first button or by its close button, by turns.
    for (QWidget *w : visibleWindowsBut(&mixer)) {
        const QList<QPushButton *> buttons = w->findChildren<QPushButton *>();
        if (followUpByButton && !buttons.isEmpty())
            QTest::mouseClick(buttons.first(), Qt::LeftButton);
        else
            w->close();
    }
    settle();
    QVERIFY(visibleWindowsBut(&mixer).isEmpty());
}

void tst_Soak::windowsOpenAndCloseWithoutResidue()
{
    const int cycles = countFrom("TINTORAMA_SOAK_CYCLES", TINTORAMA_SOAK_CYCLES);
    Form1 &mixer = ui::Forms::show<Form1>();
    QVERIFY(QTest::qWaitForWindowExposed(&mixer));

    // A first round of every ending, so that lazily built parts of Qt (styles,
    // fonts, menus) exist before anything is counted.
    const QList<Ending> all = endings(mixer);
    QVERIFY(!all.isEmpty());
    for (const Ending &e : all) {
        live(mixer, e, false, false);
        if (QTest::currentTestFailed())
            return;
        live(mixer, e, false, true);
        if (QTest::currentTestFailed())
            return;
    }
    QStringList described;
    for (const Ending &e : all) {
        described.append(e.command->objectName() + u' ' +
                         (e.button < 0 ? QStringLiteral("close button") : QStringLiteral("button %1").arg(e.button)));
    }
    qInfo("soak endings: %s", qPrintable(described.join(QStringLiteral(", "))));
    const QStringList loaded = testsupport::loadedWindows();
    const qsizetype topLevels = QApplication::topLevelWidgets().size();
    const long before = residentKiB();

    // Memory is also read half-way: the allocator settles in the first half, and
    // growth in the second half would be a leak.
    long halfway = before;
    int done = 0;
    while (done < cycles) {
        for (const Ending &e : all) {
            // One life in a hundred goes through the keyboard, which is slower.
            live(mixer, e, done % 100 == 0, done / all.size() % 2 == 1);
            if (QTest::currentTestFailed())
                return;
            if (++done == cycles / 2)
                halfway = residentKiB();
            if (done == cycles)
                break;
        }
        QCOMPARE(QApplication::topLevelWidgets().size(), topLevels);
        QCOMPARE(testsupport::loadedWindows(), loaded);
    }
    const long after = residentKiB();
    qInfo("soak: %d window open/close cycles over %lld endings; resident memory %ld KiB -> %ld KiB (%+ld KiB), "
          "%+ld KiB in the second half%s",
          done, static_cast<long long>(all.size()), before, after, after - before, after - halfway, memoryNote);
}

void tst_Soak::sliderChangesWithoutResidue()
{
    const int changes = countFrom("TINTORAMA_SOAK_SLIDER_CHANGES", TINTORAMA_SOAK_SLIDER_CHANGES);
    Form1 &mixer = ui::Forms::show<Form1>();
    QVERIFY(QTest::qWaitForWindowExposed(&mixer));
    ui::HScrollBar *const sliders[] = {mixer.farge, mixer.farge1, mixer.farge2};
    // A plain count: a spy would keep every emission and grow by itself.
    int emitted = 0;
    for (ui::HScrollBar *slider : sliders)
        connect(slider, &ui::HScrollBar::Change, this, [&emitted] { ++emitted; });
    const qsizetype topLevels = QApplication::topLevelWidgets().size();
    const long before = residentKiB();

    // Each slider in turn runs up to its end by arrows and track steps and back
    // down again, so that every key press is a real change.
    int done = 0;
    int round = 0;
    while (done < changes) {
        ui::HScrollBar *slider = sliders[round % 3];
        slider->setFocus();
        const bool up = slider->value() == 0;
        while (done < changes && slider->value() != (up ? slider->maximum() : 0)) {
            if (done % 4 == 3)
                slider->triggerAction(up ? QAbstractSlider::SliderPageStepAdd : QAbstractSlider::SliderPageStepSub);
            else
                QTest::keyClick(slider, up ? Qt::Key_Right : Qt::Key_Left);
            ++done;
        }
        ++round;
    }
    settle();
    const long after = residentKiB();

    QCOMPARE(emitted, done);
    QCOMPARE(mixer.Label1->caption(), QString::number(mixer.farge->value()));
    QCOMPARE(mixer.Label3->caption(), QString::number(mixer.farge2->value()));
    QCOMPARE(QApplication::topLevelWidgets().size(), topLevels);
    qInfo("soak: %d slider changes; resident memory %ld KiB -> %ld KiB (%+ld KiB)%s", done, before, after,
          after - before, memoryNote);
}

QTEST_MAIN(tst_Soak)
#include "tst_soak.moc"
