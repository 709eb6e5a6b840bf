#pragma once

// A <color> of CSS Color Module Level 4 as a browser reads it, and the
// notations the mixer writes back.
//
// Read: hex with 3, 4, 6 or 8 digits; rgb()/rgba() and hsl()/hsla() in the
// comma form and the space form with "/ alpha"; hwb(); lab(), lch(), oklab(),
// oklch(); color() in srgb, srgb-linear, display-p3, a98-rgb, prophoto-rgb,
// rec2020, xyz, xyz-d50 and xyz-d65; the named colors; "none"; angles in deg,
// grad, rad and turn; calc() and the other math functions over numbers,
// percentages, angles and absolute lengths, with e, pi, infinity and NaN. Any
// case, CSS comments and escapes. Values out of range are clamped or wrapped
// as CSS Color 4 says; nothing is refused for being too large.
//
// Not read, each for a reason of its own: transparent, currentcolor, system
// colors, relative colors, color-mix(), light-dark(), var() and anything that
// depends on the page (font-relative lengths, env(), attr()).

#include "core/colormodel.h"
#include "core/colorspace.h"

#include <optional>
#include <string>
#include <string_view>

namespace core {

enum class CssRefusal {
    None,
    Invalid,
    Transparent,
    CurrentColor,
    SystemColor,
    Relative,
    ColorMix,
    LightDark,
    Var,
    PageContext,
};

struct CssColor {
    ColorSpace space = ColorSpace::Srgb;
    Triple coords{};     // "none" read as 0
    double alpha = 1;    // 0 to 1
    // rgb(), hsl(), hwb(), hex and names are clamped into sRGB channel by
    // channel, as browsers do; every other color is gamut-mapped.
    bool clampToSrgb = false;
};

struct CssReading {
    std::optional<CssColor> color;
    CssRefusal refusal = CssRefusal::Invalid; // None when there is a color
};

// The whole text, blanks and comments around it allowed, must be one color.
// Six bare hex digits ("RRGGBB") are taken as "#RRGGBB".
CssReading readCssColor(std::string_view text);

struct SrgbResult {
    ColorNumber color = 0;
    // Whether the color lay outside sRGB (beyond what rounding absorbs) and
    // was brought inside.
    bool outOfGamut = false;
};

SrgbResult toColorNumber(const CssColor &color);

// The notations written back, each with just enough digits that reading the
// text gives the same color number:
// "rgb(59 130 246)", "hsl(217.2 91.2% 59.8%)", "oklch(62.8% 0.2577 29.23)".
std::string rgbNotation(ColorNumber color);
std::string hslNotation(ColorNumber color);
std::string oklchNotation(ColorNumber color);

} // namespace core
