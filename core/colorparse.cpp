/*
 * Turns the text of a color into a color number. parseColor trims the text and picks a reader by
 * how it begins and how long it is: hex digits, rgb() arguments or a named color. A reader must
 * account for the whole text, or it yields nothing. Hex codes and names give a red-first number
 * that fromWeb reorders, while rgb() arguments arrive as separate channels. The readers work on
 * views into the caller's text and share no changing state, only the constant table of names.
 */
#include "core/colorparse.h"

#include <algorithm>
#include <array>

namespace core {

namespace {

// The named colors of CSS Color Module Level 4, in the order of its table,
// which is alphabetical; the lookup relies on it.
constexpr std::array<NamedColor, 148> names{{
    {"aliceblue", 0xF0F8FF},
    {"antiquewhite", 0xFAEBD7},
    {"aqua", 0x00FFFF},
    {"aquamarine", 0x7FFFD4},
    {"azure", 0xF0FFFF},
    {"beige", 0xF5F5DC},
    {"bisque", 0xFFE4C4},
    {"black", 0x000000},
    {"blanchedalmond", 0xFFEBCD},
    {"blue", 0x0000FF},
    {"blueviolet", 0x8A2BE2},
    {"brown", 0xA52A2A},
    {"burlywood", 0xDEB887},
    {"cadetblue", 0x5F9EA0},
    {"chartreuse", 0x7FFF00},
    {"chocolate", 0xD2691E},
    {"coral", 0xFF7F50},
    {"cornflowerblue", 0x6495ED},
    {"cornsilk", 0xFFF8DC},
    {"crimson", 0xDC143C},
    {"cyan", 0x00FFFF},
    {"darkblue", 0x00008B},
    {"darkcyan", 0x008B8B},
    {"darkgoldenrod", 0xB8860B},
    {"darkgray", 0xA9A9A9},
    {"darkgreen", 0x006400},
    {"darkgrey", 0xA9A9A9},
    {"darkkhaki", 0xBDB76B},
    {"darkmagenta", 0x8B008B},
    {"darkolivegreen", 0x556B2F},
    {"darkorange", 0xFF8C00},
    {"darkorchid", 0x9932CC},
    {"darkred", 0x8B0000},
    {"darksalmon", 0xE9967A},
    {"darkseagreen", 0x8FBC8F},
    {"darkslateblue", 0x483D8B},
    {"darkslategray", 0x2F4F4F},
    {"darkslategrey", 0x2F4F4F},
    {"darkturquoise", 0x00CED1},
    {"darkviolet", 0x9400D3},
    {"deeppink", 0xFF1493},
    {"deepskyblue", 0x00BFFF},
    {"dimgray", 0x696969},
    {"dimgrey", 0x696969},
    {"dodgerblue", 0x1E90FF},
    {"firebrick", 0xB22222},
    {"floralwhite", 0xFFFAF0},
    {"forestgreen", 0x228B22},
    {"fuchsia", 0xFF00FF},
    {"gainsboro", 0xDCDCDC},
    {"ghostwhite", 0xF8F8FF},
    {"gold", 0xFFD700},
    {"goldenrod", 0xDAA520},
    {"gray", 0x808080},
    {"green", 0x008000},
    {"greenyellow", 0xADFF2F},
    {"grey", 0x808080},
    {"honeydew", 0xF0FFF0},
    {"hotpink", 0xFF69B4},
    {"indianred", 0xCD5C5C},
    {"indigo", 0x4B0082},
    {"ivory", 0xFFFFF0},
    {"khaki", 0xF0E68C},
    {"lavender", 0xE6E6FA},
    {"lavenderblush", 0xFFF0F5},
    {"lawngreen", 0x7CFC00},
    {"lemonchiffon", 0xFFFACD},
    {"lightblue", 0xADD8E6},
    {"lightcoral", 0xF08080},
    {"lightcyan", 0xE0FFFF},
    {"lightgoldenrodyellow", 0xFAFAD2},
    {"lightgray", 0xD3D3D3},
    {"lightgreen", 0x90EE90},
    {"lightgrey", 0xD3D3D3},
    {"lightpink", 0xFFB6C1},
    {"lightsalmon", 0xFFA07A},
    {"lightseagreen", 0x20B2AA},
    {"lightskyblue", 0x87CEFA},
    {"lightslategray", 0x778899},
    {"lightslategrey", 0x778899},
    {"lightsteelblue", 0xB0C4DE},
    {"lightyellow", 0xFFFFE0},
    {"lime", 0x00FF00},
    {"limegreen", 0x32CD32},
    {"linen", 0xFAF0E6},
    {"magenta", 0xFF00FF},
    {"maroon", 0x800000},
    {"mediumaquamarine", 0x66CDAA},
    {"mediumblue", 0x0000CD},
    {"mediumorchid", 0xBA55D3},
    {"mediumpurple", 0x9370DB},
    {"mediumseagreen", 0x3CB371},
    {"mediumslateblue", 0x7B68EE},
    {"mediumspringgreen", 0x00FA9A},
    {"mediumturquoise", 0x48D1CC},
    {"mediumvioletred", 0xC71585},
    {"midnightblue", 0x191970},
    {"mintcream", 0xF5FFFA},
    {"mistyrose", 0xFFE4E1},
    {"moccasin", 0xFFE4B5},
    {"navajowhite", 0xFFDEAD},
    {"navy", 0x000080},
    {"oldlace", 0xFDF5E6},
    {"olive", 0x808000},
    {"olivedrab", 0x6B8E23},
    {"orange", 0xFFA500},
    {"orangered", 0xFF4500},
    {"orchid", 0xDA70D6},
    {"palegoldenrod", 0xEEE8AA},
    {"palegreen", 0x98FB98},
    {"paleturquoise", 0xAFEEEE},
    {"palevioletred", 0xDB7093},
    {"papayawhip", 0xFFEFD5},
    {"peachpuff", 0xFFDAB9},
    {"peru", 0xCD853F},
    {"pink", 0xFFC0CB},
    {"plum", 0xDDA0DD},
    {"powderblue", 0xB0E0E6},
    {"purple", 0x800080},
    {"rebeccapurple", 0x663399},
    {"red", 0xFF0000},
    {"rosybrown", 0xBC8F8F},
    {"royalblue", 0x4169E1},
    {"saddlebrown", 0x8B4513},
    {"salmon", 0xFA8072},
    {"sandybrown", 0xF4A460},
    {"seagreen", 0x2E8B57},
    {"seashell", 0xFFF5EE},
    {"sienna", 0xA0522D},
    {"silver", 0xC0C0C0},
    {"skyblue", 0x87CEEB},
    {"slateblue", 0x6A5ACD},
    {"slategray", 0x708090},
    {"slategrey", 0x708090},
    {"snow", 0xFFFAFA},
    {"springgreen", 0x00FF7F},
    {"steelblue", 0x4682B4},
    {"tan", 0xD2B48C},
    {"teal", 0x008080},
    {"thistle", 0xD8BFD8},
    {"tomato", 0xFF6347},
    {"turquoise", 0x40E0D0},
    {"violet", 0xEE82EE},
    {"wheat", 0xF5DEB3},
    {"white", 0xFFFFFF},
    {"whitesmoke", 0xF5F5F5},
    {"yellow", 0xFFFF00},
    {"yellowgreen", 0x9ACD32},
}};

// The longest name, so that a longer text is turned away before it is copied.
constexpr std::size_t longestName = 20;

// Compares characters directly, so the result does not depend on the locale and a negative char is
// no problem, as it could be for std::isspace.
constexpr bool isBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
}

// Folds ASCII letters only; other bytes pass through unchanged and so match no name.
constexpr char lower(char c)
{
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

constexpr bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

// Gives 0 to 15, or -1 for a character that is no hex digit; callers must test for -1 before using
// the value.
constexpr int hexValue(char c)
{
    if (isDigit(c))
        return c - '0';
    const char l = lower(c);
    if (l >= 'a' && l <= 'f')
        return l - 'a' + 10;
    return -1;
}

// Narrows the view without copying, so the result lives only as long as the caller's text. A text
// of nothing but blanks becomes empty.
std::string_view trimmed(std::string_view s)
{
    while (!s.empty() && isBlank(s.front()))
        s.remove_prefix(1);
    while (!s.empty() && isBlank(s.back()))
        s.remove_suffix(1);
    return s;
}

// Whether s begins with the lower-case word, in any case.
bool startsWithWord(std::string_view s, std::string_view word)
{
    // Checked first, so that the loop never reads past the end of s.
    if (s.size() < word.size())
        return false;
    for (std::size_t i = 0; i < word.size(); ++i) {
        if (lower(s[i]) != word[i])
            return false;
    }
    return true;
}

// Moves red from the highest of the three bytes to the lowest: 0xFF8800 splits into 255, 136 and
// 0, which colorNumber packs as 0x0088FF.
ColorNumber fromWeb(std::uint32_t web)
{
    return colorNumber(static_cast<int>((web >> 16) & 0xFF), static_cast<int>((web >> 8) & 0xFF),
                       static_cast<int>(web & 0xFF));
}

// Three or six hex digits and nothing else.
std::optional<ColorNumber> fromHexDigits(std::string_view digits)
{
    if (digits.size() != 3 && digits.size() != 6)
        return std::nullopt;
    std::uint32_t web = 0;
    for (char c : digits) {
        const int v = hexValue(c);
        // One wrong character turns the whole text away, which lets parseColor go on to the names
        // when six characters are not a code.
        if (v < 0)
            return std::nullopt;
        // "#RGB" doubles each digit: "#F80" is "#FF8800".
        web = digits.size() == 3 ? (web << 8) | static_cast<std::uint32_t>(v * 17)
                                 : (web << 4) | static_cast<std::uint32_t>(v);
    }
    return fromWeb(web);
}

// One parsed rgb() argument, already brought to 0 to 255 whichever way it was written.
struct Channel {
    int value;
    // Kept after the conversion so that fromRgbFunction can refuse a mix of percentages and plain
    // numbers.
    bool percent;
};

// One rgb() argument, already trimmed: digits for 0 to 255, or digits with an
// optional fraction and a "%" for 0% to 100%.
std::optional<Channel> channel(std::string_view s)
{
    const bool percent = !s.empty() && s.back() == '%';
    if (percent)
        s.remove_suffix(1);
    // Millionths of a percent, or the plain value; capped so that no run of
    // digits can overflow, since anything above the cap is out of range anyway.
    constexpr std::int64_t cap = 1'000'000'000;
    std::int64_t whole = 0;
    std::size_t i = 0;
    int digits = 0;
    // The cap is applied at each digit, so whole * 10 stays far within 64 bits however long the
    // run is. Leading zeros do no harm: "007" is 7.
    for (; i < s.size() && isDigit(s[i]); ++i, ++digits)
        whole = std::min(cap, whole * 10 + (s[i] - '0'));
    std::int64_t micro = 0;
    if (i < s.size() && s[i] == '.') {
        // A fraction is taken only in a percentage, so "127.5" is refused while "12.5%" is read.
        if (!percent)
            return std::nullopt;
        ++i;
        // The first decimal is worth 100,000 millionths and each further one a tenth of that.
        // After six decimals the scale reaches 0, so later digits are still checked and counted
        // but add nothing.
        std::int64_t scale = 100'000;
        int fractionDigits = 0;
        for (; i < s.size() && isDigit(s[i]); ++i, ++fractionDigits) {
            micro += (s[i] - '0') * scale;
            scale /= 10;
        }
        // A point needs a digit after it: "5.%" is refused, though ".5%" passes because the
        // fraction's digits count below.
        if (fractionDigits == 0)
            return std::nullopt;
        digits += fractionDigits;
    }
    // Anything left over, such as a sign, an inner blank or a letter, stops the scan early and is
    // refused here, as is an argument without digits.
    if (i != s.size() || digits == 0)
        return std::nullopt;
    if (!percent) {
        if (whole > 255)
            return std::nullopt;
        return Channel{static_cast<int>(whole), false};
    }
    micro += whole * 1'000'000;
    constexpr std::int64_t hundred = 100'000'000;
    // Out of range is refused, not clamped: "101%" gives nothing, just as "256" does.
    if (micro > hundred)
        return std::nullopt;
    // Rounded half up, as browsers do: 50% is 128.
    return Channel{static_cast<int>((micro * 255 + hundred / 2) / hundred), true};
}

// "rgb(" arguments ")", the text trimmed and its name already matched.
std::optional<ColorNumber> fromRgbFunction(std::string_view s)
{
    // Drops "rgb(", which the caller must have matched; a shorter text would make this call
    // invalid.
    s.remove_prefix(4);
    if (s.empty() || s.back() != ')')
        return std::nullopt;
    s.remove_suffix(1);
    std::array<Channel, 3> rgb{};
    for (std::size_t n = 0; n < rgb.size(); ++n) {
        const std::size_t comma = s.find(',');
        const bool last = n + 1 == rgb.size();
        // A comma must follow the first two arguments and must not follow the third. "rgb(1,2)"
        // fails at its second argument, and "rgb(1,2,3,4)" at its third.
        if (last != (comma == std::string_view::npos))
            return std::nullopt;
        // For the last argument comma is npos, so substr takes all that is left. An empty
        // argument, as in "rgb(1,,3)", is turned down by channel.
        const auto c = channel(trimmed(s.substr(0, comma)));
        // The first argument settles the notation, and the other two must follow it: "rgb(50%, 0,
        // 0)" is refused.
        if (!c || (n > 0 && c->percent != rgb[0].percent))
            return std::nullopt;
        rgb[n] = *c;
        if (!last)
            s.remove_prefix(comma + 1);
    }
    return colorNumber(rgb[0].value, rgb[1].value, rgb[2].value);
}

std::optional<ColorNumber> fromName(std::string_view s)
{
    // This also guards the copy below, which writes s.size() characters into a buffer of
    // longestName.
    if (s.size() > longestName)
        return std::nullopt;
    std::array<char, longestName> buffer{};
    std::transform(s.begin(), s.end(), buffer.begin(), lower);
    // The view carries the length, as the buffer has no terminator when a name fills it
    // completely.
    const std::string_view key(buffer.data(), s.size());
    const auto it = std::lower_bound(names.begin(), names.end(), key,
                                     [](const NamedColor &c, std::string_view k) { return c.name < k; });
    // lower_bound gives the first name not less than the key, which may be a different name or the
    // end of the table. "blu" lands on "blue" and is refused by this comparison.
    if (it == names.end() || it->name != key)
        return std::nullopt;
    return fromWeb(it->web);
}

} // namespace

std::optional<ColorNumber> parseColor(std::string_view text)
{
    const std::string_view s = trimmed(text);
    if (s.empty())
        return std::nullopt;
    // A leading "#" settles the matter: if the digits are wrong, neither rgb() nor the names are
    // tried.
    if (s.front() == '#')
        return fromHexDigits(s.substr(1));
    if (startsWithWord(s, "rgb("))
        return fromRgbFunction(s);
    // Six bare digits are a code as HTML attributes once took it; three bare
    // digits are not, as "add" or "bad" would be too easily taken for one.
    if (s.size() == 6) {
        // A failure here is not final, since names such as "orange" also have six letters and are
        // looked up below.
        if (const auto c = fromHexDigits(s))
            return c;
    }
    return fromName(s);
}

std::span<const NamedColor> namedColors()
{
    // The span refers to the constant table itself, so it stays valid for the whole run and the
    // caller has nothing to free.
    return names;
}

} // namespace core
