#include "app/display.h"
#include "ui/buildinfo.h"
#include "ui/forms.h"
#include "ui/mixer/form1.h"
#include "ui/programstyle.h"

#include <QApplication>
#include <QDBusConnection>

#include <fontconfig/fontconfig.h>

#include <optional>
#include <thread>

#include <sys/resource.h>
#include <unistd.h>

namespace {

// Runs a step of the start beside the main thread, at the lowest priority, so
// that it takes only the time the main thread leaves while it waits for the
// display; where the main thread has a processor to itself, it loses nothing.
std::thread beside(void (*step)())
{
    return std::thread([step] {
        setpriority(PRIO_PROCESS, id_t(gettid()), 19);
        step();
    });
}

} // namespace

int main(int argc, char *argv[])
{
    display::choosePlatform(argc, argv);
    // Fontconfig reads its configuration files before the first text can be
    // laid out, and that reading is the longest step of the start. It needs
    // nothing of the display, so it runs while the connection to the display
    // is made; Qt then finds it done.
    std::thread fontconfig = beside([] { FcInit(); });
    std::optional<display::StartGuard> starting(std::in_place);
    QApplication app(argc, argv);
    fontconfig.join();
    display::requireScreen();
    starting.reset();
    // Qt's bridge to assistive technology connects to the session bus as soon
    // as the mixer window names its controls for the screen reader. That
    // connection (or finding that there is no bus) is made meanwhile, while
    // the rest of the window is built.
    std::thread sessionBus = beside([] { QDBusConnection::sessionBus(); });
    QApplication::setApplicationName(QStringLiteral("Tintorama"));
    // Lets the desktop match the window to its menu entry and icon.
    QGuiApplication::setDesktopFileName(QStringLiteral(TINTORAMA_APP_ID));
    // The mixer window stays up until File, Exit; hidden windows do not keep the program alive.
    QApplication::setQuitOnLastWindowClosed(false);
    ui::useProgramStyle();

    Form1 &mixer = ui::Forms::show<Form1>();
    sessionBus.join();
    // However the mixer window goes (Alt+F4, the window manager's close, a
    // destroy from outside), the program ends as File, Exit ends it.
    QObject::connect(&mixer, &QObject::destroyed, &app, &ui::Forms::end);
    const int status = QApplication::exec();
    ui::Forms::unloadAll();
    return status;
}
