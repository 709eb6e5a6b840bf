#pragma once

// How a color looks to readers with a color-vision deficiency: the model of
// Machado, Oliveira and Fernandes (2009) at severity 1.0 for the three
// dichromacies, a 3 x 3 matrix applied to linear-light sRGB, and the
// luminance alone for achromatopsia.

#include "core/colormodel.h"

#include <array>
#include <string_view>

namespace core {

enum class Vision { Protanopia, Deuteranopia, Tritanopia, Achromatopsia };

constexpr std::array<Vision, 4> visions{Vision::Protanopia, Vision::Deuteranopia, Vision::Tritanopia,
                                        Vision::Achromatopsia};

// "protanopia", "deuteranopia", "tritanopia", "achromatopsia".
std::string_view visionName(Vision vision);

using Matrix3 = std::array<std::array<double, 3>, 3>;

// The matrix applied to linear-light sRGB (red, green, blue as a column).
// For achromatopsia every row is the luminance's weights.
const Matrix3 &visionMatrix(Vision vision);

// The 8-bit color seen: the channels in linear light through the matrix,
// each clamped to 0 to 1 and encoded back to sRGB.
ColorNumber simulateVision(Vision vision, ColorNumber color);

} // namespace core
