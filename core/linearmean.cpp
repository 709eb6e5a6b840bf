/*
 * Converts between 8-bit sRGB channels and linear light through a table built once, and turns the
 * sums a LinearSum has gathered into one mean color.
 */
#include "core/linearmean.h"

#include <algorithm>
#include <cmath>

namespace core {

namespace {

double decode(double c)
{
    return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

} // namespace

double linearToSrgb(double l)
{
    return l <= 0.0031308 ? l * 12.92 : 1.055 * std::pow(l, 1 / 2.4) - 0.055;
}

const std::array<double, 256> &srgbToLinearTable()
{
    static const std::array<double, 256> table = [] {
        std::array<double, 256> t{};
        for (int v = 0; v < 256; ++v)
            t[v] = decode(v / 255.0);
        return t;
    }();
    return table;
}

int linearToSrgb8(double linear)
{
    // Written as a negation so that NaN also ends here and never reaches std::lround.
    if (!(linear > 0))
        return 0;
    if (linear >= 1)
        return 255;
    return std::clamp(int(std::lround(linearToSrgb(linear) * 255)), 0, 255);
}

ColorNumber LinearSum::mean() const
{
    // An empty sum would divide zero by zero.
    if (count == 0)
        return 0;
    const double n = double(count);
    return colorNumber(linearToSrgb8(red / n), linearToSrgb8(green / n), linearToSrgb8(blue / n));
}

} // namespace core
