#include "app/commands/command.h"
#include "app/display.h"
#include "ui/buildinfo.h"
#include "ui/colors/history.h"
#include "ui/forms.h"
#include "ui/mixer/form1.h"
#include "ui/programstyle.h"

#include <QApplication>
#include <QDBusConnection>

#include <fontconfig/fontconfig.h>

#include <optional>

#include <pthread.h>
#include <sched.h>
#include <sys/resource.h>
#include <unistd.h>

namespace {

// A step of the start that runs beside the main thread.
class Beside
{
public:
    explicit Beside(void (*step)()) : m_step(step)
    {
        pthread_attr_t attr;
        pthread_attr_init(&attr);
        // A new thread starts on its parent's processor, and the scheduler
        // moves it only when another one falls idle: until then the two take
        // turns, and the step is done no sooner than on the main thread. It
        // starts on another processor, where there is one to run on.
        cpu_set_t others;
        const int here = sched_getcpu();
        if (here >= 0 && sched_getaffinity(0, sizeof others, &others) == 0) {
            CPU_CLR(here, &others);
            if (CPU_COUNT(&others) > 0)
                pthread_attr_setaffinity_np(&attr, sizeof others, &others);
        }
        m_started = pthread_create(&m_thread, &attr, &Beside::run, this) == 0;
        pthread_attr_destroy(&attr);
        if (!m_started)
            m_step();
    }
    Beside(const Beside &) = delete;
    Beside &operator=(const Beside &) = delete;
    ~Beside() { join(); }

    void join()
    {
        if (m_started)
            pthread_join(m_thread, nullptr);
        m_started = false;
    }

private:
    // At the lowest priority, so that where the processors are all busy the
    // step takes only the time the main thread leaves while it waits for the
    // display.
    static void *run(void *self)
    {
        setpriority(PRIO_PROCESS, id_t(gettid()), 19);
        static_cast<Beside *>(self)->m_step();
        return nullptr;
    }

    void (*m_step)();
    pthread_t m_thread{};
    bool m_started = false;
};

} // namespace

int main(int argc, char *argv[])
{
    // "tintorama COMMAND ..." runs a command for scripts; without one the
    // mixer window starts as always.
    if (commands::wanted(argc, argv))
        return commands::dispatch(argc, argv);
    display::choosePlatform(argc, argv);
    // Fontconfig reads its configuration files before the first text can be
    // laid out, and that reading is the longest step of the start. It needs
    // nothing of the display, so it runs while the connection to the display
    // is made; Qt then finds it done.
    Beside fontconfig([] { FcInit(); });
    std::optional<display::StartGuard> starting(std::in_place);
    QApplication app(argc, argv);
    fontconfig.join();
    display::requireScreen();
    starting.reset();
    // Qt's bridge to assistive technology connects to the session bus as soon
    // as the mixer window names its controls for the screen reader. That
    // connection (or finding that there is no bus) is made meanwhile, while
    // the rest of the window is built.
    Beside sessionBus([] { QDBusConnection::sessionBus(); });
    QApplication::setApplicationName(QStringLiteral("Tintorama"));
    // Lets the desktop match the window to its menu entry and icon.
    QGuiApplication::setDesktopFileName(QStringLiteral(TINTORAMA_APP_ID));
    // The mixer window stays up until File, Exit; hidden windows do not keep the program alive.
    QApplication::setQuitOnLastWindowClosed(false);
    ui::useProgramStyle();

    Form1 &mixer = ui::Forms::show<Form1>();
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
