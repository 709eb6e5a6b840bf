// The colors of their own: hex, the named colors, rgb(), hsl(), hwb(), lab(),
// lch(), oklab(), oklch() and color() in its predefined spaces.

#include "core/cssreader.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace core::css {

namespace {

// A percentage of what 100% stands for, computed alike wherever a text is read.
double percentOf(double percent, double hundred)
{
    // Skipping the arithmetic at 100 keeps the percentage exactly as read, where dividing and
    // multiplying back could change its last bits. With hundred at 255, 50% becomes 50 / 100 * 255
    // = 127.5.
    return hundred == 100 ? percent : percent / 100 * hundred;
}

// The comparison is exact, so the list is in lower case, as token names are. It is searched
// linearly and its order does not matter.
bool isSystemColor(std::string_view name)
{
    static constexpr std::array<std::string_view, 42> names{
        "accentcolor", "accentcolortext", "activetext", "buttonborder", "buttonface", "buttontext", "canvas",
        "canvastext", "field", "fieldtext", "graytext", "highlight", "highlighttext", "linktext", "mark",
        "marktext", "selecteditem", "selecteditemtext", "visitedtext",
        // Deprecated, still known to browsers.
        "activeborder", "activecaption", "appworkspace", "background", "buttonhighlight", "buttonshadow",
        "captiontext", "inactiveborder", "inactivecaption", "inactivecaptiontext", "infobackground", "infotext",
        "menu", "menutext", "scrollbar", "threeddarkshadow", "threedface", "threedhighlight",
        "threedlightshadow", "threedshadow", "window", "windowframe", "windowtext"};
    return std::find(names.begin(), names.end(), name) != names.end();
}

} // namespace

// Takes one token and chooses by its kind. A hash or a name is a whole color, while a function
// goes on to read its arguments from the lexer. Blanks are not skipped here and would fail, so
// parse() and nestedColor() skip them first. The token is a copy, so the view of its name stays
// valid while later tokens are read.
CssColor Parser::color()
{
    Token t = take();
    switch (t.kind) {
    case Tok::Hash:
        return hex(t.name.view());
    case Tok::Ident:
        return keyword(t.name.view());
    case Tok::Function:
        return function(t.name.view());
    default:
        fail();
    }
}

// The channels are not checked: callers pass 0 to 255, and an alpha already within 0 to 1.
CssColor Parser::srgb8(int r, int g, int b, double alpha)
{
    CssColor c;
    c.coords = {r / 255.0, g / 255.0, b / 255.0};
    c.alpha = alpha;
    c.clampToSrgb = true;
    return c;
}

CssColor Parser::hex(std::string_view digits)
{
    // The digits are checked before hexValue() sees them, since it turns any other character into
    // a meaningless number.
    const std::size_t n = digits.size();
    if ((n != 3 && n != 4 && n != 6 && n != 8) || !std::all_of(digits.begin(), digits.end(), isHex))
        fail();
    // Alpha starts at 255, so three or six digits, which never write the fourth entry, give an
    // opaque color.
    std::array<int, 4> ch{0, 0, 0, 255};
    if (n <= 4) {
        // One digit stands for the same digit twice: 8 gives 8 * 17 = 136, which is 0x88, and f
        // gives 255.
        for (std::size_t i = 0; i < n; ++i)
            ch[i] = hexValue(digits[i]) * 17;
    } else {
        for (std::size_t i = 0; i < n / 2; ++i)
            ch[i] = hexValue(digits[2 * i]) * 16 + hexValue(digits[2 * i + 1]);
    }
    return srgb8(ch[0], ch[1], ch[2], ch[3] / 255.0);
}

// The names that depend on the page are refused with reasons of their own before the lookup, so
// that they are not reported as plain invalid. "transparent" arrives here only outside other
// colors, because nestedColor() takes it first.
CssColor Parser::keyword(std::string_view name)
{
    if (name == "transparent")
        fail(CssRefusal::Transparent);
    if (name == "currentcolor")
        fail(CssRefusal::CurrentColor);
    if (isSystemColor(name))
        fail(CssRefusal::SystemColor);
    const auto names = namedColors();
    // The binary search relies on namedColors() being sorted by name. It finds the first entry not
    // below the name, which for an unknown name is a neighbor or the end, hence the comparison
    // that follows.
    const auto it = std::lower_bound(names.begin(), names.end(), name,
                                     [](const NamedColor &c, std::string_view k) { return c.name < k; });
    if (it == names.end() || it->name != name)
        fail();
    // The color is packed as 0xRRGGBB: 0xFF8000 gives 255, 128 and 0.
    return srgb8(static_cast<int>(it->web >> 16), static_cast<int>((it->web >> 8) & 0xFF),
                 static_cast<int>(it->web & 0xFF));
}

// Reads everything up to the end of the function, noting the order of the parts as letters, and
// checks that order only once all are read. "1 2 3 / 0.5" gives "vvvsv", and "1, 2, 3" gives
// "vcvcv".
Parser::Args Parser::arguments()
{
    // Values (v), commas (c) and slashes (s) as they come; no color has more than seven.
    std::array<char, 8> shape{};
    std::size_t n = 0;
    Args a;
    for (;;) {
        skipWs();
        const Token &t = peek();
        if (t.kind == Tok::RParen || t.kind == Tok::End) {
            take();
            break;
        }
        // Tested after the closing parenthesis, so seven parts still pass and an eighth is refused
        // before it is stored.
        if (n == 7)
            fail();
        if (t.kind == Tok::Comma) {
            take();
            shape[n++] = 'c';
        } else if (t.kind == Tok::Delim && t.delim == '/') {
            take();
            shape[n++] = 's';
        } else {
            // Guards the array of four values: five values without separators would still be under
            // the limit of seven parts.
            if (a.count == 4)
                fail();
            a.values[static_cast<std::size_t>(a.count++)] = component();
            shape[n++] = 'v';
        }
    }
    // Misplaced or mixed separators need no checks of their own, as they match none of the four
    // forms: "1 2, 3" makes "vvcv".
    const std::string_view form(shape.data(), n);
    if (form == "vcvcv" || form == "vcvcvcv")
        a.commas = true;
    else if (form != "vvv" && form != "vvvsv")
        fail();
    a.alpha = a.count == 4;
    // The comma form knows no "none". Here only alpha is checked; rgb() and hslOrHwb() refuse it
    // in the other components.
    if (a.commas && a.alpha && a.values[3].type == Type::None)
        fail();
    return a;
}

// Each color function first asks origin() for a "from" color. With one, relativeArguments() reads
// the arguments with the origin's channels as keywords; without one, arguments() reads them
// plainly. Both yield the same Args, so one builder per notation serves both cases.
CssColor Parser::function(std::string_view name)
{
    if (name == "rgb" || name == "rgba") {
        const auto from = origin();
        if (!from)
            return rgb(arguments());
        // The origin's sRGB coordinates are scaled by 255, since rgb() expects numbers on that
        // scale and divides them again: 0.5 is offered as 127.5 and comes back as 0.5.
        const Args a = relativeArguments(*from, ColorSpace::Srgb, {"r", "g", "b"}, {255, 255, 255});
        CssColor c = rgb(a);
        // Has to follow rgb(), which sets alpha to 1 when the arguments give none.
        keepOriginAlpha(c, a, from);
        return c;
    }
    if (name == "hsl" || name == "hsla" || name == "hwb") {
        const bool hsl = name != "hwb";
        const ColorSpace space = hsl ? ColorSpace::Hsl : ColorSpace::Hwb;
        const auto from = origin();
        // hsl() may use commas; hwb() has no such form, so its arguments go through modern().
        if (!from)
            return hslOrHwb(space, hsl ? arguments() : modern(arguments()));
        const Args a = relativeArguments(*from, space, {"h", hsl ? "s" : "w", hsl ? "l" : "b"}, {1, 1, 1});
        CssColor c = hslOrHwb(space, a);
        keepOriginAlpha(c, a, from);
        return c;
    }
    if (name == "lab" || name == "oklab" || name == "lch" || name == "oklch") {
        // The first and last letters tell the four names apart: "oklch" has both the "o" and the
        // "h", "lab" neither.
        const bool ok = name[0] == 'o';
        const bool polar = name.back() == 'h';
        const ColorSpace space = ok ? (polar ? ColorSpace::Oklch : ColorSpace::Oklab)
                                    : (polar ? ColorSpace::Lch : ColorSpace::Lab);
        const auto from = origin();
        const Args a = from ? relativeArguments(*from, space, {"l", polar ? "c" : "a", polar ? "h" : "b"},
                                                {1, 1, 1})
                            : modern(arguments());
        // The two numbers are what 100% means for lightness and for chroma or an axis: 50% chroma
        // is 0.2 in oklch() and 75 in lch().
        CssColor c = polar ? lchLike(space, a, ok ? 1 : 100, ok ? 0.4 : 150)
                           : labLike(space, a, ok ? 1 : 100, ok ? 0.4 : 125);
        keepOriginAlpha(c, a, from);
        return c;
    }
    if (name == "color")
        return colorFunction();
    if (name == "color-mix")
        return colorMix();
    if (name == "contrast-color")
        return contrastColor();
    if (name == "light-dark")
        fail(CssRefusal::LightDark);
    if (name == "var")
        fail(CssRefusal::Var);
    if (name == "env" || name == "attr")
        fail(CssRefusal::PageContext);
    fail();
}

// Hands back a reference to its own argument. Given a temporary, as in modern(arguments()), the
// result must be copied or used up within the same expression.
const Parser::Args &Parser::modern(const Args &a)
{
    if (a.commas)
        fail();
    return a;
}

double Parser::alpha(const Args &a)
{
    if (!a.alpha)
        return 1;
    const Value &v = a.values[3];
    double x = 0;
    switch (v.type) {
    case Type::Number:
        x = v.v;
        break;
    case Type::Percent:
        x = v.v / 100;
        break;
    case Type::None:
        x = 0;
        break;
    default:
        fail();
    }
    // NaN is tested first because std::clamp would let it through. 150% arrives as 1.5 and becomes
    // 1.
    return std::isnan(x) ? 0 : std::clamp(x, 0.0, 1.0);
}

// "none" reads as 0 in the coordinates, so these flags are what tells it from a written 0 when
// inSpace() looks for missing components.
void Parser::noteMissing(CssColor &c, const Args &a)
{
    for (std::size_t i = 0; i < 3; ++i)
        c.missing[i] = a.values[i].type == Type::None;
    c.alphaMissing = a.alpha && a.values[3].type == Type::None;
}

double Parser::finite(double v)
{
    if (std::isnan(v))
        return 0;
    return std::clamp(v, -1e6, 1e6);
}

double Parser::numberOrPercent(const Value &v, double hundred)
{
    switch (v.type) {
    case Type::Number:
        return v.v;
    case Type::Percent:
        return percentOf(v.v, hundred);
    case Type::None:
        return 0;
    default:
        fail();
    }
}

double Parser::hue(const Value &v)
{
    if (v.type != Type::Number && v.type != Type::Angle && v.type != Type::None)
        fail();
    if (v.type == Type::None || !std::isfinite(v.v))
        return 0;
    // fmod keeps the sign of the angle, so negative results are moved up a turn: 750 gives 30, and
    // -30 gives 330.
    const double h = std::fmod(v.v, 360.0);
    return h < 0 ? h + 360 : h;
}

CssColor Parser::rgb(const Args &a)
{
    CssColor c;
    c.clampToSrgb = true;
    for (std::size_t i = 0; i < 3; ++i) {
        const Value &v = a.values[i];
        // The comma form takes three numbers or three percentages, never none.
        if (a.commas && (v.type == Type::None || v.type != a.values[0].type))
            fail();
        // Both notations end on a 0 to 1 scale: 50% is 127.5 / 255 = 0.5, and the number 300 is
        // clamped to 1.
        const double x = numberOrPercent(v, 255) / 255;
        c.coords[i] = std::isnan(x) ? 0 : std::clamp(x, 0.0, 1.0);
    }
    c.alpha = alpha(a);
    noteMissing(c, a);
    return c;
}

CssColor Parser::hslOrHwb(ColorSpace space, const Args &a)
{
    CssColor c;
    c.space = space;
    c.clampToSrgb = true;
    for (std::size_t i = 1; i < 3; ++i) {
        const Value &v = a.values[i];
        if (a.commas && v.type != Type::Percent)
            fail();
        c.coords[i] = finite(numberOrPercent(v, 100));
    }
    // hue() would accept "none" as 0, so the comma form has to refuse it here.
    if (a.commas && a.values[0].type == Type::None)
        fail();
    c.coords[0] = hue(a.values[0]);
    // Lightness is not clamped, nor are whiteness and blackness held to a sum of 100: an HSL
    // lightness of 150% stays 150 here.
    if (space == ColorSpace::Hsl) {
        c.coords[1] = std::clamp(c.coords[1], 0.0, 100.0);
    } else {
        c.coords[1] = std::max(0.0, c.coords[1]);
        c.coords[2] = std::max(0.0, c.coords[2]);
    }
    c.alpha = alpha(a);
    noteMissing(c, a);
    return c;
}

double Parser::clampedLightness(const Value &v, double full)
{
    const double l = numberOrPercent(v, full);
    return std::isnan(l) ? 0 : std::clamp(l, 0.0, full);
}

// Percentages on the two axes may be negative, and neither axis is held to its 100% value: with an
// axis of 125, -50% is -62.5 and 200% is 250.
CssColor Parser::labLike(ColorSpace space, const Args &a, double lightness, double axis)
{
    CssColor c;
    c.space = space;
    c.coords[0] = clampedLightness(a.values[0], lightness);
    c.coords[1] = finite(numberOrPercent(a.values[1], axis));
    c.coords[2] = finite(numberOrPercent(a.values[2], axis));
    c.alpha = alpha(a);
    noteMissing(c, a);
    return c;
}

// A negative chroma becomes 0, while a large one is bounded only by finite().
CssColor Parser::lchLike(ColorSpace space, const Args &a, double lightness, double chroma)
{
    CssColor c;
    c.space = space;
    c.coords[0] = clampedLightness(a.values[0], lightness);
    c.coords[1] = std::max(0.0, finite(numberOrPercent(a.values[1], chroma)));
    c.coords[2] = hue(a.values[2]);
    c.alpha = alpha(a);
    noteMissing(c, a);
    return c;
}

std::optional<ColorSpace> Parser::predefinedSpace(std::string_view name)
{
    static constexpr std::array<std::pair<std::string_view, ColorSpace>, 9> spaces{{
        {"srgb", ColorSpace::Srgb},
        {"srgb-linear", ColorSpace::SrgbLinear},
        {"display-p3", ColorSpace::DisplayP3},
        {"a98-rgb", ColorSpace::A98Rgb},
        {"prophoto-rgb", ColorSpace::ProphotoRgb},
        {"rec2020", ColorSpace::Rec2020},
        {"xyz", ColorSpace::XyzD65},
        {"xyz-d50", ColorSpace::XyzD50},
        {"xyz-d65", ColorSpace::XyzD65},
    }};
    const auto it = std::find_if(spaces.begin(), spaces.end(), [&](const auto &s) { return name == s.first; });
    if (it == spaces.end())
        return std::nullopt;
    return it->second;
}

CssColor Parser::colorFunction()
{
    // The origin stands before the space name, as in "from red display-p3 r g b", so its
    // conversion waits until the space is known.
    const auto from = origin();
    skipWs();
    Token t = take();
    if (t.kind != Tok::Ident)
        fail();
    const auto space = predefinedSpace(t.name.view());
    if (!space)
        fail();
    const bool xyz = *space == ColorSpace::XyzD50 || *space == ColorSpace::XyzD65;
    const Args a = from ? relativeArguments(*from, *space, xyz ? std::array<std::string_view, 3>{"x", "y", "z"}
                                                                 : std::array<std::string_view, 3>{"r", "g", "b"},
                                            {1, 1, 1})
                        : modern(arguments());
    CssColor c;
    c.space = *space;
    // Unlike in rgb(), values outside 0 to 1 are kept: 1.2 stays 1.2, and 50% is 0.5.
    for (std::size_t i = 0; i < 3; ++i)
        c.coords[i] = finite(numberOrPercent(a.values[i], 1));
    c.alpha = alpha(a);
    keepOriginAlpha(c, a, from);
    noteMissing(c, a);
    return c;
}

} // namespace core::css
