#include "app/beside.h"
#include "app/commands/command.h"
#include "app/display.h"
#include "app/sessionbus.h"
#include "ui/accessible.h"
#include "ui/buildinfo.h"
#include "ui/colors/history.h"
#include "ui/forms.h"
#include "ui/mixer/form1.h"
#include "ui/nofonts.h"
#include "ui/programstyle.h"

#include <QApplication>
#include <QDBusConnection>

#include <fontconfig/fontconfig.h>

#include <optional>

int main(int argc, char *argv[])
{
    // "tintorama COMMAND ..." runs a command for scripts; without one the
    // mixer window starts as always.
    if (commands::wanted(argc, argv))
        return commands::dispatch(argc, argv);
    display::refuseUnusableScale();
    display::choosePlatform(argc, argv);
    // Fontconfig reads its configuration files before the first text can be
    // laid out, and that reading is the longest step of the start. It needs
    // nothing of the display, so it runs while the connection to the display
    // is made; Qt then finds it done.
    start::Beside fontconfig([] { FcInit(); });
    // Before anything of Qt's connects to the session bus.
    sessionbus::goOnWithoutSilentBus();
    std::optional<display::StartGuard> starting(std::in_place);
    QApplication app(argc, argv);
    fontconfig.join();
    display::requireScreen();
    starting.reset();
    // Qt's bridge to assistive technology connects to the session bus as soon
    // as the mixer window names its controls for the screen reader. That
    // connection (or finding that there is no bus) is made meanwhile, while
    // the rest of the window is built.
    start::Beside sessionBus([] { QDBusConnection::sessionBus(); });
    QApplication::setApplicationName(QStringLiteral("Tintorama"));
    // Lets the desktop match the window to its menu entry and icon.
    QGuiApplication::setDesktopFileName(QStringLiteral(TINTORAMA_APP_ID));
    // The mixer window stays up until File, Exit; hidden windows do not keep the program alive.
    QApplication::setQuitOnLastWindowClosed(false);
    ui::useProgramStyle();
    ui::installAccessibleFactory();

    Form1 &mixer = ui::Forms::show<Form1>();
    // Without fonts every text is boxes: said once, in words that still show.
    ui::sayWhenThereAreNoFonts(&mixer);
    // Every color the user takes is kept from here on.
    installHistoryListener();
    sessionBus.join();
    // However the mixer window goes (Alt+F4, the window manager's close, a
    // destroy from outside), the program ends as File, Exit ends it.
    QObject::connect(&mixer, &QObject::destroyed, &app, &ui::Forms::end);
    const int status = QApplication::exec();
    ui::Forms::unloadAll();
    return status;
}
