#pragma once

// The color spaces of CSS Color 4 and the way from each of them to the 8-bit
// sRGB of the sliders: the transfer functions and matrices as CSS Color 4
// gives them, and its gamut mapping for colors that sRGB cannot show.

#include "core/colormodel.h"

#include <array>

namespace core {

using Triple = std::array<double, 3>;

enum class ColorSpace {
    Srgb,        // gamma-encoded, 0 to 1
    SrgbLinear,
    DisplayP3,
    A98Rgb,
    ProphotoRgb,
    Rec2020,
    XyzD50,
    XyzD65,
    Hsl,   // hue in degrees, saturation and lightness 0 to 100
    Hwb,   // hue in degrees, whiteness and blackness 0 to 100
    Lab,   // CIE Lab, D50
    Lch,   // its polar form, hue in degrees
    Oklab,
    Oklch, // its polar form, hue in degrees
};

// The coordinates in XYZ relative to D65.
Triple toXyzD65(ColorSpace space, const Triple &c);

// Gamma-encoded sRGB from XYZ relative to D65; outside 0 to 1 when the color
// lies outside sRGB.
Triple srgbFromXyzD65(const Triple &xyz);

// The coordinates in a space of the XYZ relative to D65 (the inverse of toXyzD65).
Triple fromXyzD65(ColorSpace space, const Triple &xyz);

// A color's coordinates in another space, without gamut mapping.
Triple convertColor(ColorSpace from, const Triple &c, ColorSpace to);

// Gamma-encoded sRGB, not clamped.
Triple toSrgb(ColorSpace space, const Triple &c);

Triple oklabFromSrgb(const Triple &rgb);
Triple srgbFromOklab(const Triple &lab);
Triple oklchFromSrgb(const Triple &rgb);
// Hue in degrees 0 to 360, saturation and lightness 0 to 100.
Triple hslFromSrgb(const Triple &rgb);

// Hue in degrees, whiteness and blackness 0 to 100.
Triple hwbFromSrgb(const Triple &rgb);

bool inSrgbGamut(const Triple &rgb);

// The CSS Color 4 gamut mapping into sRGB: chroma reduced in OKLCh by binary
// search until the clipped color lies within the just-noticeable difference
// (deltaEOK 0.02) of the reduced one. Gives gamma-encoded sRGB within 0 to 1.
Triple gamutMapToSrgb(const Triple &rgb);

// A channel 0 to 1 to 0 to 255, rounded half up as CSS does; clamped.
int srgbByte(double channel);

// 8-bit sRGB of gamma-encoded sRGB, clamped channel by channel.
ColorNumber clampedColorNumber(const Triple &rgb);

// The gamma-encoded sRGB channels of a color number, 0 to 1.
Triple srgbOf(ColorNumber color);

} // namespace core
