// Makes the README's screenshot: the mixer window on the offscreen platform,
// a color made the background by a double-click on the swatch, then a second
// mix that the title and the swatch show against it. Driven by real key and
// mouse events, so the picture is what a user sees.

#include "../support/mixertest.h"

#include <QApplication>

#include <cstdio>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s OUTPUT.png\n", argv[0]);
        return 2;
    }
    QApplication::setQuitOnLastWindowClosed(false);

    Form1 &form = mixertest::showMixer();
    const QColor background(24, 40, 96);
    const QColor mixed(250, 214, 64);
    mixertest::mix(form, background.red(), background.green(), background.blue());
    QTest::mouseDClick(form.bilde, Qt::LeftButton);
    mixertest::mix(form, mixed.red(), mixed.green(), mixed.blue());
    QApplication::processEvents();

    // Refuse to write a picture that does not show what it claims to.
    const QPixmap client = form.client()->grab();
    const auto shown = [&client](QPoint logical) {
        return client.toImage().pixelColor((QPointF(logical) * client.devicePixelRatio()).toPoint());
    };
    const QPoint swatch = form.bilde->geometry().center();
    // Left of the sliders, between the red and the green row: nothing but background.
    const QPoint free(form.farge->x() / 2, (form.farge->geometry().bottom() + form.farge1->y()) / 2);
    if (shown(swatch) != mixed || shown(free) != background) {
        std::fprintf(stderr, "%s: the window does not show the mix over the color background\n", argv[0]);
        return 1;
    }

    const QString output = QString::fromLocal8Bit(argv[1]);
    if (!form.grab().toImage().save(output, "PNG")) {
        std::fprintf(stderr, "%s: cannot write %s\n", argv[0], argv[1]);
        return 1;
    }
    ui::Forms::unloadAll();
    return 0;
}
