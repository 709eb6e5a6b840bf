#include "ui/buildinfo.h"
#include "ui/forms.h"
#include "ui/mixer/form1.h"

#include <QApplication>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Tintorama"));
    // Lets the desktop match the window to its menu entry and icon.
    QGuiApplication::setDesktopFileName(QStringLiteral(TINTORAMA_APP_ID));
    // The mixer window stays up until File, Exit; hidden windows do not keep the program alive.
    QApplication::setQuitOnLastWindowClosed(false);

    ui::Forms::show<Form1>();
    const int status = QApplication::exec();
    ui::Forms::unloadAll();
    return status;
}
