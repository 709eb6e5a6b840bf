/*
 * Checks that colors are averaged by their light and not by their codes: 8-bit channels go into a
 * running linear sum, and the mean comes back through the sRGB encoder. The table and the encoder
 * are first held to undo each other, since the expected means depend on both directions. Qt Test
 * runs the mean check once for each row of its data function.
 */
#include "core/linearmean.h"

#include <QTest>

#include <cmath>
#include <vector>

class tst_LinearMean : public QObject
{
    Q_OBJECT

private slots:
    void everyCodeComesBackAsItself();
    void meanOf_data();
    void meanOf();
    void outOfRangeIsClamped();
};

// The mean of one color, or of many of the same, is that color.
void tst_LinearMean::everyCodeComesBackAsItself()
{
    const auto &table = core::srgbToLinearTable();
    for (int v = 0; v < 256; ++v) {
        QCOMPARE(core::linearToSrgb8(table[v]), v);
        // Strict growth means no two codes share a linear value, so the way back has one answer.
        if (v > 0)
            QVERIFY(table[v] > table[v - 1]);
    }
    QCOMPARE(table[0], 0.0);
    QCOMPARE(table[255], 1.0);
}

void tst_LinearMean::meanOf_data()
{
    QTest::addColumn<std::vector<core::ColorNumber>>("colors");
    QTest::addColumn<core::ColorNumber>("mean");
    using core::colorNumber;
    // With nothing added the count is zero, and mean() still has to answer: black.
    QTest::newRow("nothing") << std::vector<core::ColorNumber>{} << colorNumber(0, 0, 0);
    QTest::newRow("one") << std::vector{colorNumber(12, 200, 77)} << colorNumber(12, 200, 77);
    // Half the light of white, not the half of its code (128).
    QTest::newRow("black and white") << std::vector{colorNumber(0, 0, 0), colorNumber(255, 255, 255)}
                                     << colorNumber(188, 188, 188);
    QTest::newRow("red and green") << std::vector{colorNumber(255, 0, 0), colorNumber(0, 255, 0)}
                                   << colorNumber(188, 188, 0);
    // A quarter of the light encodes to about 0.537, and 0.537 * 255 rounds to 137.
    QTest::newRow("one white in four") << std::vector{colorNumber(0, 0, 0), colorNumber(0, 0, 0), colorNumber(0, 0, 0),
                                                      colorNumber(255, 255, 255)}
                                       << colorNumber(137, 137, 137);
    // Low codes lie on the straight part of the curve.
    QTest::newRow("two darks") << std::vector{colorNumber(0, 2, 4), colorNumber(2, 4, 8)} << colorNumber(1, 3, 6);
}

void tst_LinearMean::meanOf()
{
    QFETCH(std::vector<core::ColorNumber>, colors);
    QFETCH(core::ColorNumber, mean);
    core::LinearSum sum;
    for (core::ColorNumber c : colors)
        sum.add(core::redOf(c), core::greenOf(c), core::blueOf(c));
    QCOMPARE(sum.count, colors.size());
    QCOMPARE(sum.mean(), mean);
}

void tst_LinearMean::outOfRangeIsClamped()
{
    QCOMPARE(core::linearToSrgb8(-0.5), 0);
    // NaN compares false with every bound, and converting it to an integer is undefined, so it
    // needs a settled result too.
    QCOMPARE(core::linearToSrgb8(std::nan("")), 0);
    QCOMPARE(core::linearToSrgb8(1.5), 255);
}

QTEST_APPLESS_MAIN(tst_LinearMean)
#include "tst_linearmean.moc"
