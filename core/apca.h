#pragma once

// Lightness contrast of text against its background as the Accessible
// Perceptual Contrast Algorithm measures it (APCA 0.0.98G-4g, the constants of
// the apca-w3 0.1.9 reference): an Lc from about -108 to 106, positive for
// dark text on a light background and negative for light text on a dark one,
// with the font table that says which sizes and weights a contrast carries.

#include "core/colormodel.h"

#include <array>
#include <string>

namespace core {

// APCA's screen luminance: each channel to the power 2.4, weighted
// 0.2126729, 0.7151522 and 0.0721750. 0 for black, 1 for white.
double apcaY(ColorNumber color);
// The same for one channel value 0 to 255, before its weight.
double apcaChannel(int value);

// Lc of text of luminance textY on a background of luminance backY (both
// apcaY values), times 100 as the reference gives it. Not symmetric: the
// text comes first.
double apcaContrast(double textY, double backY);
double apcaContrast(ColorNumber text, ColorNumber back);

// Lc as shown: one decimal, cut toward zero, so that the figure never claims
// more than the colors give ("63.0", "-107.8", "0.0").
std::string apcaText(double lc);

// The smallest font size in CSS pixels that the reference's font table
// allows at each weight 100, 200, ... 900 for a contrast |Lc|. A size of 777
// means "not for text at this weight", 999 "not for anything".
std::array<double, 9> apcaFontSizes(double lc);

// The smallest |Lc|, in steps of a tenth, at which text of pixelSize CSS
// pixels and the given weight (100 to 900) is allowed; 0 when the table never
// allows it.
double apcaNeededLc(double pixelSize, int weight);

} // namespace core
