/*
 * Checks the contrast arithmetic of WCAG in three layers: the luminance of a color, the ratio of
 * two colors, and the sentence that states the ratio with its verdicts. Known ratios and general
 * laws (symmetry, bounds, rising luminance) cover the numbers. The sentence is tried with bare
 * ratios around the limits 3, 4.5 and 7, and then with real color pairs run through the whole
 * chain. The limit that matters to a maintainer is that the printed ratio is cut rather than
 * rounded, so the figure doesn't contradict the verdict next to it.
 */
#include "core/contrast.h"

#include <QTest>

#include <cmath>

class tst_Contrast : public QObject
{
    Q_OBJECT

private slots:
    void knownRatios_data();
    void knownRatios();
    void ratioIsSymmetricAndBounded();
    void luminanceRisesWithEveryChannel();
    void lineAtThresholdEdges_data();
    void lineAtThresholdEdges();
    void lineOfColorPairs_data();
    void lineOfColorPairs();
};

void tst_Contrast::knownRatios_data()
{
    QTest::addColumn<int>("text");
    QTest::addColumn<int>("background");
    QTest::addColumn<double>("ratio");

    const int white = 0xFFFFFF;
    const auto gray = [](int v) { return core::colorNumber(v, v, v); };
    // Ratios as contrast checkers publish them, to two decimals.
    QTest::newRow("black on white") << 0 << white << 21.0;
    QTest::newRow("white on black") << white << 0 << 21.0;
    QTest::newRow("same color") << gray(0x80) << gray(0x80) << 1.0;
    QTest::newRow("#777 on white") << gray(0x77) << white << 4.48;
    QTest::newRow("#767676 on white") << gray(0x76) << white << 4.54;
    QTest::newRow("#595959 on white") << gray(0x59) << white << 7.00;
    QTest::newRow("#949494 on white") << gray(0x94) << white << 3.03;
    // Red's luminance is its weight 0.2126, and 1.05 / 0.2626 = 3.998, which is 4.00 to two
    // decimals.
    QTest::newRow("red on white") << core::colorNumber(255, 0, 0) << white << 4.00;
    QTest::newRow("green on white") << core::colorNumber(0, 128, 0) << white << 5.14;
    QTest::newRow("blue on white") << core::colorNumber(0, 0, 255) << white << 8.59;
    QTest::newRow("lime on black") << core::colorNumber(0, 255, 0) << 0 << 15.30;
    QTest::newRow("yellow on white") << core::colorNumber(255, 255, 0) << white << 1.07;
    QTest::newRow("orange on black") << core::colorNumber(255, 165, 0) << 0 << 10.63;
    // Below 0.03928 the channel is linear: 10/255 lies under it, 11/255 above.
    QTest::newRow("#0A0A0A on black") << gray(10) << 0 << 1.06;
    QTest::newRow("#0B0B0B on black") << gray(11) << 0 << 1.07;
}

void tst_Contrast::knownRatios()
{
    QFETCH(int, text);
    QFETCH(int, background);
    QFETCH(double, ratio);
    const double r = core::contrastRatio(text, background);
    // The published figures are rounded to two decimals, so a correct ratio may lie up to 0.005
    // away. The message shows six decimals because the macro alone would not tell the ratio.
    QVERIFY2(std::abs(r - ratio) <= 0.005, qPrintable(QString::number(r, 'f', 6)));
}

void tst_Contrast::ratioIsSymmetricAndBounded()
{
    for (int v = 0; v < 256; ++v) {
        // A path of 256 colors on which red rises, green falls and blue jumps about, so the
        // channels differ in most of them.
        const int c = core::colorNumber(v, 255 - v, (v * 7) & 255);
        for (const int other : {0, 0xFFFFFF, 0x808080, c}) {
            const double r = core::contrastRatio(c, other);
            QCOMPARE(r, core::contrastRatio(other, c));
            // White on black may come out a hair above 21 in floating point, hence the small
            // allowance at the top.
            QVERIFY(r >= 1.0 && r <= 21.0 + 1e-12);
        }
        QCOMPARE(core::contrastRatio(c, c), 1.0);
    }
    // QCOMPARE allows doubles a relative error, and relative to 0 that is none: black must give
    // exactly 0.
    QCOMPARE(core::relativeLuminance(0), 0.0);
    QVERIFY(std::abs(core::relativeLuminance(0xFFFFFF) - 1.0) < 1e-12);
}

void tst_Contrast::luminanceRisesWithEveryChannel()
{
    for (int v = 1; v < 256; ++v) {
        // The step from 10 to 11 crosses from the linear piece of the curve to the power piece.
        // Strict growth shows that the two don't overlap there.
        QVERIFY(core::linearChannel(v) > core::linearChannel(v - 1));
        QVERIFY(core::relativeLuminance(core::colorNumber(v, 0, 0)) >
                core::relativeLuminance(core::colorNumber(v - 1, 0, 0)));
    }
    // Green weighs most and blue least.
    QVERIFY(core::relativeLuminance(core::colorNumber(0, 255, 0)) >
            core::relativeLuminance(core::colorNumber(255, 0, 0)));
    QVERIFY(core::relativeLuminance(core::colorNumber(255, 0, 0)) >
            core::relativeLuminance(core::colorNumber(0, 0, 255)));
}

void tst_Contrast::lineAtThresholdEdges_data()
{
    QTest::addColumn<double>("ratio");
    QTest::addColumn<QString>("line");

    const QString none = QStringLiteral(" \u2014 fails AA for large text (3:1), AA (4.5:1) and AAA (7:1)");
    const QString large = QStringLiteral(" \u2014 passes AA for large text (3:1), fails AA (4.5:1) and AAA (7:1)");
    const QString aa = QStringLiteral(" \u2014 passes AA for large text (3:1) and AA (4.5:1), fails AAA (7:1)");
    const QString all = QStringLiteral(" \u2014 passes AA for large text (3:1), AA (4.5:1) and AAA (7:1)");

    QTest::newRow("1:1") << 1.0 << "Contrast 1.00:1" + none;
    QTest::newRow("2.999 fails 3") << 2.999 << "Contrast 2.99:1" + none;
    QTest::newRow("exactly 3 passes") << 3.0 << "Contrast 3.00:1" + large;
    // Rounding would print 4.48 here, and 4.50 for the 4.499 of the next row, beside a verdict
    // that says 4.5 is not reached.
    QTest::newRow("4.478 cut, not rounded") << 4.478 << "Contrast 4.47:1" + large;
    QTest::newRow("4.499 fails 4.5") << 4.499 << "Contrast 4.49:1" + large;
    QTest::newRow("4.4999999 fails 4.5") << 4.4999999 << "Contrast 4.49:1" + large;
    QTest::newRow("exactly 4.5 passes") << 4.5 << "Contrast 4.50:1" + aa;
    QTest::newRow("4.62 passes AA") << 4.62 << "Contrast 4.62:1" + aa;
    QTest::newRow("6.9999 fails 7") << 6.9999 << "Contrast 6.99:1" + aa;
    QTest::newRow("exactly 7 passes") << 7.0 << "Contrast 7.00:1" + all;
    QTest::newRow("two-digit whole part") << 12.05 << "Contrast 12.05:1" + all;
    // The cut needs a tiny allowance, or this ratio would print as 20.99. It must stay far below
    // the 0.0000001 that 4.4999999 lacks to 4.5, since that row has to print 4.49.
    QTest::newRow("21 just below in floating point") << std::nextafter(21.0, 0.0) << "Contrast 21.00:1" + all;
    QTest::newRow("below 1 is taken as 1") << 0.5 << "Contrast 1.00:1" + none;
    // NaN compares false with everything, so a plain test for less than 1 would let it through.
    QTest::newRow("not a number is taken as 1") << std::nan("") << "Contrast 1.00:1" + none;
}

void tst_Contrast::lineAtThresholdEdges()
{
    QFETCH(double, ratio);
    QFETCH(QString, line);
    QCOMPARE(QString::fromStdString(core::contrastLine(ratio)), line);
}

// The line as the colors give it, ratio and verdict together.
void tst_Contrast::lineOfColorPairs_data()
{
    QTest::addColumn<int>("text");
    QTest::addColumn<int>("background");
    QTest::addColumn<QString>("line");

    QTest::newRow("black on white")
        << 0 << 0xFFFFFF << QStringLiteral("Contrast 21.00:1 \u2014 passes AA for large text (3:1), AA (4.5:1) and AAA (7:1)");
    QTest::newRow("#777 on white")
        << 0x777777 << 0xFFFFFF << QStringLiteral("Contrast 4.47:1 \u2014 passes AA for large text (3:1), fails AA (4.5:1) and AAA (7:1)");
    QTest::newRow("#767676 on white")
        << 0x767676 << 0xFFFFFF << QStringLiteral("Contrast 4.54:1 \u2014 passes AA for large text (3:1) and AA (4.5:1), fails AAA (7:1)");
    QTest::newRow("yellow on white")
        << 0x00FFFF << 0xFFFFFF << QStringLiteral("Contrast 1.07:1 \u2014 fails AA for large text (3:1), AA (4.5:1) and AAA (7:1)");
}

void tst_Contrast::lineOfColorPairs()
{
    QFETCH(int, text);
    QFETCH(int, background);
    QFETCH(QString, line);
    QCOMPARE(QString::fromStdString(core::contrastLine(core::contrastRatio(text, background))), line);
}

QTEST_APPLESS_MAIN(tst_Contrast)
#include "tst_contrast.moc"
