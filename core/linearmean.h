#pragma once

// The mean of a set of sRGB colors as light adds up: each 8-bit channel is
// turned into linear light, the linear values are averaged, and the mean is
// turned back into an 8-bit sRGB channel, rounded. Averaging the 8-bit codes
// themselves would make the mean of black and white 128 (too dark: half the
// light is 188).

#include "core/colormodel.h"

#include <array>
#include <cstdint>

namespace core {

// Each 8-bit sRGB channel value in linear light, 0 to 1 (IEC 61966-2-1).
const std::array<double, 256> &srgbToLinearTable();

// A linear value 0 to 1 in the sRGB encoding, 0 to 1.
double linearToSrgb(double linear);

// A linear value 0 to 1 as the nearest 8-bit sRGB channel value; outside that
// range it is clamped.
int linearToSrgb8(double linear);

// Sums of linear light, one pixel at a time.
struct LinearSum
{
    double red = 0, green = 0, blue = 0;
    std::uint64_t count = 0;

    void add(int r, int g, int b)
    {
        const auto &linear = srgbToLinearTable();
        red += linear[r & 255];
        green += linear[g & 255];
        blue += linear[b & 255];
        ++count;
    }
    // The mean, rounded to 8 bits a channel; black when nothing was added.
    ColorNumber mean() const;
};

} // namespace core
