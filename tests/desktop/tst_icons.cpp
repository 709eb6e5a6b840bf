// The program icon and the page icon: both resolve as resources, both are
// 32 x 32 in at most 16 colors, they can be told apart, and each window
// carries its own: the mixer window the program icon, every other the page icon.

#include "ui/forms.h"
#include "ui/mixer/form1.h"
#include "ui/pages/form2.h"
#include "ui/pages/form3.h"
#include "ui/pages/form4.h"
#include "ui/pages/form5.h"
#include "ui/pages/form6.h"
#include "ui/pages/howto.h"
#include "ui/picker/form7.h"

#include <QIcon>
#include <QImage>
#include <QSet>
#include <QTest>

#include <functional>

namespace {

using Loader = std::function<ui::Form &()>;

// Wraps the loading of W so that a data row can carry it: no form is loaded until the row's test
// calls the function. Were the forms loaded in the data function, the cleanup() after the first
// row would unload them under the later rows.
template <class W>
Loader loader()
{
    // A lambda's plain return would deduce the form by value, and a QWidget cannot be copied; the
    // wrapper converts back to the reference that Loader returns.
    return [] { return std::ref<ui::Form>(ui::Forms::get<W>()); };
}

// QImage's == takes the pixel format into account, so both sides of a comparison are brought to
// one format first.
QImage argb(const QImage &image)
{
    return image.convertToFormat(QImage::Format_ARGB32);
}

} // namespace

class TestIcons : public QObject
{
    Q_OBJECT

private slots:
    void drawnAsDesigned_data();
    void drawnAsDesigned();
    void programAndPageIconDiffer();
    void windowCarriesItsIcon_data();
    void windowCarriesItsIcon();

    void cleanup() { ui::Forms::unloadAll(); }
};

void TestIcons::drawnAsDesigned_data()
{
    QTest::addColumn<QString>("path");
    QTest::newRow("program icon") << QStringLiteral(":/icons/tintorama.xpm");
    QTest::newRow("page icon") << QStringLiteral(":/icons/page.xpm");
}

void TestIcons::drawnAsDesigned()
{
    QFETCH(QString, path);
    QVERIFY(!QIcon(path).isNull());
    const QImage image(path);
    // A file that cannot be read gives a null image of size 0 x 0 and stops here.
    QCOMPARE(image.size(), QSize(32, 32));

    QSet<QRgb> colors;
    int transparent = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            // pixel() looks the color up in the palette, so palette entries of equal color count
            // once, and a clear ground counts as a color too.
            const QRgb pixel = image.pixel(x, y);
            colors.insert(pixel);
            transparent += qAlpha(pixel) == 0;
        }
    }
    QVERIFY2(colors.size() <= 16, qPrintable(QString::number(colors.size())));
    // A shape on a clear ground, not a filled square nor an empty one.
    QVERIFY(transparent > 0);
    // At most 511 of the 1024 pixels may be fully clear.
    QVERIFY(transparent < 32 * 32 / 2);
}

void TestIcons::programAndPageIconDiffer()
{
    const QImage program(QStringLiteral(":/icons/tintorama.xpm"));
    const QImage page(QStringLiteral(":/icons/page.xpm"));
    int differing = 0;
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x)
            differing += program.pixel(x, y) != page.pixel(x, y);
    // At least 257 of the 1024 pixels must differ; a difference in alpha alone counts.
    QVERIFY2(differing > 32 * 32 / 4, qPrintable(QString::number(differing)));
}

void TestIcons::windowCarriesItsIcon_data()
{
    QTest::addColumn<Loader>("load");
    QTest::addColumn<QString>("icon");
    const QString program = QStringLiteral(":/icons/tintorama.xpm");
    const QString page = QStringLiteral(":/icons/page.xpm");
    QTest::newRow("Form1") << loader<Form1>() << program;
    QTest::newRow("Form2") << loader<Form2>() << page;
    QTest::newRow("howto") << loader<howto>() << page;
    QTest::newRow("Form3") << loader<Form3>() << page;
    QTest::newRow("Form4") << loader<Form4>() << page;
    QTest::newRow("Form5") << loader<Form5>() << page;
    QTest::newRow("Form6") << loader<Form6>() << page;
    QTest::newRow("Form7") << loader<Form7>() << page;
}

void TestIcons::windowCarriesItsIcon()
{
    QFETCH(Loader, load);
    QFETCH(QString, icon);
    const ui::Form &form = load();
    const QIcon carried = form.windowIcon();
    QVERIFY(!carried.isNull());
    // A widget without an icon of its own can return the application's, so a non-null icon proves
    // little and the pixels are compared.
    QCOMPARE(argb(carried.pixmap(QSize(32, 32)).toImage()), argb(QImage(icon)));
}

QTEST_MAIN(TestIcons)
#include "tst_icons.moc"
