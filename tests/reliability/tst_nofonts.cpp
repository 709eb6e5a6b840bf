// Without any font installed: the notice says so in words that show, drawn by
// the X server's own font. Runs on an X server (x11_qtest.sh), with a
// fontconfig configuration of its own that lists no fonts.

#include "ui/nofonts.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QMessageBox>
#include <QTemporaryDir>
#include <QTest>

#include <cstring>

namespace {

int ink(const QImage &image)
{
    int dark = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            dark += qGray(image.pixel(x, y)) < 128;
    return dark;
}

// Whether the picture lies somewhere in the image, pixel for pixel.
bool holds(const QImage &image, const QImage &picture)
{
    const QImage a = image.convertToFormat(QImage::Format_RGB32);
    const QImage b = picture.convertToFormat(QImage::Format_RGB32);
    for (int y = 0; y + b.height() <= a.height(); ++y) {
        for (int x = 0; x + b.width() <= a.width(); ++x) {
            bool same = true;
            for (int row = 0; row < b.height() && same; ++row)
                same = std::memcmp(a.constScanLine(y + row) + 4 * x, b.constScanLine(row), size_t(b.width()) * 4) == 0;
            if (same)
                return true;
        }
    }
    return false;
}

} // namespace

class tst_NoFonts : public QObject
{
    Q_OBJECT

private slots:
    void serverFontDrawsEachLetter();
    void noticeShowsItsWords();
};

// Boxes would make every letter alike.
void tst_NoFonts::serverFontDrawsEachLetter()
{
    const QImage narrow = ui::linesInServerFont({QStringLiteral("Il")}, 2);
    const QImage wide = ui::linesInServerFont({QStringLiteral("WM")}, 2);
    QVERIFY(!narrow.isNull());
    QCOMPARE(narrow.size(), wide.size());
    QVERIFY(ink(narrow) > 0);
    QVERIFY2(ink(wide) > ink(narrow), qPrintable(QStringLiteral("%1 %2").arg(ink(wide)).arg(ink(narrow))));
    const QImage two = ui::linesInServerFont({QStringLiteral("Il"), QStringLiteral("WM")}, 2);
    QCOMPARE(two.width(), narrow.width());
    QVERIFY(two.height() > narrow.height());
    QCOMPARE(ink(two), ink(narrow) + ink(wide));
}

void tst_NoFonts::noticeShowsItsWords()
{
    QMessageBox *box = ui::sayWhenThereAreNoFonts(nullptr);
    QVERIFY(box);
    QVERIFY(QTest::qWaitForWindowExposed(box));
    QVERIFY(box->accessibleDescription().contains(QStringLiteral("fonts-liberation")));
    // The words are the server font's pixels, shown as they were drawn.
    const QImage words = box->iconPixmap().toImage();
    QVERIFY(ink(words) > 500);
    QVERIFY(holds(box->grab().toImage(), words));
    QVERIFY(box->text().isEmpty());
    // Its button closes it.
    QTest::keyClick(box, Qt::Key_Return);
    QTRY_VERIFY(!box->isVisible());
}

int main(int argc, char **argv)
{
    // Fontconfig with an empty folder for its only one, before anything reads it.
    QTemporaryDir dir;
    if (!dir.isValid() || !QDir().mkpath(dir.filePath(QStringLiteral("fonts"))))
        return 1;
    QFile config(dir.filePath(QStringLiteral("fonts.conf")));
    if (!config.open(QIODevice::WriteOnly))
        return 1;
    config.write(QStringLiteral("<?xml version=\"1.0\"?>\n<fontconfig><dir>%1</dir><cachedir>%2</cachedir></fontconfig>\n")
                     .arg(dir.filePath(QStringLiteral("fonts")), dir.filePath(QStringLiteral("cache")))
                     .toUtf8());
    config.close();
    qputenv("FONTCONFIG_FILE", QFile::encodeName(config.fileName()));
    QApplication app(argc, argv);
    tst_NoFonts test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_nofonts.moc"
