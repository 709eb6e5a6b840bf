// Makes the README's picture of the contrast window: the mixer with a text
// color just short of AA on a color background, the window opened by its key
// and shown once its suggestions are in.

#include "../support/mixertest.h"

#include "ui/mixer/contrastwindow.h"

#include <QApplication>
#include <QLabel>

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
    mixertest::mix(form, 24, 40, 96);
    QTest::mouseDClick(form.bilde, Qt::LeftButton);
    mixertest::mix(form, 200, 80, 90);
    QTest::keyClick(&form, Qt::Key_K, Qt::ControlModifier);
    auto *window = ui::Forms::loaded<ContrastWindow>();
    if (!window || !QTest::qWaitForWindowExposed(window)) {
        std::fprintf(stderr, "%s: the contrast window did not open\n", argv[0]);
        return 1;
    }
    for (int i = 0; i < 500 && !window->suggestionsCurrent(); ++i)
        QTest::qWait(10);
    if (!window->suggestionsCurrent() || window->rows[1].textCode->text().isEmpty()) {
        std::fprintf(stderr, "%s: the suggestions did not come\n", argv[0]);
        return 1;
    }
    QApplication::processEvents();
    const QString output = QString::fromLocal8Bit(argv[1]);
    if (!window->grab().toImage().save(output, "PNG")) {
        std::fprintf(stderr, "%s: cannot write %s\n", argv[0], argv[1]);
        return 1;
    }
    ui::Forms::unloadAll();
    return 0;
}
