// A window of another process for the picking tests: it shows the test pattern
// at one screen pixel per pattern pixel, and tells on stdout where it is and
// every mouse button pressed on it. On stdin "grab" makes it hold the pointer
// and keyboard, as a program with a menu open does, "ungrab" lets them go.
//
// usage: tintorama_pattern_window X Y WIDTH HEIGHT
#include "pattern.h"

#include <QApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QSocketNotifier>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include <cstdio>
#include <unistd.h>

namespace {

class PatternWindow : public QWidget
{
public:
    PatternWindow()
    {
        setWindowTitle(QStringLiteral("Pattern"));
        setAttribute(Qt::WA_OpaquePaintEvent);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        const qreal r = devicePixelRatioF();
        QImage image(size() * r, QImage::Format_RGB32);
        for (int y = 0; y < image.height(); ++y) {
            auto *line = reinterpret_cast<QRgb *>(image.scanLine(y));
            for (int x = 0; x < image.width(); ++x)
                line[x] = patternColor(x, y);
        }
        image.setDevicePixelRatio(r);
        QPainter(this).drawImage(0, 0, image);
        if (!m_told) {
            m_told = true;
            QTimer::singleShot(100, this, [this] {
                const QPoint at = mapToGlobal(QPoint());
                std::printf("shown %d %d\n", at.x(), at.y());
                std::fflush(stdout);
            });
        }
    }

    void mousePressEvent(QMouseEvent *event) override
    {
        const QPoint at = event->globalPosition().toPoint();
        std::printf("press %d %d %d\n", at.x(), at.y(), int(event->button()));
        std::fflush(stdout);
    }

    void keyPressEvent(QKeyEvent *event) override
    {
        std::printf("key %d\n", event->key());
        std::fflush(stdout);
    }

private:
    bool m_told = false;
};

} // namespace

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    if (argc != 5) {
        std::fprintf(stderr, "usage: %s X Y WIDTH HEIGHT\n", argv[0]);
        return 2;
    }
    PatternWindow window;
    window.setGeometry(atoi(argv[1]), atoi(argv[2]), atoi(argv[3]), atoi(argv[4]));
    window.show();

    QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
    QObject::connect(&input, &QSocketNotifier::activated, &app, [&] {
        char buf[64];
        const ssize_t n = ::read(STDIN_FILENO, buf, sizeof buf - 1);
        if (n <= 0) {
            input.setEnabled(false);
            return;
        }
        buf[n] = 0;
        QWindow *w = window.windowHandle();
        if (qstrncmp(buf, "grab", 4) == 0) {
            const bool ok = w->setKeyboardGrabEnabled(true) && w->setMouseGrabEnabled(true);
            std::printf("grabbed %d\n", int(ok));
        } else if (qstrncmp(buf, "ungrab", 6) == 0) {
            w->setMouseGrabEnabled(false);
            w->setKeyboardGrabEnabled(false);
            std::printf("ungrabbed\n");
        }
        std::fflush(stdout);
    });
    return QApplication::exec();
}
