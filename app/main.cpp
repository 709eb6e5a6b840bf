#include "app/display.h"
#include "ui/buildinfo.h"
#include "ui/forms.h"
#include "ui/mixer/form1.h"

#include <QApplication>

#include <optional>

int main(int argc, char *argv[])
{
    display::choosePlatform(argc, argv);
    std::optional<display::StartGuard> starting(std::in_place);
    QApplication app(argc, argv);
    display::requireScreen();
    starting.reset();
    QApplication::setApplicationName(QStringLiteral("Tintorama"));
    // Lets the desktop match the window to its menu entry and icon.
    QGuiApplication::setDesktopFileName(QStringLiteral(TINTORAMA_APP_ID));
    // The mixer window stays up until File, Exit; hidden windows do not keep the program alive.
    QApplication::setQuitOnLastWindowClosed(false);

    Form1 &mixer = ui::Forms::show<Form1>();
    // However the mixer window goes (Alt+F4, the window manager's close, a
    // destroy from outside), the program ends as File, Exit ends it.
    QObject::connect(&mixer, &QObject::destroyed, &app, &ui::Forms::end);
    const int status = QApplication::exec();
    ui::Forms::unloadAll();
    return status;
}
