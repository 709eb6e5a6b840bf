#pragma once

// Contrast of text against its background as WCAG 2.x measures it: the
// relative luminance of each color and the ratio (L1 + 0.05) / (L2 + 0.05) of
// the lighter to the darker, from 1:1 for equal colors to 21:1 for black on white.

#include "core/colormodel.h"

#include <string>

namespace core {

// One sRGB channel value 0 to 255 in linear light, 0 to 1.
double linearChannel(int value);

// 0.2126 R + 0.7152 G + 0.0722 B of the linear channels: 0 for black, 1 for white.
double relativeLuminance(ColorNumber color);

// The ratio of two luminances, whichever is the lighter.
double contrastRatio(double luminanceA, double luminanceB);
double contrastRatio(ColorNumber a, ColorNumber b);

// "Contrast 4.62:1 — passes AA for large text (3:1), fails AA (4.5:1) and AAA (7:1)".
// The ratio is cut, not rounded, to two decimals, and a level passes only when the
// ratio reaches it: 4.499 shows as 4.49 and fails 4.5:1, so the line never claims
// more than the colors give.
std::string contrastLine(double ratio);

} // namespace core
