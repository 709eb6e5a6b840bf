#include "core/contrast.h"

#include "core/linearmean.h"

#include <algorithm>
#include <cmath>

namespace core {

double linearChannel(int value)
{
    // WCAG's 0.03928 and sRGB's 0.04045 fall between the same two 8-bit codes
    // (10 and 11), so the one sRGB table serves both.
    return srgbToLinearTable()[value & 255];
}

double relativeLuminance(ColorNumber color)
{
    return 0.2126 * linearChannel(redOf(color)) + 0.7152 * linearChannel(greenOf(color)) +
           0.0722 * linearChannel(blueOf(color));
}

double contrastRatio(double luminanceA, double luminanceB)
{
    const auto [darker, lighter] = std::minmax(luminanceA, luminanceB);
    return (lighter + 0.05) / (darker + 0.05);
}

double contrastRatio(ColorNumber a, ColorNumber b)
{
    return contrastRatio(relativeLuminance(a), relativeLuminance(b));
}

std::string contrastLine(double ratio)
{
    // Hundredths, cut down. The tiny allowance keeps a ratio that is a whole
    // number of hundredths but lands just below it in floating point (such as
    // 21 for black on white) from losing one; it is far below what any two
    // colors can differ by.
    if (!(ratio >= 1.0))
        ratio = 1.0;
    const int hundredths = static_cast<int>(std::floor(std::min(ratio, 21.0) * 100.0 + 1e-6));
    // Every threshold is a whole number of hundredths, so comparing the cut
    // value gives the same verdict as comparing the ratio itself.
    const bool large = hundredths >= 300;
    const bool aa = hundredths >= 450;
    const bool aaa = hundredths >= 700;

    const int fraction = hundredths % 100;
    std::string line = "Contrast " + std::to_string(hundredths / 100) + "." + (fraction < 10 ? "0" : "") +
                       std::to_string(fraction) + ":1 \u2014 ";
    if (aaa)
        line += "passes AA for large text (3:1), AA (4.5:1) and AAA (7:1)";
    else if (aa)
        line += "passes AA for large text (3:1) and AA (4.5:1), fails AAA (7:1)";
    else if (large)
        line += "passes AA for large text (3:1), fails AA (4.5:1) and AAA (7:1)";
    else
        line += "fails AA for large text (3:1), AA (4.5:1) and AAA (7:1)";
    return line;
}

} // namespace core
