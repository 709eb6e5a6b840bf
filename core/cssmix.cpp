// Colors made of other colors: color-mix(), relative colors ("from") and
// contrast-color().

#include "core/cssreader.h"

#include <algorithm>
#include <cmath>

namespace core::css {

CssColor Parser::nestedColor()
{
    // Colors can hold colors without end, each calling back into color(). Counting on the way in
    // and out bounds that recursion.
    if (++m_colorDepth > maxDepth)
        fail(CssRefusal::TooDeep);
    skipWs();
    // The inner color sees no channel keywords of an outer relative color.
    const int channels = m_channelCount;
    m_channelCount = 0;
    CssColor c;
    // Inside another color, transparent is a color like any other: black
    // with no alpha, whose hue and saturation a mix leaves to the other.
    if (peek().kind == Tok::Ident && peek().name == "transparent") {
        // Taken here because keyword(), which color() would call, refuses this name.
        take();
        c = srgb8(0, 0, 0, 0);
    } else {
        c = color();
    }
    m_channelCount = channels;
    --m_colorDepth;
    return c;
}

// Only peeks until "from" is certain, so without it the token is left for whatever reads the
// arguments next.
std::optional<CssColor> Parser::origin()
{
    skipWs();
    if (peek().kind != Tok::Ident || peek().name != "from")
        return std::nullopt;
    take();
    return nestedColor();
}

// The channel keywords exist only while the arguments are being read: they are set up from the
// converted origin just before, and the count returns to 0 afterwards so that no later component
// can use them.
Parser::Args Parser::relativeArguments(const CssColor &from, ColorSpace space,
                                        std::array<std::string_view, 3> names, std::array<double, 3> scale)
{
    const Triple c = convertColor(from.space, from.coords, space);
    for (std::size_t i = 0; i < 3; ++i)
        m_channels[i] = {names[i], finite(c[i]) * scale[i]};
    m_channels[3] = {"alpha", from.alpha};
    m_channelCount = 4;
    const Args a = modern(arguments());
    m_channelCount = 0;
    return a;
}

// An alpha that was written wins, even "none"; the origin's is used only where there is no fourth
// value.
void Parser::keepOriginAlpha(CssColor &c, const Args &a, const std::optional<CssColor> &from)
{
    if (from && !a.alpha)
        c.alpha = from->alpha;
}

bool Parser::isPolar(ColorSpace s)
{
    return s == ColorSpace::Hsl || s == ColorSpace::Hwb || s == ColorSpace::Lch || s == ColorSpace::Oklch;
}

// Meaningful for polar spaces only; any other space also gets 2, so callers must know that the
// space has a hue.
std::size_t Parser::hueIndex(ColorSpace s)
{
    return s == ColorSpace::Hsl || s == ColorSpace::Hwb ? 0 : 2;
}

// "var", "env" and "attr" do no math, but listing them makes mixPercentage() pass them to math()
// instead of leaving them to be read as a color.
bool Parser::isMathFunction(std::string_view name)
{
    static constexpr std::array<std::string_view, 24> names{
        "calc", "min", "max", "clamp", "abs", "sign", "sin", "cos", "tan", "asin", "acos", "atan",
        "atan2", "pow", "sqrt", "exp", "log", "hypot", "mod", "rem", "round", "var", "env", "attr"};
    return std::find(names.begin(), names.end(), name) != names.end();
}

// Returns nothing, with only blanks consumed, when the next token may begin a color; the same call
// therefore works both before and after the color.
std::optional<double> Parser::mixPercentage()
{
    skipWs();
    const Token &t = peek();
    Value v;
    if (t.kind == Tok::Percentage) {
        v = quantity(take());
        // Written as a negation so that NaN fails too.
        if (!(v.v >= 0 && v.v <= 100))
            fail();
    } else if (t.kind == Tok::Function && isMathFunction(t.name.view())) {
        // A calculated percentage is clamped into range, as browsers do.
        const Token f = take();
        v = math(f.name.view(), 0);
        v.v = std::isnan(v.v) ? 0 : std::clamp(v.v, 0.0, 100.0);
    } else if (t.kind == Tok::Number || t.kind == Tok::Dimension) {
        fail();
    } else {
        return std::nullopt;
    }
    // Catches calculations that end in another type, such as calc(1 + 2), which is a plain number.
    if (v.type != Type::Percent)
        fail();
    return v.v;
}

// The percentage may stand on either side of the color, "30% red" or "red 30%", but not on both.
Parser::MixItem Parser::mixItem()
{
    MixItem item;
    item.percent = mixPercentage();
    item.color = nestedColor();
    if (const auto after = mixPercentage()) {
        if (item.percent)
            fail();
        item.percent = after;
    }
    return item;
}

// Components match where their numbers are equal. HSL lightness, whiteness and blackness get 0,
// which inSpace() never matches, so a "none" there is lost on conversion.
int Parser::analogous(ColorSpace s, std::size_t i)
{
    switch (s) {
    case ColorSpace::Lab:
    case ColorSpace::Oklab:
        return static_cast<int>(4 + i);
    case ColorSpace::Lch:
    case ColorSpace::Oklch:
        return i == 0 ? 4 : i == 1 ? 7 : 8;
    case ColorSpace::Hsl:
        return i == 0 ? 8 : i == 1 ? 7 : 0;
    case ColorSpace::Hwb:
        return i == 0 ? 8 : 0;
    default:
        return static_cast<int>(1 + i);
    }
}

CssColor Parser::inSpace(const CssColor &c, ColorSpace space)
{
    CssColor r;
    r.space = space;
    r.coords = convertColor(c.space, c.coords, space);
    r.alpha = c.alpha;
    r.alphaMissing = c.alphaMissing;
    // For example, a missing LCh hue has kind 8, as the HSL hue does, so index 2 of the source
    // marks index 0 of the result.
    for (std::size_t i = 0; i < 3; ++i) {
        const int kind = analogous(space, i);
        for (std::size_t j = 0; j < 3 && c.space != space; ++j) {
            if (kind != 0 && c.missing[j] && analogous(c.space, j) == kind)
                r.missing[i] = true;
        }
    }
    // With no conversion the flags are kept as they are and grays are not looked for: a gray
    // written in hsl() with hue 120 keeps that hue when mixed in HSL.
    if (c.space == space)
        r.missing = c.missing;
    if (c.space != space) {
        // Conversion seldom gives a gray exactly zero colorfulness, so each space has a tolerance.
        // In HWB a color is gray once whiteness and blackness fill 100.
        const bool gray = space == ColorSpace::Hsl     ? std::abs(r.coords[1]) < 1e-4
                          : space == ColorSpace::Hwb   ? r.coords[1] + r.coords[2] >= 100 - 1e-4
                          : space == ColorSpace::Lch   ? r.coords[1] < 1e-3
                          : space == ColorSpace::Oklch ? r.coords[1] < 0.02
                                                       : false;
        if (gray)
            r.missing[hueIndex(space)] = true;
    }
    return r;
}

// Reads the optional space and hue method, then two items, brings both colors into the space and
// interpolates each component. Without "in" the mix is done in OKLab.
CssColor Parser::colorMix()
{
    ColorSpace space = ColorSpace::Oklab;
    HueMethod method = HueMethod::Shorter;
    skipWs();
    if (peek().kind == Tok::Ident && peek().name == "in") {
        take();
        skipWs();
        const Token t = take();
        if (t.kind != Tok::Ident)
            fail();
        static constexpr std::array<std::pair<std::string_view, ColorSpace>, 6> polarOrLab{{
            {"hsl", ColorSpace::Hsl},
            {"hwb", ColorSpace::Hwb},
            {"lab", ColorSpace::Lab},
            {"lch", ColorSpace::Lch},
            {"oklab", ColorSpace::Oklab},
            {"oklch", ColorSpace::Oklch},
        }};
        const auto it = std::find_if(polarOrLab.begin(), polarOrLab.end(),
                                     [&](const auto &s) { return t.name == s.first; });
        if (it != polarOrLab.end()) {
            space = it->second;
        } else if (const auto p = predefinedSpace(t.name.view())) {
            space = *p;
        } else {
            fail();
        }
        skipWs();
        // A hue method is looked for only where there is a hue; in other spaces the word is left
        // for comma() to meet.
        if (peek().kind == Tok::Ident && isPolar(space)) {
            const Token m = take();
            if (m.name == "shorter")
                method = HueMethod::Shorter;
            else if (m.name == "longer")
                method = HueMethod::Longer;
            else if (m.name == "increasing")
                method = HueMethod::Increasing;
            else if (m.name == "decreasing")
                method = HueMethod::Decreasing;
            else
                fail();
            skipWs();
            if (take().name != "hue")
                fail();
        }
        comma();
    }
    const MixItem first = mixItem();
    comma();
    const MixItem second = mixItem();
    closeMath();

    // The percentages as the text gives them, made to add up to 100 %;
    // less than 100 % in all makes the mix as much more transparent.
    double p1 = 50, p2 = 50;
    // A single percentage leaves the rest to the other color: 30% makes the other 70%. With 20%
    // and 30% the sum is 50, so t is 30 / 50 = 0.6 and the multiplier 0.5.
    if (first.percent && second.percent) {
        p1 = *first.percent;
        p2 = *second.percent;
    } else if (first.percent) {
        p1 = *first.percent;
        p2 = 100 - p1;
    } else if (second.percent) {
        p2 = *second.percent;
        p1 = 100 - p2;
    }
    const double sum = p1 + p2;
    double multiplier = 1;
    double t = 0.5;
    // Two zero percentages would divide by zero. The colors are mixed evenly instead, and the
    // multiplier makes the result fully transparent.
    if (sum <= 0) {
        multiplier = 0;
    } else {
        t = p2 / sum;
        multiplier = std::min(1.0, sum / 100);
    }

    const CssColor a = inSpace(first.color, space);
    const CssColor b = inSpace(second.color, space);
    // An alpha of "none" takes the other color's alpha, so it does not pull the mix toward
    // transparency.
    const double alphaA = a.alphaMissing ? b.alpha : a.alpha;
    const double alphaB = b.alphaMissing ? a.alpha : b.alpha;
    const double alphaMix = alphaA * (1 - t) + alphaB * t;
    CssColor r;
    r.space = space;
    r.clampToSrgb = space == ColorSpace::Hsl || space == ColorSpace::Hwb;
    const bool polar = isPolar(space);
    for (std::size_t i = 0; i < 3; ++i) {
        double x = a.coords[i], y = b.coords[i];
        if (a.missing[i] && b.missing[i]) {
            r.coords[i] = 0;
            continue;
        }
        // Copying the present value to both sides makes every component but the hue come out as
        // that value, whatever the alphas.
        if (a.missing[i])
            x = y;
        if (b.missing[i])
            y = x;
        // A hue is an angle, so it is mixed along an arc and not weighted by alpha.
        if (polar && i == hueIndex(space)) {
            r.coords[i] = mixHue(x, y, t, method);
            continue;
        }
        // Premultiplied by alpha, as CSS interpolates.
        const double mixed = x * alphaA * (1 - t) + y * alphaB * t;
        // Dividing by the mixed alpha undoes the weighting. For x = 1 at alpha 1 and y = 0 at
        // alpha 0, mixed evenly, 0.5 / 0.5 = 1: the transparent color adds nothing. When both are
        // transparent, plain interpolation avoids dividing by zero.
        r.coords[i] = alphaMix > 0 ? mixed / alphaMix : x * (1 - t) + y * t;
    }
    r.alpha = alphaMix * multiplier;
    return r;
}

// Chooses the arc by adding a full turn to one end, interpolates in a straight line and wraps the
// result. Shorter, from 350 to 10: the second hue becomes 370 and halfway is 360, so 0.
double Parser::mixHue(double h1, double h2, double t, HueMethod method)
{
    const auto wrap = [](double h) {
        h = std::fmod(h, 360.0);
        return h < 0 ? h + 360 : h;
    };
    h1 = wrap(h1);
    h2 = wrap(h2);
    const double d = h2 - h1;
    switch (method) {
    case HueMethod::Shorter:
        if (d > 180)
            h1 += 360;
        else if (d < -180)
            h2 += 360;
        break;
    // Lengthens the arc only if it is under 180 degrees. From 350 to 10 the difference is already
    // -340, so halfway is 180. Equal hues go a full turn: 40 and 40 give 220 halfway.
    case HueMethod::Longer:
        if (d > 0 && d < 180)
            h1 += 360;
        else if (d > -180 && d <= 0)
            h2 += 360;
        break;
    case HueMethod::Increasing:
        if (d < 0)
            h2 += 360;
        break;
    case HueMethod::Decreasing:
        if (d > 0)
            h1 += 360;
        break;
    }
    return wrap(h1 * (1 - t) + h2 * t);
}

// Alpha plays no part in the choice, and the answer is opaque.
CssColor Parser::contrastColor()
{
    const CssColor c = nestedColor();
    closeMath();
    const Triple rgb = toSrgb(c.space, c.coords);
    const auto linear = [](double v) {
        // Colors outside sRGB are clamped first, which also keeps a negative base away from
        // std::pow.
        v = std::isnan(v) ? 0 : std::clamp(v, 0.0, 1.0);
        return v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
    };
    const double y = 0.2126 * linear(rgb[0]) + 0.7152 * linear(rgb[1]) + 0.0722 * linear(rgb[2]);
    // Compares the contrast ratio of white with that of black. For rgb(128 128 128) the luminance
    // is about 0.216, which gives 3.95 for white and 5.32 for black, so black is chosen.
    const bool white = 1.05 / (y + 0.05) > (y + 0.05) / 0.05;
    return srgb8(white ? 255 : 0, white ? 255 : 0, white ? 255 : 0);
}

} // namespace core::css
