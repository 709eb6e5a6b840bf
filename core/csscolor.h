#pragma once

// A <color> of CSS Color Module Level 4 as a browser reads it, and the
// notations the mixer writes back.
//
// Read: hex with 3, 4, 6 or 8 digits; rgb()/rgba() and hsl()/hsla() in the
// comma form and the space form with "/ alpha"; hwb(); lab(), lch(), oklab(),
// oklch(); color() in srgb, srgb-linear, display-p3, a98-rgb, prophoto-rgb,
// rec2020, xyz, xyz-d50 and xyz-d65; the named colors; "none"; angles in deg,
// grad, rad and turn; calc() and the other math functions over numbers,
// percentages and dimensions with typed arithmetic (calc(1in / 1px) is 96),
// with e, pi, infinity and NaN; color-mix(), relative colors ("from") with
// their channel keywords, and contrast-color() of fixed colors; a declaration
// as copied from a style sheet ("color: #336699;"), whose value must hold one
// color. Any case, CSS comments and escapes. Values out of range are clamped
// or wrapped as browsers compute them; nothing is refused for being too large.
//
// Not read, each for a reason of its own: transparent, currentcolor, system
// colors, light-dark(), var() and anything that depends on the page
// (font-relative lengths, env(), attr()), also inside another color; calc()
// beyond its limits of nesting and terms.

#include "core/colormodel.h"
#include "core/colorspace.h"

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace core {

enum class CssRefusal {
    None,
    Invalid,
    Transparent,
    CurrentColor,
    SystemColor,
    LightDark,
    Var,
    PageContext,
    TooDeep,      // beyond cssMaxDepth
    TooManyTerms, // beyond cssMaxTerms
    ManyColors,   // a declaration whose value holds more than one color
    NoColor,      // a declaration whose value holds none
};

// calc() nests at most this deep, counting the colors around it (color-mix(),
// relative colors); a text holds at most this many calc() terms.
constexpr int cssMaxDepth = 100;
constexpr long cssMaxTerms = 1'000'000;

struct CssColor {
    ColorSpace space = ColorSpace::Srgb;
    Triple coords{};     // "none" read as 0
    double alpha = 1;    // 0 to 1
    std::array<bool, 3> missing{}; // the components given as none
    bool alphaMissing = false;
    // rgb(), hsl(), hwb(), hex and names are clamped into sRGB channel by
    // channel, as browsers do; every other color is gamut-mapped.
    bool clampToSrgb = false;
};

struct NamedColor {
    std::string_view name; // lower case
    std::uint32_t web;     // 0xRRGGBB, red first as CSS writes it
};

// The CSS named colors, sorted by name.
std::span<const NamedColor> namedColors();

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

// The notations written back, each with the fewest digits whose exact value
// lies well inside the color's rounding interval, so that a reader with
// arithmetic of its own (a browser's) still lands on the same color number:
// "rgb(59 130 246)", "hsl(217.2 91.2% 59.8%)", "oklch(62.8% 0.2577 29.23)".
//
// The margins, in levels of 255 from the channel's center (half a level is the
// interval's edge): hsl() within 0.45, which leaves 0.05 of a level for other
// readers' rounding, far above a double's noise. oklch() within 0.25: a
// browser's conversion from OKLCh to sRGB may itself stray from the exact one
// by a few parts in 10,000 of linear light, which is up to a fifth of a level
// on channels from 64 up (and more on darker channels, where nothing written
// can help).
constexpr double hslMargin = 0.45;
constexpr double oklchMargin = 0.25;

// How far, in levels of 255, the worst channel of gamma-encoded sRGB lies from
// the color's channels.
double levelsFromCenter(const Triple &rgb, ColorNumber color);
bool withinMargin(const Triple &rgb, ColorNumber color, double margin);

std::string rgbNotation(ColorNumber color);
std::string hslNotation(ColorNumber color);
std::string oklchNotation(ColorNumber color);

} // namespace core
