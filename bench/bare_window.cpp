// The yardstick for the program's start-up: a Qt Widgets program that shows one
// empty window of the mixer window's size and does nothing else. Built with
// BARE_WITH_TEXT it shows one line of text too, and so starts the font system.
#include <QApplication>
#include <QLabel>
#include <QWidget>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QWidget window;
    window.setWindowTitle(QStringLiteral("bare"));
    window.setGeometry(117, 150, 447, 290);
#ifdef BARE_WITH_TEXT
    auto *text = new QLabel(QStringLiteral("Mix your own colors!"), &window);
    text->setGeometry(40, 8, 361, 41);
#endif
    window.show();
    return QApplication::exec();
}
