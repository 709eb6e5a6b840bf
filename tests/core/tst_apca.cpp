/*
 * Checks the color arithmetic behind the contrast figures: the APCA contrast of a text and
 * background pair, its shown form, the font table in both directions, and the simulation of
 * color-vision deficiencies. Each test is a pair of slots: the one ending in _data fills a table,
 * and its partner runs once per row, fetching the columns by name. The expected numbers are
 * written out rather than computed by the code under test, so an error there can't cancel itself
 * out.
 */
#include "core/apca.h"
#include "core/vision.h"

#include <QTest>

#include <cmath>

class tst_Apca : public QObject
{
    Q_OBJECT

private slots:
    void referenceValues_data();
    void referenceValues();
    void shownFigure_data();
    void shownFigure();
    void fontTable_data();
    void fontTable();
    void neededLc_data();
    void neededLc();
    void visionMatrices_data();
    void visionMatrices();
    void simulatedColors_data();
    void simulatedColors();
};

void tst_Apca::referenceValues_data()
{
    QTest::addColumn<int>("text");
    QTest::addColumn<int>("background");
    QTest::addColumn<double>("lc");

    // Splits 0xRRGGBB into channels and lets colorNumber pack them in its own order: 0x112233
    // gives 0x11, 0x22, 0x33. The shift for red has no mask, so the input must fit in 24 bits.
    const auto hex = [](int rgb) { return core::colorNumber(rgb >> 16, (rgb >> 8) & 0xFF, rgb & 0xFF); };
    // The apca-w3 0.1.9 reference's own test pairs, text first, unrounded.
    QTest::newRow("#888 on #fff") << hex(0x888888) << hex(0xFFFFFF) << 63.056469930209424;
    // The sign tells the polarity: dark text on light is positive, light on dark negative.
    // Swapping a pair also changes the magnitude, here 63.06 against 68.54, so both orders are
    // listed.
    QTest::newRow("#fff on #888") << hex(0xFFFFFF) << hex(0x888888) << -68.54146436644962;
    QTest::newRow("#000 on #aaa") << hex(0x000000) << hex(0xAAAAAA) << 58.146262578561334;
    QTest::newRow("#aaa on #000") << hex(0xAAAAAA) << hex(0x000000) << -56.24113336839742;
    QTest::newRow("#123 on #def") << hex(0x112233) << hex(0xDDEEFF) << 91.66830811481631;
    QTest::newRow("#def on #123") << hex(0xDDEEFF) << hex(0x112233) << -93.06770049484275;
    QTest::newRow("#123 on #444") << hex(0x112233) << hex(0x444444) << 8.32326136957393;
    QTest::newRow("#444 on #123") << hex(0x444444) << hex(0x112233) << -7.526878460278154;
    // The extremes: the largest figure of each polarity, and none at all.
    QTest::newRow("black on white") << hex(0x000000) << hex(0xFFFFFF) << 106.04067321268862;
    QTest::newRow("white on black") << hex(0xFFFFFF) << hex(0x000000) << -107.88473318309848;
    QTest::newRow("equal colors") << hex(0x7F3A99) << hex(0x7F3A99) << 0.0;
    // Below the low clip (SAPC 0.1) the reference gives 0, of either sign.
    QTest::newRow("#123 on #234, low clip") << hex(0x112233) << hex(0x223344) << 0.0;
    QTest::newRow("#234 on #123, low clip") << hex(0x223344) << hex(0x112233) << 0.0;
    // Near black, where the soft clamp lifts the luminance (these worked apart
    // from the program with the reference's formula).
    QTest::newRow("#010101 on white, clamped") << hex(0x010101) << hex(0xFFFFFF) << 106.03988722293937;
    QTest::newRow("#141414 on white, clamped") << hex(0x141414) << hex(0xFFFFFF) << 105.05772467165903;
    QTest::newRow("white on #141414, clamped") << hex(0xFFFFFF) << hex(0x141414) << -107.14777036477363;
    QTest::newRow("black on #020202, within deltaYmin") << hex(0x000000) << hex(0x020202) << 0.0;
    QTest::newRow("#0a0a0a on #1a1a1a, under the low clip") << hex(0x0A0A0A) << hex(0x1A1A1A) << 0.0;
}

// The tolerance is absolute, because some rows expect zero and powers can differ in their last
// digits between math libraries. Seventeen significant digits in the message identify the double
// exactly.
void tst_Apca::referenceValues()
{
    QFETCH(int, text);
    QFETCH(int, background);
    QFETCH(double, lc);
    const double got = core::apcaContrast(text, background);
    QVERIFY2(std::abs(got - lc) < 1e-9, qPrintable(QString::number(got, 'g', 17)));
}

// The shown figure is cut toward zero at one decimal, so 59.96 must not show as 60.0 and seem to
// reach a level it misses.
void tst_Apca::shownFigure_data()
{
    QTest::addColumn<double>("lc");
    QTest::addColumn<QString>("shown");
    QTest::newRow("cut, not rounded") << 63.056469930209424 << "63.0";
    QTest::newRow("negative cut toward zero") << -68.54146436644962 << "-68.5";
    QTest::newRow("just below a whole Lc") << 59.96 << "59.9";
    // Plain cutting would show 59.9 here, so the cut has to forgive a floating-point error of this
    // size while it still cuts 59.96.
    QTest::newRow("a whole Lc a hair below in floating point") << 60.0 - 1e-12 << "60.0";
    QTest::newRow("zero") << 0.0 << "0.0";
    // Cutting -0.04 leaves zero, and the minus sign must go with it, or the text would read -0.0.
    QTest::newRow("tiny negative shows as zero") << -0.04 << "0.0";
    QTest::newRow("white on black") << -107.88473318309848 << "-107.8";
}

void tst_Apca::shownFigure()
{
    QFETCH(double, lc);
    QFETCH(QString, shown);
    QCOMPARE(QString::fromStdString(core::apcaText(lc)), shown);
}

void tst_Apca::fontTable_data()
{
    QTest::addColumn<double>("lc");
    QTest::addColumn<int>("weight");
    QTest::addColumn<double>("size");
    // Rows of the table as given, and its interpolation between them.
    QTest::newRow("Lc 60 at 400") << 60.0 << 400 << 24.0;
    QTest::newRow("Lc 75 at 700") << 75.0 << 700 << 14.0;
    QTest::newRow("Lc 90 at 300") << 90.0 << 300 << 21.0;
    QTest::newRow("Lc 45 at 700") << 45.0 << 700 << 24.0;
    QTest::newRow("negative Lc as its magnitude") << -60.0 << 400 << 24.0;
    QTest::newRow("Lc 42.5 at 700, whole pixels above 24") << 42.5 << 700 << 28.0;
    QTest::newRow("Lc 62 at 400, half pixels") << 62.0 << 400 << 23.5;
    // 777 and 999 are markers in place of a size, so code that uses the table must not take them
    // for pixels.
    QTest::newRow("Lc 20: not for text") << 20.0 << 400 << 777.0;
    QTest::newRow("Lc 27 at 400: not for text") << 27.0 << 400 << 777.0;
    QTest::newRow("Lc 10: not for anything") << 10.0 << 700 << 999.0;
    QTest::newRow("Lc 0") << 0.0 << 700 << 999.0;
    QTest::newRow("Lc 125 at 100") << 125.0 << 100 << 32.0;
    QTest::newRow("past the table") << 140.0 << 400 << 10.0;
}

void tst_Apca::fontTable()
{
    QFETCH(double, lc);
    QFETCH(int, weight);
    QFETCH(double, size);
    // The sizes are indexed by weight in hundreds, with 100 at index 0: 400 gives 3 and 700 gives
    // 6. A weight below 100 would give -1.
    QCOMPARE(core::apcaFontSizes(lc)[weight / 100 - 1], size);
}

// The font table read in reverse: from size and weight to the Lc needed. Bold 14 px needs 75, just
// as the table gives 14 px for Lc 75 at 700.
void tst_Apca::neededLc_data()
{
    QTest::addColumn<double>("pixels");
    QTest::addColumn<int>("weight");
    QTest::addColumn<double>("lc");
    // The title: Arial bold 21.75 pt, 29 CSS pixels.
    QTest::newRow("bold 29 px") << 29.0 << 700 << 41.6;
    QTest::newRow("normal 16 px") << 16.0 << 400 << 90.0;
    QTest::newRow("bold 14 px") << 14.0 << 700 << 75.0;
    // Zero here means that no contrast is enough, not that none is needed, so a caller must treat
    // it apart.
    QTest::newRow("thin 8 px: never") << 8.0 << 100 << 0.0;
}

void tst_Apca::neededLc()
{
    QFETCH(double, pixels);
    QFETCH(int, weight);
    QFETCH(double, lc);
    QCOMPARE(core::apcaNeededLc(pixels, weight), lc);
}

// Each matrix row makes one output channel from the weights of red, green and blue. The three rows
// for achromatopsia are equal, so the outputs are equal too and the result is a grey.
void tst_Apca::visionMatrices_data()
{
    QTest::addColumn<int>("vision");
    QTest::addColumn<QList<double>>("matrix");
    // Machado, Oliveira and Fernandes (2009), severity 1.0, row by row.
    QTest::newRow("protanopia") << int(core::Vision::Protanopia)
                                << QList<double>{0.152286, 1.052583, -0.204868, 0.114503, 0.786281,
                                                 0.099216, -0.003882, -0.048116, 1.051998};
    QTest::newRow("deuteranopia") << int(core::Vision::Deuteranopia)
                                  << QList<double>{0.367322, 0.860646, -0.227968, 0.280085, 0.672501,
                                                   0.047413, -0.011820, 0.042940, 0.968881};
    QTest::newRow("tritanopia") << int(core::Vision::Tritanopia)
                                << QList<double>{1.255528, -0.076749, -0.178779, -0.078411, 0.930809,
                                                 0.147602, 0.004733, 0.691367, 0.303900};
    QTest::newRow("achromatopsia") << int(core::Vision::Achromatopsia)
                                   << QList<double>{0.2126, 0.7152, 0.0722, 0.2126, 0.7152, 0.0722,
                                                    0.2126, 0.7152, 0.0722};
}

void tst_Apca::visionMatrices()
{
    QFETCH(int, vision);
    QFETCH(QList<double>, matrix);
    const core::Matrix3 &m = core::visionMatrix(core::Vision(vision));
    // The flat list maps to row i / 3 and column i % 3: i = 5 is row 1, column 2, the weight of
    // blue in the simulated green.
    for (int i = 0; i < 9; ++i)
        QCOMPARE(m[i / 3][i % 3], matrix[i]);
    // Each row sums to one (to the paper's six decimals): white and the greys stay as they are.
    for (int v : {0, 128, 255})
        QCOMPARE(core::simulateVision(core::Vision(vision), core::colorNumber(v, v, v)), core::colorNumber(v, v, v));
}

// Red under protanopia shows the steps: 0.152286 in linear light becomes 109 after sRGB encoding,
// 0.114503 becomes 95, and the blue result of -0.003882 is below the range and ends as 0.
void tst_Apca::simulatedColors_data()
{
    QTest::addColumn<int>("vision");
    QTest::addColumn<int>("color");
    QTest::addColumn<int>("seen");
    // Worked apart from the program, from the matrices in linear light: red under protanopia
    // keeps 0.152286 of its red, 0.114503 as green, and no blue.
    QTest::newRow("red, protanopia") << int(core::Vision::Protanopia) << core::colorNumber(255, 0, 0)
                                     << core::colorNumber(109, 95, 0);
    QTest::newRow("green, deuteranopia") << int(core::Vision::Deuteranopia) << core::colorNumber(0, 255, 0)
                                         << core::colorNumber(239, 214, 58);
    QTest::newRow("blue, tritanopia") << int(core::Vision::Tritanopia) << core::colorNumber(0, 0, 255)
                                      << core::colorNumber(0, 107, 150);
    QTest::newRow("red, achromatopsia") << int(core::Vision::Achromatopsia) << core::colorNumber(255, 0, 0)
                                        << core::colorNumber(127, 127, 127);
}

void tst_Apca::simulatedColors()
{
    QFETCH(int, vision);
    QFETCH(int, color);
    QFETCH(int, seen);
    const int got = core::simulateVision(core::Vision(vision), color);
    QVERIFY2(got == seen, qPrintable(QStringLiteral("%1 %2 %3").arg(core::redOf(got)).arg(core::greenOf(got)).arg(core::blueOf(got))));
}

// Only plain functions are tested, so no application object is made.
QTEST_APPLESS_MAIN(tst_Apca)
#include "tst_apca.moc"
