/*
 * Turns two colors into a signed contrast figure, and that figure into the font sizes it allows. A
 * color number passes through a per-channel power table and a weighted sum to become a luminance;
 * two luminances, text first, pass through a black clamp and one of two pairs of exponents to
 * become Lc. apcaFontSizes interpolates in the two constant tables by |Lc|, and apcaNeededLc
 * answers the reverse question by searching that function. Nothing is kept between calls except
 * the channel table, built on first use and constant afterwards.
 */
#include "core/apca.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>

namespace core {

namespace {

// 0.0.98G-4g.
constexpr double mainTrc = 2.4;
// The weights add up to 1.0000001, so white lands a hair above 1; the upper limit of 1.1 in
// apcaContrast leaves room for that.
constexpr double redWeight = 0.2126729;
constexpr double greenWeight = 0.7151522;
constexpr double blueWeight = 0.0721750;
// The norm pair applies when the background is the lighter one, the reverse pair otherwise. As the
// exponents differ, swapping text and background changes the size of Lc as well as its sign.
constexpr double normBack = 0.56;
constexpr double normText = 0.57;
constexpr double reverseText = 0.62;
constexpr double reverseBack = 0.65;
constexpr double blackThreshold = 0.022;
constexpr double blackClamp = 1.414;
constexpr double scale = 1.14;
// Both act before the factor 100: a raw result under 0.1 becomes 0 and the rest moves 0.027 toward
// zero, so the smallest nonzero |Lc| is about 7.3.
constexpr double lowOffset = 0.027;
constexpr double lowClip = 0.1;
constexpr double deltaYMin = 0.0005;

// Near black, a screen's flare lifts what the eye sees: the soft clamp.
double clampBlack(double y)
{
    // The added term falls to 0 at the threshold, so the curve has no jump there. Black itself
    // rises from 0 to about 0.0045.
    return y > blackThreshold ? y : y + std::pow(blackThreshold - y, blackClamp);
}

// The reference's font table (May 2022): rows of Lc 0, 10, 15, 20, ... 125,
// each with the smallest size at the weights 100 to 900, and the change of
// each size over the next five Lc.
constexpr int rows = 25;
// The first step is 10 wide and the later ones 5, which is why apcaFontSizes subtracts 1 from its
// row number.
constexpr double rowLc[rows] = {0, 10, 15, 20, 25, 30, 35, 40, 45, 50, 55, 60, 65,
                                70, 75, 80, 85, 90, 95, 100, 105, 110, 115, 120, 125};
constexpr double sizes[rows][9] = {
    {999, 999, 999, 999, 999, 999, 999, 999, 999},
    {999, 999, 999, 999, 999, 999, 999, 999, 999},
    {777, 777, 777, 777, 777, 777, 777, 777, 777},
    {777, 777, 777, 777, 777, 777, 777, 777, 777},
    {777, 777, 777, 120, 120, 108, 96, 96, 96},
    {777, 777, 120, 108, 108, 96, 72, 72, 72},
    {777, 120, 108, 96, 72, 60, 48, 48, 48},
    {120, 108, 96, 60, 48, 42, 32, 32, 32},
    {108, 96, 72, 42, 32, 28, 24, 24, 24},
    {96, 72, 60, 32, 28, 24, 21, 21, 21},
    {80, 60, 48, 28, 24, 21, 18, 18, 18},
    {72, 48, 42, 24, 21, 18, 16, 16, 18},
    {68, 46, 32, 21.75, 19, 17, 15, 16, 18},
    {64, 44, 28, 19.5, 18, 16, 14.5, 16, 18},
    {60, 42, 24, 18, 16, 15, 14, 16, 18},
    {56, 38.25, 23, 17.25, 15.81, 14.81, 14, 16, 18},
    {52, 34.5, 22, 16.5, 15.625, 14.625, 14, 16, 18},
    {48, 32, 21, 16, 15.5, 14.5, 14, 16, 18},
    {45, 28, 19.5, 15.5, 15, 14, 13.5, 16, 18},
    {42, 26.5, 18.5, 15, 14.5, 13.5, 13, 16, 18},
    {39, 25, 18, 14.5, 14, 13, 12, 16, 18},
    {36, 24, 18, 14, 13, 12, 11, 16, 18},
    {34.5, 22.5, 17.25, 12.5, 11.875, 11.25, 10.625, 14.5, 16.5},
    {33, 21, 16.5, 11, 10.75, 10.5, 10.25, 13, 15},
    {32, 20, 16, 10, 10, 10, 10, 12, 14},
};
// A positive entry is a decrease: at Lc 60 and weight 400, 2.25 is 24 less the 21.75 of Lc 65. The
// last row is 0, so an Lc above 125 keeps the sizes of 125.
constexpr double deltas[rows][9] = {
    {0, 0, 0, 0, 0, 0, 0, 0, 0},
    {0, 0, 0, 0, 0, 0, 0, 0, 0},
    {0, 0, 0, 0, 0, 0, 0, 0, 0},
    {0, 0, 0, 0, 0, 0, 0, 0, 0},
    {0, 0, 0, 12, 12, 12, 24, 24, 24},
    {0, 0, 12, 12, 36, 36, 24, 24, 24},
    {0, 12, 12, 36, 24, 18, 16, 16, 16},
    {12, 12, 24, 18, 16, 14, 8, 8, 8},
    {12, 24, 12, 10, 4, 4, 3, 3, 3},
    {16, 12, 12, 4, 4, 3, 3, 3, 3},
    {8, 12, 6, 4, 3, 3, 2, 2, 0},
    {4, 2, 10, 2.25, 2, 1, 1, 0, 0},
    {4, 2, 4, 2.25, 1, 1, 0.5, 0, 0},
    {4, 2, 4, 1.5, 2, 1, 0.5, 0, 0},
    {4, 3.75, 1, 0.75, 0.188, 0.188, 0, 0, 0},
    {4, 3.75, 1, 0.75, 0.188, 0.188, 0, 0, 0},
    {4, 2.5, 1, 0.5, 0.125, 0.125, 0, 0, 0},
    {3, 4, 1.5, 0.5, 0.5, 0.5, 0.5, 0, 0},
    {3, 1.5, 1, 0.5, 0.5, 0.5, 0.5, 0, 0},
    {3, 1.5, 0.5, 0.5, 0.5, 0.5, 1, 0, 0},
    {3, 1, 0, 0.5, 1, 1, 1, 0, 0},
    {1.5, 1.5, 0.75, 1.5, 1.125, 0.75, 0.375, 1.5, 1.5},
    {1.5, 1.5, 0.75, 1.5, 1.125, 0.75, 0.375, 1.5, 1.5},
    {1, 1, 0.5, 1, 0.75, 0.5, 0.25, 1, 1},
    {0, 0, 0, 0, 0, 0, 0, 0, 0},
};

} // namespace

double apcaChannel(int value)
{
    // Worked out once for every 8-bit code: each slider step measures again.
    static const std::array<double, 256> table = [] {
        std::array<double, 256> t{};
        for (int v = 0; v < 256; ++v)
            t[v] = std::pow(v / 255.0, mainTrc);
        return t;
    }();
    // The mask keeps the index inside the table, but it wraps rather than clamps: 256 reads the
    // entry of 0.
    return table[value & 255];
}

double apcaY(ColorNumber color)
{
    return redWeight * apcaChannel(redOf(color)) + greenWeight * apcaChannel(greenOf(color)) +
           blueWeight * apcaChannel(blueOf(color));
}

double apcaContrast(double textY, double backY)
{
    // Written as a negated "in range" test so that NaN, which fails each comparison, gives 0 too.
    if (!(textY >= 0 && backY >= 0 && textY <= 1.1 && backY <= 1.1))
        return 0;
    textY = clampBlack(textY);
    backY = clampBlack(backY);
    if (std::abs(backY - textY) < deltaYMin)
        return 0;
    double lc = 0;
    if (backY > textY) {
        const double sapc = (std::pow(backY, normBack) - std::pow(textY, normText)) * scale;
        lc = sapc < lowClip ? 0 : sapc - lowOffset;
    } else {
        const double sapc = (std::pow(backY, reverseBack) - std::pow(textY, reverseText)) * scale;
        lc = sapc > -lowClip ? 0 : sapc + lowOffset;
    }
    return lc * 100;
}

double apcaContrast(ColorNumber text, ColorNumber back)
{
    return apcaContrast(apcaY(text), apcaY(back));
}

std::string apcaText(double lc)
{
    // Tenths, cut toward zero; the allowance keeps a value that is a whole
    // number of tenths but lands just below it in floating point.
    const double tenths = std::trunc(lc * 10 + (lc < 0 ? -1e-7 : 1e-7));
    char text[32];
    std::snprintf(text, sizeof text, "%.1f", tenths / 10);
    // A small negative Lc truncates to -0.0, which would print as "-0.0"; the comparison with 0
    // catches both signs.
    return tenths == 0 ? std::string("0.0") : std::string(text);
}

std::array<double, 9> apcaFontSizes(double lc)
{
    lc = std::abs(lc);
    // The row of the five Lc at or below: Lc 10 and above are rows 1 to 24.
    const int index = std::clamp(int(lc * 0.2) - 1, 0, rows - 1);
    // The fraction of the way to the next row. Lc 62 takes the row of Lc 60 with 0.4: at weight
    // 400 the change is 2.25 * 0.4 = 0.9, cut down to 0.5, and 24 becomes 23.5.
    const double adjust = (lc - rowLc[index]) * 0.2;
    std::array<double, 9> result{};
    for (int w = 0; w < 9; ++w) {
        const double size = sizes[index][w];
        if (size > 400) {
            result[w] = size;
        } else if (lc < 14.5) {
            result[w] = 999;
        } else if (lc < 29.5) {
            // The row of Lc 25 already holds real sizes, such as 120 at weight 400; they are
            // withheld until Lc 29.5.
            result[w] = 777;
        } else {
            const double delta = deltas[index][w] * adjust;
            // Large sizes in whole pixels, small ones in half pixels.
            result[w] = size > 24 ? std::round(size - delta) : size - std::floor(2 * delta) * 0.5;
        }
    }
    return result;
}

double apcaNeededLc(double pixelSize, int weight)
{
    // Weights between the hundreds use the lower column: 450 reads the sizes of 400.
    const int column = std::clamp(weight / 100, 1, 9) - 1;
    for (int tenths = 0; tenths <= 1250; ++tenths) {
        const double size = apcaFontSizes(tenths / 10.0)[column];
        // The first hit of the upward search is the smallest Lc: 16 pixels at weight 400 give 90.
        // The test against 400 keeps the marks 777 and 999 from passing as sizes when pixelSize is
        // huge.
        if (size < 400 && size <= pixelSize)
            return tenths / 10.0;
    }
    return 0;
}

} // namespace core
