// The notations written back: rgb(), hsl() and oklch() with the fewest digits
// that still read back as the same color.

#include "core/csscolor.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <limits>
#include <string>

namespace core {

namespace {

// A value rounded to some decimals, as the text that shows it and the value
// that reading that text gives: both come from one integer, so they agree.
struct Decimal {
    long long n = 0; // the digits: the value times ten to the decimals
    int decimals = 0;
    double value = 0;
};

constexpr std::array<double, 10> powersOfTen{1, 10, 100, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8, 1e9};

// Without trailing zeros: 62.80 is 62.8, 3.000 is 3.
Decimal decimal(double v, int decimals)
{
    Decimal d;
    d.n = std::llround(v * powersOfTen[static_cast<std::size_t>(decimals)]);
    d.decimals = decimals;
    while (d.decimals > 0 && d.n % 10 == 0) {
        d.n /= 10;
        --d.decimals;
    }
    d.value = static_cast<double>(d.n) / powersOfTen[static_cast<std::size_t>(d.decimals)];
    return d;
}

// A hue with these decimals; one that rounds to 360 is written 0.
Decimal hueDecimal(double h, int decimals)
{
    Decimal d = decimal(h, decimals);
    if (d.value >= 360)
        d = Decimal{};
    return d;
}

// "62.8", "0.2577", "3"; never "-0".
void append(std::string &out, const Decimal &d)
{
    std::array<char, 24> digits{};
    const auto r = std::to_chars(digits.data(), digits.data() + digits.size(), d.n < 0 ? -d.n : d.n);
    std::string_view body(digits.data(), static_cast<std::size_t>(r.ptr - digits.data()));
    if (d.n < 0)
        out += '-';
    const auto decimals = static_cast<std::size_t>(d.decimals);
    if (decimals == 0) {
        out.append(body);
        return;
    }
    if (body.size() <= decimals) {
        out.append("0.");
        out.append(decimals - body.size(), '0');
        out.append(body);
        return;
    }
    out.append(body.substr(0, body.size() - decimals));
    out += '.';
    out.append(body.substr(body.size() - decimals));
}

} // namespace

double levelsFromCenter(const Triple &rgb, ColorNumber color)
{
    const std::array<int, 3> bytes{redOf(color), greenOf(color), blueOf(color)};
    double worst = 0;
    for (std::size_t i = 0; i < 3; ++i)
        worst = std::max(worst, std::abs(rgb[i] * 255 - bytes[i]));
    return std::isnan(worst) ? std::numeric_limits<double>::infinity() : worst;
}

bool withinMargin(const Triple &rgb, ColorNumber color, double margin)
{
    return levelsFromCenter(rgb, color) <= margin;
}

namespace {

// Whether the coordinates, read as the reader reads them, give the color, with
// their exact value within the margin of its center.
bool readsBackWithin(ColorSpace space, const Triple &coords, ColorNumber color, double margin)
{
    CssColor c;
    c.space = space;
    c.coords = coords;
    c.clampToSrgb = space == ColorSpace::Hsl;
    return withinMargin(toSrgb(space, coords), color, margin) && toColorNumber(c).color == color;
}

} // namespace

std::string rgbNotation(ColorNumber color)
{
    std::string out;
    out.reserve(20);
    out.append("rgb(")
        .append(std::to_string(redOf(color)))
        .append(" ")
        .append(std::to_string(greenOf(color)))
        .append(" ")
        .append(std::to_string(blueOf(color)))
        .append(")");
    return out;
}

std::string hslNotation(ColorNumber color)
{
    const Triple hsl = hslFromSrgb(srgbOf(color));
    Decimal h, s, l;
    for (int decimals = 0; decimals <= 6; ++decimals) {
        h = hueDecimal(hsl[0], decimals);
        s = decimal(hsl[1], decimals);
        l = decimal(hsl[2], decimals);
        if (readsBackWithin(ColorSpace::Hsl, {h.value, s.value, l.value}, color, hslMargin))
            break;
    }
    std::string out;
    out.reserve(32);
    out.append("hsl(");
    append(out, h);
    out += ' ';
    append(out, s);
    out.append("% ");
    append(out, l);
    out.append("%)");
    return out;
}

std::string oklchNotation(ColorNumber color)
{
    const Triple lch = oklchFromSrgb(srgbOf(color));
    Decimal l, c, h;
    for (int decimals = 0; decimals <= 6; ++decimals) {
        l = decimal(lch[0] * 100, decimals);
        c = decimal(lch[1], decimals + 3);
        // A gray has no hue to speak of.
        h = hueDecimal(c.value == 0 ? 0.0 : lch[2], decimals + 1);
        if (readsBackWithin(ColorSpace::Oklch, {l.value / 100, c.value, h.value}, color, oklchMargin))
            break;
    }
    std::string out;
    out.reserve(40);
    out.append("oklch(");
    append(out, l);
    out.append("% ");
    append(out, c);
    out += ' ';
    append(out, h);
    out += ')';
    return out;
}

} // namespace core
