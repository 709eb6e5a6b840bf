// The yardstick for the program's start-up: a Qt Widgets program that shows one
// empty window of the mixer window's size and does nothing else.
#include <QApplication>
#include <QWidget>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QWidget window;
    window.setWindowTitle(QStringLiteral("bare"));
    window.setGeometry(117, 150, 447, 290);
    window.show();
    return QApplication::exec();
}
