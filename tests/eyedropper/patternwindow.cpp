// A window of another process for the picking tests: it shows the test pattern
// at one screen pixel per pattern pixel, and tells on stdout where it is and
// every mouse button pressed on it. On stdin "grab" makes it hold the pointer
// and keyboard, as a program with a menu open does, "ungrab" lets them go;
// "tooltip X Y W H RRGGBB" shows a window of that color there, as a tooltip,
// which goes away as soon as the pointer moves.
//
// usage: tintorama_pattern_window X Y WIDTH HEIGHT
#include "pattern.h"

#include <QApplication>
#include <QCursor>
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

// Says "tooltip shown" once it is on the screen and "tooltip hidden" when the
// pointer has moved and it is gone.
class Tooltip : public QWidget
{
public:
    Tooltip() : QWidget(nullptr, Qt::ToolTip | Qt::FramelessWindowHint)
    {
        setAttribute(Qt::WA_OpaquePaintEvent);
        m_watch.setInterval(10);
        QObject::connect(&m_watch, &QTimer::timeout, this, [this] {
            if (QCursor::pos() == m_pointer)
                return;
            m_watch.stop();
            hide();
            std::printf("tooltip hidden\n");
            std::fflush(stdout);
        });
    }

    void showAt(const QRect &r, const QColor &color)
    {
        m_color = color;
        m_told = false;
        setGeometry(r);
        show();
        m_pointer = QCursor::pos();
        m_watch.start();
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter(this).fillRect(rect(), m_color);
        if (!m_told) {
            m_told = true;
            QTimer::singleShot(100, this, [] {
                std::printf("tooltip shown\n");
                std::fflush(stdout);
            });
        }
    }

private:
    QColor m_color;
    QPoint m_pointer;
    QTimer m_watch;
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
    Tooltip tooltip;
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
        } else if (qstrncmp(buf, "tooltip", 7) == 0) {
            int x = 0, y = 0, width = 0, height = 0;
            unsigned rgb = 0;
            if (std::sscanf(buf, "tooltip %d %d %d %d %x", &x, &y, &width, &height, &rgb) == 5)
                tooltip.showAt(QRect(x, y, width, height), QColor(QRgb(rgb)));
        } else if (qstrncmp(buf, "ungrab", 6) == 0) {
            w->setMouseGrabEnabled(false);
            w->setKeyboardGrabEnabled(false);
            std::printf("ungrabbed\n");
        }
        std::fflush(stdout);
    });
    return QApplication::exec();
}
