// The program icon and the page icon: both resolve as resources, both are
// 32 x 32 in at most 16 colors, and they can be told apart.

#include <QIcon>
#include <QImage>
#include <QSet>
#include <QTest>

class TestIcons : public QObject
{
    Q_OBJECT

private slots:
    void drawnAsDesigned_data();
    void drawnAsDesigned();
    void programAndPageIconDiffer();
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
    QCOMPARE(image.size(), QSize(32, 32));

    QSet<QRgb> colors;
    int transparent = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QRgb pixel = image.pixel(x, y);
            colors.insert(pixel);
            transparent += qAlpha(pixel) == 0;
        }
    }
    QVERIFY2(colors.size() <= 16, qPrintable(QString::number(colors.size())));
    // A shape on a clear ground, not a filled square nor an empty one.
    QVERIFY(transparent > 0);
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
    QVERIFY2(differing > 32 * 32 / 4, qPrintable(QString::number(differing)));
}

QTEST_MAIN(TestIcons)
#include "tst_icons.moc"
