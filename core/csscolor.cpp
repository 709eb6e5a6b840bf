/*
 * Reads a CSS color out of text and writes 8-bit colors back as CSS notation. readCssColor()
 * either cuts a declaration into parts or takes the text whole; both ways end in readOne(), where
 * a Parser pulls tokens from a Lexer one at a time, by recursive descent, and builds a CssColor in
 * the space the text names. Refusals travel as a thrown Failure and become a CssRefusal in
 * readOne(), so parsing code never returns an error by hand. toColorNumber() takes the CssColor on
 * to 8 bits, by clamping or by gamut mapping. The hsl and oklch writers run their rounded numbers
 * through that same step, and add decimals until the text gives the color they started from.
 */
#include "core/csscolor.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>
#include <numbers>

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

// ---------------------------------------------------------------- tokens

enum class Tok { End, Ws, Ident, Function, Hash, Number, Percentage, Dimension, Comma, LParen, RParen, Delim, Bad };

// A name of up to 31 bytes kept in place; a longer one matches no name a
// color uses, so only its first bytes and its being too long are kept.
class Name
{
public:
    // Counts each byte, including those that no longer fit, so that view() can tell a name of
    // exactly 31 bytes from a longer one.
    void push(char c)
    {
        // Past the end of the buffer the byte is dropped but still counted below.
        if (m_size < m_buf.size())
            m_buf[m_size] = c;
        ++m_size;
    }
    std::string_view view() const
    {
        // The substitute text equals no keyword compared here, and its ten characters also fail
        // the length test in hex(), so an overlong name is simply unknown. For shorter names the
        // view points into this object and goes stale when the name changes or dies.
        return m_size <= m_buf.size() ? std::string_view(m_buf.data(), m_size) : std::string_view("\x7f-too-long");
    }
    std::size_t size() const { return m_size; }
    bool operator==(std::string_view s) const { return view() == s; }
    void operator+=(char c) { push(c); }
    // Only the length goes back to zero; the old bytes stay in the buffer, where view() no longer
    // reaches them.
    void clear() { m_size = 0; }

private:
    std::array<char, 31> m_buf{};
    std::size_t m_size = 0;
};

// One lexical unit. Which fields mean something depends on the kind: value for Number, Percentage
// and Dimension, name for the kinds that carry text, delim for Delim and for the single characters
// reported as Bad.
struct Token {
    Tok kind = Tok::End;
    char delim = 0;
    // As written, without scaling: 62% holds 62 here, and 3cm holds 3 with "cm" in the name.
    double value = 0;
    Name name; // ident, function, hash or unit; ASCII letters in lower case
};

// A refusal on its way out: thrown by fail() at whatever depth the parser stands and caught in
// readOne(), which hands the reason to the caller.
struct Failure {
    CssRefusal refusal;
};

// Being noreturn, it can end a switch or a function that returns a value without a dummy return
// after it.
[[noreturn]] void fail(CssRefusal r = CssRefusal::Invalid)
{
    throw Failure{r};
}

// Compares ASCII codes directly, so the result does not depend on the locale.
constexpr bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

constexpr bool isHex(char c)
{
    return isDigit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

constexpr int hexValue(char c)
{
    if (isDigit(c))
        return c - '0';
    // Expects a character that isHex() accepts. Setting bit 0x20 folds upper case to lower: 'B' is
    // 0x42, becomes 0x62 or 'b', and gives 11.
    return (c | 0x20) - 'a' + 10;
}

constexpr bool isWhite(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f';
}

// Kept apart from isWhite() because a backslash before one of these starts no escape, while a
// backslash before a space or tab does.
constexpr bool isNewline(char c)
{
    return c == '\n' || c == '\r' || c == '\f';
}

// Bytes from 0x80 up count, so a UTF-8 sequence passes through a name byte by byte; the cast is
// needed where char is signed. NUL counts too, since name() replaces it with U+FFFD.
constexpr bool isNameStart(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_' || static_cast<unsigned char>(c) >= 0x80 ||
           c == '\0';
}

constexpr bool isNameChar(char c)
{
    return isNameStart(c) || isDigit(c) || c == '-';
}

// Touches only A to Z, so the bytes of a UTF-8 sequence stay as they are. Names are folded as they
// are read, which lets the rest of the code compare with lower-case literals.
constexpr char lower(char c)
{
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

// Adds one code point as UTF-8. U+FFFD, for instance, becomes the bytes EF BF BD: 0xE0 with the
// top four bits, then two groups of six bits, each marked with 0x80.
void appendUtf8(Name &out, std::uint32_t cp)
{
    // Zero, surrogates and values past the end of Unicode have no place in UTF-8 text and turn
    // into the replacement character.
    if (cp == 0 || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
        cp = 0xFFFD;
    if (cp < 0x80) {
        // Folded like unescaped letters, so an escaped "R" matches a keyword just as a plain one
        // does.
        out += lower(static_cast<char>(cp));
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

// The tokens of CSS Syntax 3 that a color can hold, read one at a time so
// that a text of any length costs no more memory than its longest name.
class Lexer
{
public:
    // Keeps a view of the text, not a copy, so the text has to outlive the lexer.
    explicit Lexer(std::string_view s) : m_s(s) {}

    // Written into the caller's token, field by field, since a copy of a
    // whole token costs more than reading one.
    void next(Token &t)
    {
        // The token is reused by its owner, so each field is reset first; otherwise a unit or a
        // number of the previous token would show through. End stands until something else is
        // found.
        t.kind = Tok::End;
        t.delim = 0;
        t.value = 0;
        t.name.clear();
        skipComments();
        // The end can be read again and again and gives End each time. Functions left open rely on
        // that, because each level takes an End in place of its own ")".
        if (m_i >= m_s.size())
            return;
        const char c = m_s[m_i];
        if (isWhite(c)) {
            // A run of blanks is one token, though a comment in its middle splits it into two.
            while (m_i < m_s.size() && isWhite(m_s[m_i]))
                ++m_i;
            t.kind = Tok::Ws;
            return;
        }
        // A sign directly before digits belongs to the number, so "1 +2" gives two numbers and no
        // operator, and a sum written that way is refused.
        if (startsNumber(m_i)) {
            number(t);
            return;
        }
        if (startsIdent(m_i)) {
            name(t.name);
            // Only a "(" that touches the name makes a function; with a blank between, it is an
            // identifier followed by LParen.
            if (at(m_i) == '(') {
                ++m_i;
                t.kind = Tok::Function;
                // url( with an unquoted text is a token of its own, never a color.
                if (t.name == "url")
                    t.kind = Tok::Bad;
            } else {
                t.kind = Tok::Ident;
            }
            return;
        }
        // From here on the token is a single character, apart from a "#" with a name after it.
        ++m_i;
        switch (c) {
        case '#':
            // A "#" with nothing usable behind it falls through and becomes a plain Delim.
            if (m_i < m_s.size() && (isNameChar(m_s[m_i]) || validEscape(m_i))) {
                t.kind = Tok::Hash;
                name(t.name);
                return;
            }
            break;
        case ',':
            t.kind = Tok::Comma;
            return;
        case '(':
            t.kind = Tok::LParen;
            return;
        case ')':
            t.kind = Tok::RParen;
            return;
        case '"':
        case '\'':
        case '[':
        case ']':
        case '{':
        case '}':
        case ';':
        case ':':
        case '\\':
            // These have no place in a color, so the parser refuses them. The character is kept
            // because readDeclaration() has to tell ":" and ";" and braces apart.
            t.kind = Tok::Bad;
            t.delim = c;
            return;
        default:
            break;
        }
        // What is left, such as "+", "*", "/" and "!", goes out with its character for the parser
        // to judge.
        t.kind = Tok::Delim;
        t.delim = c;
    }

    // Where the next token starts.
    std::size_t pos()
    {
        // Steps over comments before answering, so this moves the lexer. A part that starts here
        // does not include a comment in front of it.
        skipComments();
        return m_i;
    }

private:
    // Past the end it gives 0x7F, which is no digit, name character, blank or newline, so the
    // scanning loops stop there without a bounds test of their own.
    char at(std::size_t i) const { return i < m_s.size() ? m_s[i] : '\x7F'; }

    bool startsComment() const { return at(m_i) == '/' && at(m_i + 1) == '*'; }

    void skipComments()
    {
        while (startsComment()) {
            const auto end = m_s.find("*/", m_i + 2);
            m_i = end == std::string_view::npos ? m_s.size() : end + 2;
        }
    }

    // A backslash as the very last character counts as an escape, since at() gives no newline
    // there; name() then writes U+FFFD for it.
    bool validEscape(std::size_t i) const { return i < m_s.size() && m_s[i] == '\\' && !isNewline(at(i + 1)); }

    bool startsIdent(std::size_t i) const
    {
        if (i >= m_s.size())
            return false;
        // A leading "-" needs a name start, a second "-" or an escape behind it. That makes
        // "--brand" and "-infinity" single identifiers, while "-5" stays a number.
        if (m_s[i] == '-')
            return (i + 1 < m_s.size() && (isNameStart(m_s[i + 1]) || m_s[i + 1] == '-')) || validEscape(i + 1);
        return isNameStart(m_s[i]) || validEscape(i);
    }

    // Looks past one sign and then wants a digit, or a dot directly followed by a digit: "+.5"
    // starts a number, "+." does not.
    bool startsNumber(std::size_t i) const
    {
        char c = at(i);
        if (c == '+' || c == '-')
            c = at(++i);
        if (isDigit(c))
            return true;
        return c == '.' && isDigit(at(i + 1));
    }

    // Appends a name from the current position, with escapes resolved and ASCII letters in lower
    // case, and stops at the first character that cannot belong to it. It is used for identifiers,
    // hashes and units alike.
    void name(Name &out)
    {
        while (m_i < m_s.size()) {
            const char c = m_s[m_i];
            if (isNameChar(c)) {
                if (c == '\0')
                    appendUtf8(out, 0xFFFD);
                else
                    out += lower(c);
                ++m_i;
            } else if (validEscape(m_i)) {
                ++m_i;
                if (m_i >= m_s.size()) {
                    appendUtf8(out, 0xFFFD);
                } else if (isHex(m_s[m_i])) {
                    std::uint32_t cp = 0;
                    // At most six hex digits make up an escape, so the code point stays below 2^24
                    // and cannot overflow.
                    for (int n = 0; n < 6 && m_i < m_s.size() && isHex(m_s[m_i]); ++n, ++m_i)
                        cp = cp * 16 + static_cast<std::uint32_t>(hexValue(m_s[m_i]));
                    // One blank after a hex escape ends it and is swallowed: "\72 gb(" is the
                    // function rgb(, since 0x72 is "r".
                    if (m_i < m_s.size() && isWhite(m_s[m_i])) {
                        // "\r\n" counts as one blank.
                        if (m_s[m_i] == '\r' && at(m_i + 1) == '\n')
                            ++m_i;
                        ++m_i;
                    }
                    appendUtf8(out, cp);
                } else {
                    // Any other escaped character stands for itself. Of a UTF-8 sequence this
                    // takes the first byte, and the loop picks up the others as name characters.
                    out += lower(m_s[m_i]);
                    ++m_i;
                }
            } else {
                break;
            }
        }
    }

    // Finds how far the number reaches, converts that stretch, and then looks at what touches it:
    // "%" makes a percentage, a name makes a dimension. Called only where startsNumber() holds, so
    // there is at least one digit.
    void number(Token &t)
    {
        const std::size_t start = m_i;
        if (m_s[m_i] == '+' || m_s[m_i] == '-')
            ++m_i;
        while (isDigit(at(m_i)))
            ++m_i;
        // The dot is taken only with a digit behind it, so "1." is the number 1 followed by a
        // stray dot.
        if (at(m_i) == '.' && isDigit(at(m_i + 1))) {
            m_i += 2;
            while (isDigit(at(m_i)))
                ++m_i;
        }
        const char e = at(m_i);
        // An "e" is an exponent only if digits follow, with or without a sign. Otherwise it starts
        // a unit: "1e3" is 1000, but "1em" is 1 with the unit em.
        if (e == 'e' || e == 'E') {
            const char s = at(m_i + 1);
            if (isDigit(s) || ((s == '+' || s == '-') && isDigit(at(m_i + 2)))) {
                // Skips the "e" and the character after it, be that the sign or the first digit;
                // the loop takes the remaining digits.
                m_i += 2;
                while (isDigit(at(m_i)))
                    ++m_i;
            }
        }
        t.value = toDouble(m_s.substr(start, m_i - start));
        if (at(m_i) == '%') {
            ++m_i;
            t.kind = Tok::Percentage;
        } else if (startsIdent(m_i)) {
            t.kind = Tok::Dimension;
            name(t.name);
        } else {
            t.kind = Tok::Number;
        }
    }

    static double toDouble(std::string_view s)
    {
        bool negative = false;
        // std::from_chars accepts no leading "+", so the sign is taken off here and applied again
        // at the end, where it also reaches infinities and zeros.
        if (s.front() == '+' || s.front() == '-') {
            negative = s.front() == '-';
            s.remove_prefix(1);
        }
        double v = 0;
        // Reads with "." as the decimal point whatever the locale. An out-of-range result leaves v
        // untouched, so the size has to be worked out below.
        const auto r = std::from_chars(s.data(), s.data() + s.size(), v);
        if (r.ec == std::errc::result_out_of_range) {
            // Too large for a double is infinite; too small is zero. The decimal
            // magnitude decides: where the first significant digit stands, and
            // the exponent.
            const auto e = s.find_first_of("eE");
            const std::string_view mantissa = s.substr(0, e);
            long long exponent = 0;
            if (e != std::string_view::npos) {
                std::string_view x = s.substr(e + 1);
                const bool minus = x.front() == '-';
                if (x.front() == '+' || x.front() == '-')
                    x.remove_prefix(1);
                // The cap keeps a very long exponent from overflowing the integer and is still far
                // beyond the range of a double.
                for (char c : x)
                    exponent = std::min(exponent * 10 + (c - '0'), 1'000'000'000'000LL);
                if (minus)
                    exponent = -exponent;
            }
            const std::size_t dot = std::min(mantissa.find('.'), mantissa.size());
            const std::size_t first = mantissa.find_first_of("123456789");
            // Counts how many places the first nonzero digit stands left of the dot, or as a
            // negative number the zeros after it. "123e400" gives 3 + 400 and is infinite;
            // "0.001e-400" gives -2 - 400 and is zero.
            const long long magnitude = first == std::string_view::npos ? -1'000'000'000'000LL
                                        : first < dot ? static_cast<long long>(dot - first)
                                                      : -static_cast<long long>(first - dot - 1);
            v = magnitude + exponent > 0 ? std::numeric_limits<double>::infinity() : 0.0;
        }
        return negative ? -v : v;
    }

    std::string_view m_s;
    // The next byte to read; it only moves forward.
    std::size_t m_i = 0;
};

// ---------------------------------------------------------------- values

// What a value is: a number, a percentage, an angle, a length, another
// dimension or product of dimensions, or none.
enum class Type { Number, Percent, Angle, Length, Other, None };

// The exponents of the base units a value carries: calc(1in / 1px) is a
// number, calc(2px * 3px) a length squared.
enum Base : std::size_t { LengthBase, AngleBase, TimeBase, FrequencyBase, ResolutionBase, PercentBase, Bases };
using Exponents = std::array<signed char, Bases>;

// A quantity in calc(). v is held in one unit per base: degrees, pixels, seconds, hertz or dots
// per pixel, and a percentage as its plain number. type and dims have to agree; None carries no
// exponents, so only the type sets it apart from a number.
struct Value {
    Value(double value = 0, Type t = Type::Number) : v(value), type(t)
    {
        if (t == Type::Percent)
            dims[PercentBase] = 1;
        else if (t == Type::Angle)
            dims[AngleBase] = 1;
        else if (t == Type::Length)
            dims[LengthBase] = 1;
    }
    // For the bases that have no Type of their own, such as time: the exponent is set and settle()
    // then makes the value Type::Other.
    static Value of(double value, Base base)
    {
        Value r(value);
        r.dims[base] = 1;
        r.settle();
        return r;
    }
    // The type that the exponents make.
    void settle()
    {
        // Only a single base with exponent 1 is a plain quantity. 1in / 1px leaves no exponent and
        // is a number; 2px * 3px leaves length 2 and is Other, as is 1 / 1px with length -1.
        int nonzero = 0;
        std::size_t which = 0;
        for (std::size_t i = 0; i < dims.size(); ++i) {
            if (dims[i] != 0) {
                ++nonzero;
                which = i;
            }
        }
        if (nonzero == 0)
            type = Type::Number;
        else if (nonzero > 1 || dims[which] != 1)
            type = Type::Other;
        else
            type = which == PercentBase ? Type::Percent
                   : which == AngleBase ? Type::Angle
                   : which == LengthBase ? Type::Length
                                         : Type::Other;
    }

    double v = 0;
    Type type = Type::Number;
    Exponents dims{};
};

} // namespace

// calc() nests at most this deep, counting the colors around it (a browser
// takes at least 100), and a text holds at most this many terms.
constexpr int maxDepth = cssMaxDepth;
constexpr long maxTerms = cssMaxTerms;

namespace {

// A percentage of what 100% stands for, computed alike wherever a text is read.
double percentOf(double percent, double hundred)
{
    // Returned unchanged for 100, because dividing by 100 and multiplying back need not give the
    // same double.
    return hundred == 100 ? percent : percent / 100 * hundred;
}

// Expects the unit in lower case, as the lexer delivers it. quantity() uses the answer to name the
// page as the reason instead of calling the text invalid.
bool isRelativeLength(std::string_view unit)
{
    static constexpr std::array<std::string_view, 42> units{
        "em",  "rem", "ex",  "rex",  "cap",  "rcap", "ch",   "rch",   "ic",   "ric",   "lh",   "rlh",  "vw",  "vh",
        "vi",  "vb",  "vmin", "vmax", "svw", "svh",  "svi",  "svb",   "svmin", "svmax", "lvw", "lvh",  "lvi", "lvb",
        "lvmin", "lvmax", "dvw", "dvh", "dvi", "dvb", "dvmin", "dvmax", "cqw", "cqh", "cqi", "cqb", "cqmin", "cqmax"};
    return std::find(units.begin(), units.end(), unit) != units.end();
}

// Degrees of an angle, or pixels of an absolute length; nothing for other units.
std::optional<Value> dimension(double v, std::string_view unit)
{
    // Units of one kind are brought to one scale so that sums and comparisons can work on v alone:
    // 1in + 1px is 96 + 1 = 97 pixels.
    if (unit == "deg")
        return Value{v, Type::Angle};
    if (unit == "grad")
        return Value{v * 360 / 400, Type::Angle};
    if (unit == "rad")
        return Value{v * 180 / std::numbers::pi, Type::Angle};
    if (unit == "turn")
        return Value{v * 360, Type::Angle};
    if (unit == "px")
        return Value{v, Type::Length};
    if (unit == "cm")
        return Value{v * 96 / 2.54, Type::Length};
    if (unit == "mm")
        return Value{v * 96 / 25.4, Type::Length};
    // A quarter of a millimeter, hence 25.4 * 4 = 101.6 to the inch.
    if (unit == "q")
        return Value{v * 96 / 101.6, Type::Length};
    if (unit == "in")
        return Value{v * 96, Type::Length};
    if (unit == "pt")
        return Value{v * 96 / 72, Type::Length};
    if (unit == "pc")
        return Value{v * 16, Type::Length};
    // No color component takes the units from here on, but they can cancel inside a calculation:
    // calc(1s / 500ms) is 1 / 0.5 = 2, a plain number.
    if (unit == "s")
        return Value::of(v, TimeBase);
    if (unit == "ms")
        return Value::of(v / 1000, TimeBase);
    if (unit == "hz")
        return Value::of(v, FrequencyBase);
    if (unit == "khz")
        return Value::of(v * 1000, FrequencyBase);
    if (unit == "dppx" || unit == "x")
        return Value::of(v, ResolutionBase);
    // 96dpi is one dot per pixel.
    if (unit == "dpi")
        return Value::of(v / 96, ResolutionBase);
    if (unit == "dpcm")
        return Value::of(v * 2.54 / 96, ResolutionBase);
    return std::nullopt;
}

// Expects lower case. keyword() asks before it searches the named colors, so that these words get
// a refusal of their own.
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

// Reads one text with one token of lookahead; each method takes exactly the tokens of its part and
// leaves the next one waiting. A refusal leaves depths and channels as they stood, so a parser
// serves for a single parse() call.
class Parser
{
public:
    explicit Parser(std::string_view s) : m_lex(s) {}

    // The whole text has to be one color with nothing but blanks around it; "red blue" fails at
    // the second word.
    CssColor parse()
    {
        skipWs();
        CssColor c = color();
        skipWs();
        if (peek().kind != Tok::End)
            fail();
        return c;
    }

private:
    // The reference is to m_next, which is overwritten by the first peek() after a take(). Callers
    // copy what they need, such as an operator's character, before reading on.
    const Token &peek()
    {
        if (!m_peeked) {
            m_lex.next(m_next);
            m_peeked = true;
        }
        return m_next;
    }

    // Returns a copy on purpose: color() and term() pass a view of the token's name down to
    // methods that read many more tokens and still compare the name afterwards.
    Token take()
    {
        peek();
        m_peeked = false;
        return m_next;
    }

    // Whether there was any blank.
    bool skipWs()
    {
        bool any = false;
        // A loop, because a comment between blanks makes the lexer give two blank tokens in a row.
        while (peek().kind == Tok::Ws) {
            take();
            any = true;
        }
        return any;
    }

    CssColor color()
    {
        // The token has to stay alive here while the called method works, since it gets only a
        // view of the name.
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

    // A color from 8-bit channels. clampToSrgb sends it through plain rounding in toColorNumber(),
    // so each byte comes back as it went in.
    static CssColor srgb8(int r, int g, int b, double alpha = 1)
    {
        CssColor c;
        c.coords = {r / 255.0, g / 255.0, b / 255.0};
        c.alpha = alpha;
        c.clampToSrgb = true;
        return c;
    }

    static CssColor hex(std::string_view digits)
    {
        const std::size_t n = digits.size();
        // Checked for digits as well as length, because the lexer accepts any name after "#", such
        // as "#xyz".
        if ((n != 3 && n != 4 && n != 6 && n != 8) || !std::all_of(digits.begin(), digits.end(), isHex))
            fail();
        // Alpha starts at 255, so the forms with three or six digits are opaque.
        std::array<int, 4> ch{0, 0, 0, 255};
        if (n <= 4) {
            // Times 17 repeats the digit: "c" is 12 and gives 204, the same as "cc".
            for (std::size_t i = 0; i < n; ++i)
                ch[i] = hexValue(digits[i]) * 17;
        } else {
            for (std::size_t i = 0; i < n / 2; ++i)
                ch[i] = hexValue(digits[2 * i]) * 16 + hexValue(digits[2 * i + 1]);
        }
        return srgb8(ch[0], ch[1], ch[2], ch[3] / 255.0);
    }

    static CssColor keyword(std::string_view name)
    {
        // These words are recognized and refused with their own reasons. transparent arrives here
        // only when it stands alone or with blanks around it, since nestedColor() handles it
        // inside another color.
        if (name == "transparent")
            fail(CssRefusal::Transparent);
        if (name == "currentcolor")
            fail(CssRefusal::CurrentColor);
        if (isSystemColor(name))
            fail(CssRefusal::SystemColor);
        // A binary search, which works only while the table stays sorted by name.
        const auto names = namedColors();
        const auto it = std::lower_bound(names.begin(), names.end(), name,
                                         [](const NamedColor &c, std::string_view k) { return c.name < k; });
        // lower_bound gives the first name that is not smaller, so "bluf" would land on a
        // neighbor; only an exact match counts.
        if (it == names.end() || it->name != name)
            fail();
        // The table packs a color as 0xRRGGBB.
        return srgb8(static_cast<int>(it->web >> 16), static_cast<int>((it->web >> 8) & 0xFF),
                     static_cast<int>(it->web & 0xFF));
    }

    // The arguments of a color function, up to its ")" or the end of the
    // text, which closes every open function as in a style sheet.
    struct Args {
        std::array<Value, 4> values{};
        // How many values were read, 3 or 4 once arguments() returns; unused slots hold the number
        // 0.
        int count = 0;
        // The older form with commas, which is stricter: no "none", and not open to every
        // function.
        bool commas = false;
        // Whether an alpha was written, so that values[3] is real. Without it alpha() gives 1, or
        // a relative color keeps its origin's.
        bool alpha = false;
    };

    // Notes the kind of each argument as a letter and compares the whole pattern at the end, which
    // keeps the grammar in one place: "1, 2, 3" is vcvcv and "1 2 3 / 0.5" is vvvsv.
    Args arguments()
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
            // The longest accepted pattern has seven letters, so an eighth item is refused before
            // it is stored.
            if (n == 7)
                fail();
            if (t.kind == Tok::Comma) {
                take();
                shape[n++] = 'c';
            } else if (t.kind == Tok::Delim && t.delim == '/') {
                take();
                shape[n++] = 's';
            } else {
                // A fifth value would run past the array, and no accepted pattern has one.
                if (a.count == 4)
                    fail();
                a.values[static_cast<std::size_t>(a.count++)] = component();
                shape[n++] = 'v';
            }
        }
        const std::string_view form(shape.data(), n);
        // Either commas throughout or none; a mixture such as "1, 2 3" gives vcvv and fits
        // nothing.
        if (form == "vcvcv" || form == "vcvcvcv")
            a.commas = true;
        else if (form != "vvv" && form != "vvvsv")
            fail();
        a.alpha = a.count == 4;
        // Only the alpha is checked here; rgb() and hslOrHwb() refuse "none" for the other
        // components of the comma form.
        if (a.commas && a.alpha && a.values[3].type == Type::None)
            fail();
        return a;
    }

    // A number, percentage or dimension token's value. A length that depends
    // on the page (em, vw, ...) is refused as such; an unknown unit is invalid.
    static Value quantity(const Token &t)
    {
        if (t.kind == Tok::Number)
            return {t.value, Type::Number};
        if (t.kind == Tok::Percentage)
            return {t.value, Type::Percent};
        // Has to come before dimension(), which does not know these units and would lead to a
        // plain Invalid.
        if (isRelativeLength(t.name.view()))
            fail(CssRefusal::PageContext);
        const auto d = dimension(t.value, t.name.view());
        if (!d)
            fail();
        return *d;
    }

    // The value of a channel keyword of the relative color being read.
    std::optional<Value> channel(std::string_view name) const
    {
        // The count is 0 outside a relative color, so words like "r" or "alpha" match nothing
        // there.
        for (int i = 0; i < m_channelCount; ++i) {
            if (m_channels[static_cast<std::size_t>(i)].first == name)
                return Value{m_channels[static_cast<std::size_t>(i)].second};
        }
        return std::nullopt;
    }

    // One component of a color: a plain value, "none", a channel keyword or a calculation. Whether
    // an angle or a percentage suits its place is left to the function that uses it.
    Value component()
    {
        Token t = take();
        switch (t.kind) {
        case Tok::Number:
        case Tok::Percentage:
            return quantity(t);
        case Tok::Dimension: {
            // A color's component takes an angle, never a length.
            const Value v = quantity(t);
            if (v.type != Type::Angle)
                fail();
            return v;
        }
        case Tok::Ident:
            // "none" is known only as a whole component; term() does not accept it, so calc(none +
            // 1) is invalid.
            if (t.name == "none")
                return {0, Type::None};
            if (const auto c = channel(t.name.view()))
                return *c;
            fail();
        case Tok::Function: {
            Value v = math(t.name.view(), 0);
            if (std::isnan(v.v))
                v.v = 0; // NaN does not leave a top-level calculation
            // A calculation may use lengths on the way, but they have to cancel before the result
            // gets here.
            if (v.type == Type::Length || v.type == Type::Other)
                fail();
            return v;
        }
        default:
            fail();
        }
    }

    // ------------------------------------------------------------ calc()

    void closeMath()
    {
        // The end of the text closes the function as well, and stays readable for the levels
        // around it: "calc((1 + 2" gives 3.
        skipWs();
        const Tok k = take().kind;
        if (k != Tok::RParen && k != Tok::End)
            fail();
    }

    void comma()
    {
        skipWs();
        if (take().kind != Tok::Comma)
            fail();
    }

    static void sameType(const Value &a, const Value &b)
    {
        // The exponents matter too, since Other covers things as different as a time and a square
        // length.
        if (a.type != b.type || a.dims != b.dims)
            fail();
    }

    static void numberOnly(const Value &a)
    {
        if (a.type != Type::Number)
            fail();
    }

    static double radians(const Value &a)
    {
        // Angles are held in degrees; a bare number already means radians, so sin(90deg) and
        // sin(pi / 2) are alike.
        if (a.type == Type::Angle)
            return a.v * std::numbers::pi / 180;
        numberOnly(a);
        return a.v;
    }

    static Value angle(double radians)
    {
        return {radians * 180 / std::numbers::pi, Type::Angle};
    }

    // Reads a math function whose name and "(" have been taken, up to and including its ")". depth
    // is the nesting around it within the same component.
    Value math(std::string_view name, int depth)
    {
        // Tested before the depth, so these names give their own reason however deep they stand.
        if (name == "var")
            fail(CssRefusal::Var);
        if (name == "env" || name == "attr")
            fail(CssRefusal::PageContext);
        // Counts this function itself. The depth of the colors is added because both recurse on
        // the same call stack, and the sum is what has to stay bounded.
        if (++depth + m_colorDepth > maxDepth)
            fail(CssRefusal::TooDeep);
        Value r;
        if (name == "calc") {
            r = sum(depth);
        } else if (name == "min" || name == "max" || name == "hypot") {
            r = sum(depth);
            // With a single argument the loop below never runs, so hypot(-3) has to become 3 here.
            if (name == "hypot")
                r.v = std::abs(r.v);
            for (;;) {
                skipWs();
                if (peek().kind != Tok::Comma)
                    break;
                take();
                const Value b = sum(depth);
                sameType(r, b);
                // NaN is tested by hand because std::min and std::max would return one operand or
                // the other depending on their order.
                if (name == "min")
                    r.v = std::isnan(b.v) || std::isnan(r.v) ? NAN : std::min(r.v, b.v);
                else if (name == "max")
                    r.v = std::isnan(b.v) || std::isnan(r.v) ? NAN : std::max(r.v, b.v);
                else
                    r.v = std::hypot(r.v, b.v);
            }
        } else if (name == "clamp") {
            // Either end of clamp() may be "none", which leaves that side open. The middle value
            // may not, so it is read by sum() directly.
            const auto part = [&] {
                skipWs();
                if (peek().kind == Tok::Ident && peek().name == "none") {
                    take();
                    return Value{0, Type::None};
                }
                return sum(depth);
            };
            const Value lo = part();
            comma();
            r = sum(depth);
            comma();
            const Value hi = part();
            // The upper bound goes first and the lower one second, so the lower wins where they
            // cross: clamp(5, 1, 3) is min(1, 3) = 1 and then max(1, 5) = 5.
            if (hi.type != Type::None) {
                sameType(r, hi);
                r.v = std::isnan(hi.v) || std::isnan(r.v) ? NAN : std::min(r.v, hi.v);
            }
            if (lo.type != Type::None) {
                sameType(r, lo);
                r.v = std::isnan(lo.v) || std::isnan(r.v) ? NAN : std::max(r.v, lo.v);
            }
        } else if (name == "abs") {
            r = sum(depth);
            r.v = std::abs(r.v);
        } else if (name == "sign") {
            r = sum(depth);
            // The result is a plain number whatever the type of the argument. NaN stays NaN, and a
            // zero keeps its sign.
            r = {std::isnan(r.v) ? r.v : (r.v > 0 ? 1.0 : r.v < 0 ? -1.0 : r.v), Type::Number};
        } else if (name == "sin" || name == "cos" || name == "tan") {
            const double x = radians(sum(depth));
            r = {name == "sin" ? std::sin(x) : name == "cos" ? std::cos(x) : std::tan(x), Type::Number};
        } else if (name == "asin" || name == "acos" || name == "atan") {
            const Value x = sum(depth);
            numberOnly(x);
            // Outside -1 to 1, asin() and acos() give NaN, which component() turns into 0 at the
            // top level.
            r = angle(name == "asin" ? std::asin(x.v) : name == "acos" ? std::acos(x.v) : std::atan(x.v));
        } else if (name == "atan2") {
            const Value y = sum(depth);
            comma();
            const Value x = sum(depth);
            // Any type will do as long as both match, since only the ratio counts: atan2(1px, 1px)
            // is 45 degrees.
            sameType(y, x);
            r = angle(std::atan2(y.v, x.v));
        } else if (name == "pow") {
            const Value a = sum(depth);
            comma();
            const Value b = sum(depth);
            numberOnly(a);
            numberOnly(b);
            r = {std::pow(a.v, b.v), Type::Number};
        } else if (name == "sqrt" || name == "exp") {
            r = sum(depth);
            numberOnly(r);
            r.v = name == "sqrt" ? std::sqrt(r.v) : std::exp(r.v);
        } else if (name == "log") {
            r = sum(depth);
            numberOnly(r);
            r.v = std::log(r.v);
            skipWs();
            if (peek().kind == Tok::Comma) {
                take();
                const Value base = sum(depth);
                numberOnly(base);
                // The change of base: log(8, 2) is ln 8 / ln 2, or 3.
                r.v /= std::log(base.v);
            }
        } else if (name == "mod" || name == "rem") {
            const Value a = sum(depth);
            comma();
            const Value b = sum(depth);
            sameType(a, b);
            r = a;
            if (name == "rem") {
                // fmod keeps the sign of the dividend, which is what rem() wants: rem(-7, 5) is
                // -2.
                r.v = std::fmod(a.v, b.v);
            } else {
                r.v = std::fmod(a.v, b.v);
                // mod() takes the sign of the divisor instead: mod(-7, 5) starts as -2 and becomes
                // -2 + 5 = 3.
                if (r.v != 0 && (r.v < 0) != (b.v < 0))
                    r.v += b.v;
                // With an infinite divisor fmod returns the dividend, and the step above would
                // have made it infinite; where the signs differ the result is NaN.
                if (std::isinf(b.v) && std::isfinite(a.v) && a.v != 0 && (a.v < 0) != (b.v < 0))
                    r.v = NAN;
            }
        } else if (name == "round") {
            std::string_view strategy = "nearest";
            // Holds the taken name for as long as strategy is a view into it; a view of the
            // temporary that take() returns would dangle.
            Name chosen;
            skipWs();
            // The strategy is optional, so a word that can itself start a value, a constant or a
            // channel keyword, is left for sum(): round(pi) has no strategy.
            if (peek().kind == Tok::Ident && peek().name != "e" && peek().name != "pi" &&
                peek().name != "infinity" && peek().name != "-infinity" && peek().name != "nan" &&
                !channel(peek().name.view())) {
                chosen = take().name;
                strategy = chosen.view();
                if (strategy != "nearest" && strategy != "up" && strategy != "down" && strategy != "to-zero")
                    fail();
                comma();
            }
            const Value a = sum(depth);
            // The step may be left out only for a plain number, because a step of 1 would have no
            // unit to match.
            Value step{1, Type::Number};
            skipWs();
            if (peek().kind == Tok::Comma) {
                take();
                step = sum(depth);
            } else {
                numberOnly(a);
            }
            sameType(a, step);
            r = a;
            // How many steps the value holds. The strategy rounds that count, and it is scaled
            // back afterwards. "nearest" takes halves upward: 2.5 gives 3 and -2.5 gives -2.
            const double q = a.v / step.v;
            const double s = strategy == "up" ? std::ceil(q)
                             : strategy == "down" ? std::floor(q)
                             : strategy == "to-zero" ? std::trunc(q)
                                                     : std::floor(q + 0.5);
            r.v = std::isinf(step.v) && std::isfinite(a.v) ? (a.v < 0 ? -0.0 : 0.0) : s * step.v;
        } else {
            fail();
        }
        // Every branch above stops in front of the ")", which is taken once here.
        closeMath();
        return r;
    }

    // <calc-sum>: products joined by "+" or "-", each with blanks on both sides.
    Value sum(int depth)
    {
        Value r = product(depth);
        for (;;) {
            // Remembered now because reading the next product overwrites the flag. product() has
            // already taken the blanks, so they can no longer be seen from here.
            const bool blankBefore = m_blankAfterProduct;
            const Token &t = peek();
            if (t.kind != Tok::Delim || (t.delim != '+' && t.delim != '-'))
                return r;
            const char op = t.delim;
            take();
            // A sign without blanks on both sides is refused, as in "1 +(2)"; the second test
            // looks at the token right after the operator.
            if (!blankBefore || peek().kind != Tok::Ws)
                fail();
            const Value b = product(depth);
            // Only like things add up: 1px + 1 is refused, while 1in + 1px passes because both are
            // pixels by now.
            sameType(r, b);
            r.v = op == '+' ? r.v + b.v : r.v - b.v;
        }
    }

    // Factors joined by "*" or "/", worked from left to right; it also takes the blanks behind the
    // last one.
    Value product(int depth)
    {
        Value r = term(depth);
        for (;;) {
            // Set after each factor, so what sum() finds is about the blanks at its own level,
            // even if the factor was a bracket with sums inside.
            m_blankAfterProduct = skipWs();
            const Token &t = peek();
            if (t.kind != Tok::Delim || (t.delim != '*' && t.delim != '/'))
                return r;
            const char op = t.delim;
            take();
            const Value b = term(depth);
            if (b.type == Type::None)
                fail();
            for (std::size_t i = 0; i < r.dims.size(); ++i) {
                // Multiplying adds the exponents and dividing subtracts them. The limit keeps a
                // long chain of units within a signed char.
                const int e = op == '*' ? r.dims[i] + b.dims[i] : r.dims[i] - b.dims[i];
                if (e < -100 || e > 100)
                    fail();
                r.dims[i] = static_cast<signed char>(e);
            }
            r.settle();
            // Dividing by zero is not refused; it gives an infinity or NaN, which the color
            // functions later clamp or set to 0.
            r.v = op == '*' ? r.v * b.v : r.v / b.v;
        }
    }

    Value term(int depth)
    {
        // Counts over the whole text, nested colors included, and is never reset, so it bounds the
        // work for wide input as the depth does for deep input.
        if (++m_terms > maxTerms)
            fail(CssRefusal::TooManyTerms);
        skipWs();
        Token t = take();
        switch (t.kind) {
        case Tok::Number:
        case Tok::Percentage:
        case Tok::Dimension:
            return quantity(t);
        case Tok::Ident:
            if (t.name == "e")
                return {std::numbers::e, Type::Number};
            if (t.name == "pi")
                return {std::numbers::pi, Type::Number};
            if (t.name == "infinity")
                return {std::numeric_limits<double>::infinity(), Type::Number};
            // The lexer gives this as one identifier, so it needs a case of its own. The other
            // constants have none with a minus: "-pi" is refused.
            if (t.name == "-infinity")
                return {-std::numeric_limits<double>::infinity(), Type::Number};
            if (t.name == "nan")
                return {std::numeric_limits<double>::quiet_NaN(), Type::Number};
            if (const auto c = channel(t.name.view()))
                return *c;
            fail();
        case Tok::LParen: {
            // Brackets count as a level of nesting just as calc() does, since they recurse through
            // sum() in the same way.
            if (depth + 1 + m_colorDepth > maxDepth)
                fail(CssRefusal::TooDeep);
            const Value v = sum(depth + 1);
            closeMath();
            return v;
        }
        case Tok::Function:
            return math(t.name.view(), depth);
        default:
            fail();
        }
    }

    // ------------------------------------------------------------ functions

    // A color inside another color's function: color-mix(), a relative
    // color's origin, contrast-color().
    CssColor nestedColor()
    {
        // Lowered again only on success; a failure ends the whole parse, so nothing reads the
        // count after that.
        if (++m_colorDepth > maxDepth)
            fail(CssRefusal::TooDeep);
        skipWs();
        // The inner color sees no channel keywords of an outer relative color.
        const int channels = m_channelCount;
        // Setting the count to 0 hides the keywords without touching the stored values, and the
        // saved count is put back after the inner color.
        m_channelCount = 0;
        CssColor c;
        // Inside another color, transparent is a color like any other: black
        // with no alpha, whose hue and saturation a mix leaves to the other.
        if (peek().kind == Tok::Ident && peek().name == "transparent") {
            take();
            c = srgb8(0, 0, 0, 0);
        } else {
            c = color();
        }
        m_channelCount = channels;
        --m_colorDepth;
        return c;
    }

    // "from <color>" at the start of a color function, or nothing.
    std::optional<CssColor> origin()
    {
        // When there is no "from", nothing but blanks has been taken and the arguments can be read
        // as usual.
        skipWs();
        if (peek().kind != Tok::Ident || peek().name != "from")
            return std::nullopt;
        take();
        return nestedColor();
    }

    // The arguments of a relative color in a space, with the origin's
    // channels in that space as keywords.
    Args relativeArguments(const CssColor &from, ColorSpace space, std::array<std::string_view, 3> names,
                           std::array<double, 3> scale)
    {
        // The origin has been read to its end by now, so a relative color inside it is done with
        // m_channels, and the array can be filled again.
        const Triple c = convertColor(from.space, from.coords, space);
        // The scale gives the keywords the range that the function's own numbers have: in rgb() a
        // full red makes "r" 255, in color() it is 1.
        for (std::size_t i = 0; i < 3; ++i)
            m_channels[i] = {names[i], finite(c[i]) * scale[i]};
        m_channels[3] = {"alpha", from.alpha};
        m_channelCount = 4;
        // A relative color has no comma form. The keywords are valid only while these arguments
        // are read, hence the reset right after.
        const Args a = modern(arguments());
        m_channelCount = 0;
        return a;
    }

    static void keepOriginAlpha(CssColor &c, const Args &a, const std::optional<CssColor> &from)
    {
        // Runs after the color's alpha was set, because alpha() gives 1 when none is written; this
        // puts the origin's in its place.
        if (from && !a.alpha)
            c.alpha = from->alpha;
    }

    // Picks the reader for a function whose name and "(" have been taken; each path also takes the
    // closing ")".
    CssColor function(std::string_view name)
    {
        if (name == "rgb" || name == "rgba") {
            const auto from = origin();
            if (!from)
                return rgb(arguments());
            const Args a = relativeArguments(*from, ColorSpace::Srgb, {"r", "g", "b"}, {255, 255, 255});
            CssColor c = rgb(a);
            keepOriginAlpha(c, a, from);
            return c;
        }
        if (name == "hsl" || name == "hsla" || name == "hwb") {
            const bool hsl = name != "hwb";
            const ColorSpace space = hsl ? ColorSpace::Hsl : ColorSpace::Hwb;
            const auto from = origin();
            // Only hsl() and hsla() have a comma form; hwb() goes through modern(), which refuses
            // it.
            if (!from)
                return hslOrHwb(space, hsl ? arguments() : modern(arguments()));
            const Args a = relativeArguments(*from, space, {"h", hsl ? "s" : "w", hsl ? "l" : "b"}, {1, 1, 1});
            CssColor c = hslOrHwb(space, a);
            keepOriginAlpha(c, a, from);
            return c;
        }
        if (name == "lab" || name == "oklab" || name == "lch" || name == "oklch") {
            // The first and last letters tell the four names apart: "oklch" starts with "o" and
            // ends with "h", "lab" does neither.
            const bool ok = name[0] == 'o';
            const bool polar = name.back() == 'h';
            const ColorSpace space = ok ? (polar ? ColorSpace::Oklch : ColorSpace::Oklab)
                                        : (polar ? ColorSpace::Lch : ColorSpace::Lab);
            const auto from = origin();
            const Args a = from ? relativeArguments(*from, space, {"l", polar ? "c" : "a", polar ? "h" : "b"},
                                                    {1, 1, 1})
                                : modern(arguments());
            // The last numbers are what 100% stands for: lightness 1 or 100, chroma 0.4 or 150, an
            // axis 0.4 or 125. So 50% on an axis of lab() is 62.5.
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

    static const Args &modern(const Args &a)
    {
        // Gives back the reference it was handed, so callers passing a temporary have to copy it
        // within the same expression.
        if (a.commas)
            fail();
        return a;
    }

    // Alpha 0 to 1: a number, a percentage, or none for 0.
    static double alpha(const Args &a)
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
        // Infinite values end at 0 or 1 through the clamp; NaN has no order to clamp by and is
        // caught first.
        return std::isnan(x) ? 0 : std::clamp(x, 0.0, 1.0);
    }

    // Which components were none, kept for color-mix().
    static void noteMissing(CssColor &c, const Args &a)
    {
        // The coordinate itself was stored as 0, so this flag is the only thing that tells "none"
        // from a written zero.
        for (std::size_t i = 0; i < 3; ++i)
            c.missing[i] = a.values[i].type == Type::None;
        c.alphaMissing = a.alpha && a.values[3].type == Type::None;
    }

    // A finite stand-in for an infinite coordinate: far outside every gamut.
    static double finite(double v)
    {
        // Infinities are cut off before any conversion, where sums of opposite infinities would
        // turn into NaN.
        if (std::isnan(v))
            return 0;
        return std::clamp(v, -1e6, 1e6);
    }

    // A number, or a percentage of what 100% stands for; none is 0.
    static double numberOrPercent(const Value &v, double hundred)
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

    static double hue(const Value &v)
    {
        // A percentage is no hue, so it is refused along with lengths and the rest.
        if (v.type != Type::Number && v.type != Type::Angle && v.type != Type::None)
            fail();
        if (v.type == Type::None || !std::isfinite(v.v))
            return 0;
        // fmod keeps the sign, so -90 stays -90 and is moved up to 270; 750 becomes 30.
        const double h = std::fmod(v.v, 360.0);
        return h < 0 ? h + 360 : h;
    }

    static CssColor rgb(const Args &a)
    {
        CssColor c;
        c.clampToSrgb = true;
        for (std::size_t i = 0; i < 3; ++i) {
            const Value &v = a.values[i];
            // The comma form takes three numbers or three percentages, never none.
            if (a.commas && (v.type == Type::None || v.type != a.values[0].type))
                fail();
            // Both notations end on the same scale: 50% is 127.5 of 255 and the number 127.5 is
            // too, and each gives 0.5.
            const double x = numberOrPercent(v, 255) / 255;
            c.coords[i] = std::isnan(x) ? 0 : std::clamp(x, 0.0, 1.0);
        }
        c.alpha = alpha(a);
        noteMissing(c, a);
        return c;
    }

    // Saturation beyond 0 to 100 %, and whiteness or blackness below 0, are
    // clamped as browsers compute them.
    static CssColor hslOrHwb(ColorSpace space, const Args &a)
    {
        CssColor c;
        c.space = space;
        c.clampToSrgb = true;
        // Starts behind the hue, which is read separately below because it has its own types and
        // wraps around.
        for (std::size_t i = 1; i < 3; ++i) {
            const Value &v = a.values[i];
            if (a.commas && v.type != Type::Percent)
                fail();
            c.coords[i] = finite(numberOrPercent(v, 100));
        }
        if (a.commas && a.values[0].type == Type::None)
            fail();
        c.coords[0] = hue(a.values[0]);
        if (space == ColorSpace::Hsl) {
            c.coords[1] = std::clamp(c.coords[1], 0.0, 100.0);
        } else {
            // No upper limit here: whiteness and blackness may add up to more than 100, a case
            // that inSpace() treats as gray.
            c.coords[1] = std::max(0.0, c.coords[1]);
            c.coords[2] = std::max(0.0, c.coords[2]);
        }
        c.alpha = alpha(a);
        noteMissing(c, a);
        return c;
    }

    // Lightness of lab(), lch(), oklab() and oklch(): a percentage of its full
    // scale, clamped to it; NaN counts as none.
    static double clampedLightness(const Value &v, double full)
    {
        // Clamping to the full scale puts an overlarge lightness exactly on its end, where
        // toColorNumber() answers white at once.
        const double l = numberOrPercent(v, full);
        return std::isnan(l) ? 0 : std::clamp(l, 0.0, full);
    }

    static CssColor labLike(ColorSpace space, const Args &a, double lightness, double axis)
    {
        CssColor c;
        c.space = space;
        c.coords[0] = clampedLightness(a.values[0], lightness);
        // The axes run both ways and have no limit of their own, so they are only kept finite.
        c.coords[1] = finite(numberOrPercent(a.values[1], axis));
        c.coords[2] = finite(numberOrPercent(a.values[2], axis));
        c.alpha = alpha(a);
        noteMissing(c, a);
        return c;
    }

    static CssColor lchLike(ColorSpace space, const Args &a, double lightness, double chroma)
    {
        CssColor c;
        c.space = space;
        c.coords[0] = clampedLightness(a.values[0], lightness);
        // A negative chroma would point to the opposite hue, so it is cut to 0.
        c.coords[1] = std::max(0.0, finite(numberOrPercent(a.values[1], chroma)));
        c.coords[2] = hue(a.values[2]);
        c.alpha = alpha(a);
        noteMissing(c, a);
        return c;
    }

    // The names that color() and color-mix() share; "xyz" is another name for "xyz-d65".
    static std::optional<ColorSpace> predefinedSpace(std::string_view name)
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

    CssColor colorFunction()
    {
        const auto from = origin();
        skipWs();
        // The space follows the origin if there is one, as in color(from red srgb r g b), so it
        // can be read only after origin().
        Token t = take();
        if (t.kind != Tok::Ident)
            fail();
        const auto space = predefinedSpace(t.name.view());
        if (!space)
            fail();
        // Decides the channel keywords: x, y and z for these two spaces, r, g and b for the
        // others.
        const bool xyz = *space == ColorSpace::XyzD50 || *space == ColorSpace::XyzD65;
        const Args a = from ? relativeArguments(*from, *space, xyz ? std::array<std::string_view, 3>{"x", "y", "z"}
                                                                     : std::array<std::string_view, 3>{"r", "g", "b"},
                                                {1, 1, 1})
                            : modern(arguments());
        CssColor c;
        c.space = *space;
        // Nothing is cut to 0 to 1 here: color(srgb 1.2 0 0) keeps its 1.2.
        for (std::size_t i = 0; i < 3; ++i)
            c.coords[i] = finite(numberOrPercent(a.values[i], 1));
        c.alpha = alpha(a);
        keepOriginAlpha(c, a, from);
        noteMissing(c, a);
        return c;
    }

    // ------------------------------------------------------------ color-mix()

    enum class HueMethod { Shorter, Longer, Increasing, Decreasing };

    static bool isPolar(ColorSpace s)
    {
        return s == ColorSpace::Hsl || s == ColorSpace::Hwb || s == ColorSpace::Lch || s == ColorSpace::Oklch;
    }

    // Meaningful for polar spaces only; for any other it also answers 2, so callers ask isPolar()
    // first or know the space.
    static std::size_t hueIndex(ColorSpace s)
    {
        return s == ColorSpace::Hsl || s == ColorSpace::Hwb ? 0 : 2;
    }

    // Tells a calculated percentage from a color, since both can start with a function. var(),
    // env() and attr() are listed as well, so that math() refuses them with their reasons.
    static bool isMathFunction(std::string_view name)
    {
        static constexpr std::array<std::string_view, 24> names{
            "calc", "min", "max", "clamp", "abs", "sign", "sin", "cos", "tan", "asin", "acos", "atan",
            "atan2", "pow", "sqrt", "exp", "log", "hypot", "mod", "rem", "round", "var", "env", "attr"};
        return std::find(names.begin(), names.end(), name) != names.end();
    }

    // A mix's percentage 0 to 100, if one stands here.
    std::optional<double> mixPercentage()
    {
        skipWs();
        const Token &t = peek();
        Value v;
        if (t.kind == Tok::Percentage) {
            v = quantity(take());
            // A percentage written out has to be in range, unlike a calculated one: 150% is
            // refused while calc(150%) counts as 100.
            if (!(v.v >= 0 && v.v <= 100))
                fail();
        } else if (t.kind == Tok::Function && isMathFunction(t.name.view())) {
            // A calculated percentage is clamped into range, as browsers do.
            const Token f = take();
            v = math(f.name.view(), 0);
            v.v = std::isnan(v.v) ? 0 : std::clamp(v.v, 0.0, 100.0);
        } else if (t.kind == Tok::Number || t.kind == Tok::Dimension) {
            // Neither can begin a color, so the mix is refused at once.
            fail();
        } else {
            return std::nullopt;
        }
        // Reached by calculations that give something else: calc(0.5) is a number and no share.
        if (v.type != Type::Percent)
            fail();
        return v.v;
    }

    // One side of a mix: its color and its share, which is empty when the text gives none, so that
    // colorMix() can fill it from the other side.
    struct MixItem {
        CssColor color;
        std::optional<double> percent;
    };

    MixItem mixItem()
    {
        MixItem item;
        // The share may stand before or after the color, so both places are tried in the order of
        // the text; giving it twice is refused.
        item.percent = mixPercentage();
        item.color = nestedColor();
        if (const auto after = mixPercentage()) {
            if (item.percent)
                fail();
            item.percent = after;
        }
        return item;
    }

    // What a component of one space stands for in others (CSS Color 4's
    // analogous components): 1 to 3 reds, greens and blues (or X, Y, Z),
    // 4 lightness, 5 and 6 the opponent axes, 7 colorfulness, 8 hue; 0 none.
    static int analogous(ColorSpace s, std::size_t i)
    {
        switch (s) {
        case ColorSpace::Lab:
        case ColorSpace::Oklab:
            // Lightness and the two axes follow one another in both the coordinates and the codes:
            // 4, 5 and 6.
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

    // A color in the interpolation space, with the components it lacks: its
    // own none carried over to analogous ones, and a hue that an achromatic
    // color does not have. Brought into OKLCh, a chroma below 0.02 leaves the
    // hue to the other color, as Chromium mixes (#141312 with a blue is a
    // darker blue, not a green).
    static CssColor inSpace(const CssColor &c, ColorSpace space)
    {
        CssColor r;
        r.space = space;
        r.coords = convertColor(c.space, c.coords, space);
        r.alpha = c.alpha;
        r.alphaMissing = c.alphaMissing;
        for (std::size_t i = 0; i < 3; ++i) {
            // Looks for a missing component of the source with the same meaning: "none" for the
            // hue of an oklch() is index 2 there and marks index 0 in HSL. A kind of 0 never
            // matches.
            const int kind = analogous(space, i);
            for (std::size_t j = 0; j < 3 && c.space != space; ++j) {
                if (kind != 0 && c.missing[j] && analogous(c.space, j) == kind)
                    r.missing[i] = true;
            }
        }
        // Without a conversion the flags carry over one to one, and the gray test is skipped: a
        // hue written for a nearly gray oklch() color counts in an OKLCh mix.
        if (c.space == space)
            r.missing = c.missing;
        if (c.space != space) {
            // The small limits absorb what rounding in the conversion leaves of a gray's
            // saturation or chroma, which would otherwise give it a random hue.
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

    // Reads the optional "in" part and the two colors first, then settles the shares, converts
    // both sides to the mixing space and interpolates there.
    CssColor colorMix()
    {
        // What applies when the text has no "in" part.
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
            // In a space without a hue the word is left where it is, and comma() then refuses it.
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
        // Exactly two colors: a comma after the second one fails here.
        closeMath();

        // The percentages as the text gives them, made to add up to 100 %;
        // less than 100 % in all makes the mix as much more transparent.
        double p1 = 50, p2 = 50;
        if (first.percent && second.percent) {
            p1 = *first.percent;
            p2 = *second.percent;
        } else if (first.percent) {
            // One given share fixes the other: 30% leaves 70 for the second color.
            p1 = *first.percent;
            p2 = 100 - p1;
        } else if (second.percent) {
            p2 = *second.percent;
            p1 = 100 - p2;
        }
        const double sum = p1 + p2;
        double multiplier = 1;
        double t = 0.5;
        if (sum <= 0) {
            multiplier = 0;
        } else {
            // 20% and 30% add up to 50, so t is 30 / 50 = 0.6 and the alpha is halved. Shares of
            // 100% each add up to 200, and the multiplier stays at 1.
            t = p2 / sum;
            multiplier = std::min(1.0, sum / 100);
        }

        const CssColor a = inSpace(first.color, space);
        const CssColor b = inSpace(second.color, space);
        // A missing alpha takes the other side's, so it does not pull the result toward
        // transparent.
        const double alphaA = a.alphaMissing ? b.alpha : a.alpha;
        const double alphaB = b.alphaMissing ? a.alpha : b.alpha;
        const double alphaMix = alphaA * (1 - t) + alphaB * t;
        CssColor r;
        r.space = space;
        r.clampToSrgb = space == ColorSpace::Hsl || space == ColorSpace::Hwb;
        const bool polar = isPolar(space);
        for (std::size_t i = 0; i < 3; ++i) {
            double x = a.coords[i], y = b.coords[i];
            // With neither side to borrow from, the component is 0.
            if (a.missing[i] && b.missing[i]) {
                r.coords[i] = 0;
                continue;
            }
            // The missing side borrows the other's value, so both are equal and the mix leaves the
            // component unchanged.
            if (a.missing[i])
                x = y;
            if (b.missing[i])
                y = x;
            // A hue goes around a circle and is not weighted by alpha, unlike the components
            // below.
            if (polar && i == hueIndex(space)) {
                r.coords[i] = mixHue(x, y, t, method);
                continue;
            }
            // Premultiplied by alpha, as CSS interpolates.
            const double mixed = x * alphaA * (1 - t) + y * alphaB * t;
            // Half red and half transparent in sRGB: the red channel is 1 * 1 * 0.5 = 0.5, divided
            // by the mixed alpha 0.5 it is 1 again, so the red does not darken. With no alpha on
            // either side the plain mix avoids 0 / 0.
            r.coords[i] = alphaMix > 0 ? mixed / alphaMix : x * (1 - t) + y * t;
        }
        // The multiplier comes in only now; inside the division above it would have changed the
        // color too.
        r.alpha = alphaMix * multiplier;
        return r;
    }

    // Adds a full turn to one of the hues so that a straight line between them runs the way the
    // method asks for, and wraps the result.
    static double mixHue(double h1, double h2, double t, HueMethod method)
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
            // From 350 to 10 the difference is -340, so 10 becomes 370 and halfway is 360, which
            // wraps to 0 instead of passing through 180.
            if (d > 180)
                h1 += 360;
            else if (d < -180)
                h2 += 360;
            break;
        case HueMethod::Longer:
            // From 10 to 50 the first hue becomes 370 and halfway is 210. Equal hues fall in the
            // second case and go a full turn.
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

    // contrast-color(): white or black, whichever contrasts more with the
    // color (WCAG 2.x luminance); black where they tie.
    CssColor contrastColor()
    {
        // Only the coordinates are used below; the alpha of the color has no part in the choice.
        const CssColor c = nestedColor();
        closeMath();
        const Triple rgb = toSrgb(c.space, c.coords);
        // Works on exact channels, not on 8-bit codes, and clamps first because a color from a
        // wider space can lie outside 0 to 1.
        const auto linear = [](double v) {
            v = std::isnan(v) ? 0 : std::clamp(v, 0.0, 1.0);
            return v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
        };
        const double y = 0.2126 * linear(rgb[0]) + 0.7152 * linear(rgb[1]) + 0.0722 * linear(rgb[2]);
        // The two ratios are equal where y + 0.05 is the root of 1.05 * 0.05, at a luminance of
        // about 0.179: below it white wins, above it black. The strict comparison gives a tie to
        // black.
        const bool white = 1.05 / (y + 0.05) > (y + 0.05) / 0.05;
        return srgb8(white ? 255 : 0, white ? 255 : 0, white ? 255 : 0);
    }

    Lexer m_lex;
    // The token that was read ahead while m_peeked is set; afterwards the last one taken, until
    // the next is read over it.
    Token m_next;
    bool m_peeked = false;
    // Set by product() and read by sum() right after: whether blanks stood between the last factor
    // and the next token.
    bool m_blankAfterProduct = false;
    long m_terms = 0;
    // How many colors are open around the current one; math() and term() add it to their own
    // depth.
    int m_colorDepth = 0;
    // The channel keywords with their values. Only the first m_channelCount count; the names are
    // views of string literals and stay valid.
    std::array<std::pair<std::string_view, double>, 4> m_channels{};
    int m_channelCount = 0;
};

// Six hex digits without "#", blanks around them allowed. It trims only its own view, so readOne()
// still has to drop the blanks. Three digits are not accepted.
bool isBareHex(std::string_view s)
{
    while (!s.empty() && isWhite(s.front()))
        s.remove_prefix(1);
    while (!s.empty() && isWhite(s.back()))
        s.remove_suffix(1);
    return s.size() == 6 && std::all_of(s.begin(), s.end(), isHex);
}

// ---------------------------------------------------------------- notations

// A value rounded to some decimals, as the text that shows it and the value
// that reading that text gives: both come from one integer, so they agree.
struct Decimal {
    // Together with decimals this defines the number exactly: 628 with 1 decimal is 62.8.
    long long n = 0; // the digits: the value times ten to the decimals
    int decimals = 0;
    double value = 0;
};

// Indexed by a number of decimals. The chroma in oklchNotation() goes up to 6 + 3 = 9, the last
// entry here.
constexpr std::array<double, 10> powersOfTen{1, 10, 100, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8, 1e9};

// Without trailing zeros: 62.80 is 62.8, 3.000 is 3.
Decimal decimal(double v, int decimals)
{
    Decimal d;
    // 62.796 with 2 decimals gives 6280, from which the loop takes one zero: 628 with 1 decimal.
    d.n = std::llround(v * powersOfTen[static_cast<std::size_t>(decimals)]);
    d.decimals = decimals;
    // Stops at no decimals, so the zeros of a whole number such as 100 are kept.
    while (d.decimals > 0 && d.n % 10 == 0) {
        d.n /= 10;
        --d.decimals;
    }
    // An exact integer divided by an exact power of ten is rounded once, to the nearest double,
    // the same one that reading the written digits gives.
    d.value = static_cast<double>(d.n) / powersOfTen[static_cast<std::size_t>(d.decimals)];
    return d;
}

// A hue with these decimals; one that rounds to 360 is written 0.
Decimal hueDecimal(double h, int decimals)
{
    Decimal d = decimal(h, decimals);
    // 359.97 with one decimal rounds to 360, which is the same hue as 0 and shorter.
    if (d.value >= 360)
        d = Decimal{};
    return d;
}

// "62.8", "0.2577", "3"; never "-0".
void append(std::string &out, const Decimal &d)
{
    std::array<char, 24> digits{};
    // Writes the digits without a sign, so that their count can be compared with the decimals; a
    // minus goes in front separately.
    const auto r = std::to_chars(digits.data(), digits.data() + digits.size(), d.n < 0 ? -d.n : d.n);
    std::string_view body(digits.data(), static_cast<std::size_t>(r.ptr - digits.data()));
    if (d.n < 0)
        out += '-';
    const auto decimals = static_cast<std::size_t>(d.decimals);
    if (decimals == 0) {
        out.append(body);
        return;
    }
    // Too few digits to reach the dot: 25 with 4 decimals gets two zeros after "0." and reads
    // 0.0025.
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

// The largest distance of any channel from the color's own, in steps of 255. Up to half a step it
// still rounds to that color: 127.4 is 0.4 from 127.
double levelsFromCenter(const Triple &rgb, ColorNumber color)
{
    const std::array<int, 3> bytes{redOf(color), greenOf(color), blueOf(color)};
    double worst = 0;
    for (std::size_t i = 0; i < 3; ++i)
        worst = std::max(worst, std::abs(rgb[i] * 255 - bytes[i]));
    return std::isnan(worst) ? std::numeric_limits<double>::infinity() : worst;
}

// The margin is in the same steps of 255, and a distance equal to it still passes.
bool withinMargin(const Triple &rgb, ColorNumber color, double margin)
{
    return levelsFromCenter(rgb, color) <= margin;
}

namespace {

CssReading readOne(std::string_view text, bool bareHex);

// A declaration as copied from a style sheet: "color: #336699;",
// "--brand: oklch(62% 0.19 260);", "#336699;", "... !important". Its value's
// one color is taken; nothing when the text is no declaration.
std::optional<CssReading> readDeclaration(std::string_view text)
{
    // Works in two passes: first the text is cut into the parts of its value, then each part is
    // read as a color. An empty result means "not a declaration", and the caller then reads the
    // text whole.
    Lexer lex(text);
    Token t;
    const auto nextSolid = [&] {
        do
            lex.next(t);
        while (t.kind == Tok::Ws);
    };
    std::size_t start = 0;
    bool declaration = false;
    {
        // A property's name and ":" first, or none.
        Lexer probe(text);
        // The probe reads ahead on its own copy, so lex still stands at the beginning when no
        // property name and ":" turn up.
        Token name;
        do
            probe.next(name);
        while (name.kind == Tok::Ws);
        Token colon;
        do
            probe.next(colon);
        while (colon.kind == Tok::Ws);
        if (name.kind == Tok::Ident && colon.kind == Tok::Bad && colon.delim == ':') {
            declaration = true;
            // Goes on behind the ":", so the property's name is never read as part of the value.
            lex = probe;
            start = lex.pos();
        }
    }
    // The value's parts at its top level, parted by blanks and commas.
    std::array<std::pair<std::size_t, std::size_t>, 16> parts{};
    std::size_t count = 0;
    std::size_t partStart = start;
    int depth = 0;
    bool ended = false;
    // Closes the part that runs up to end. An empty stretch, as between a comma and a blank, adds
    // nothing; false means the list is full and the text is given up as a declaration.
    const auto endPart = [&](std::size_t end) {
        if (end > partStart) {
            if (count == parts.size())
                return false;
            parts[count++] = {partStart, end};
        }
        return true;
    };
    for (;;) {
        // Where the token about to be read starts, which is where a part in front of it ends.
        const std::size_t before = lex.pos();
        lex.next(t);
        if (t.kind == Tok::End) {
            if (!endPart(before))
                return std::nullopt;
            break;
        }
        // Inside brackets nothing separates: the commas and blanks of "rgb(1, 2, 3)" belong to one
        // part.
        if (depth > 0) {
            if (t.kind == Tok::Function || t.kind == Tok::LParen)
                ++depth;
            else if (t.kind == Tok::RParen)
                --depth;
            continue;
        }
        if (t.kind == Tok::Ws || t.kind == Tok::Comma) {
            if (!endPart(before))
                return std::nullopt;
            partStart = lex.pos();
            continue;
        }
        const bool important = t.kind == Tok::Delim && t.delim == '!';
        if (important || (t.kind == Tok::Bad && t.delim == ';')) {
            if (!endPart(before))
                return std::nullopt;
            if (important) {
                // Blanks may stand between the "!" and the word, and a ";" may follow the word.
                nextSolid();
                if (t.kind != Tok::Ident || t.name != "important")
                    return std::nullopt;
                nextSolid();
                if (t.kind == Tok::Bad && t.delim == ';')
                    nextSolid();
            } else {
                nextSolid();
            }
            // Anything behind the end means more than one declaration, which this does not take.
            if (t.kind != Tok::End)
                return std::nullopt;
            ended = true;
            break;
        }
        if (t.kind == Tok::Function || t.kind == Tok::LParen)
            ++depth;
        else if (t.kind == Tok::Bad && (t.delim == ':' || t.delim == '{' || t.delim == '}'))
            return std::nullopt; // a second declaration, or a rule
        // Any other stray token is part of a value that is no color.
    }
    // A ":" after a name, a closing ";" or "!important" is what marks a declaration; without one
    // of them the text is left to the caller.
    if (!declaration && !ended)
        return std::nullopt;
    CssReading found;
    found.refusal = CssRefusal::NoColor;
    int colors = 0;
    CssRefusal reason = CssRefusal::Invalid;
    for (std::size_t i = 0; i < count; ++i) {
        // Six bare digits in a value are a number and a unit to a style sheet.
        const CssReading r = readOne(text.substr(parts[i].first, parts[i].second - parts[i].first), false);
        // A part that is no color does not spoil the others: in "border: 1px solid #336699" the
        // first two are invalid and the third is the answer.
        if (r.color) {
            found = r;
            // Counted on to the end, so that a second color is noticed and the first one is not
            // taken at random.
            ++colors;
        } else if (reason == CssRefusal::Invalid) {
            // Keeps the first reason that says more than "invalid", so "color: var(--x)" is
            // refused because of var().
            reason = r.refusal;
        }
    }
    if (colors > 1)
        return CssReading{std::nullopt, CssRefusal::ManyColors};
    // Without a color, a specific reason is worth more than NoColor, which is what found still
    // holds.
    if (colors == 0 && reason != CssRefusal::Invalid)
        return CssReading{std::nullopt, reason};
    return found;
}

// The one place where a Failure is caught. bareHex allows six digits without "#", which callers
// switch off for the parts of a declaration.
CssReading readOne(std::string_view text, bool bareHex)
{
    CssReading r;
    try {
        if (bareHex && isBareHex(text)) {
            std::string digits;
            for (char c : text) {
                if (!isWhite(c))
                    digits += c;
            }
            // The joined string is a temporary that lives until parse() returns, which is as long
            // as the parser's view of it is needed.
            r.color = Parser("#" + digits).parse();
        } else {
            r.color = Parser(text).parse();
        }
        // Reached only when nothing was thrown, so a refusal of None always comes with a color.
        r.refusal = CssRefusal::None;
    } catch (const Failure &f) {
        r.refusal = f.refusal;
    }
    return r;
}

} // namespace

// Tries the text as a declaration first and falls back to reading it whole, with bare hex digits
// allowed only then.
CssReading readCssColor(std::string_view text)
{
    // A declaration needs at least one of these characters, so other texts skip the extra pass.
    if (text.find_first_of(":;!") != std::string_view::npos) {
        if (auto d = readDeclaration(text))
            return *d;
    }
    return readOne(text, true);
}

// Gives the color in 8 bits. The alpha plays no part in it; a caller that needs it takes it from
// the CssColor.
SrgbResult toColorNumber(const CssColor &color)
{
    SrgbResult r;
    // CSS Color 4's gamut mapping: lightness at or beyond the scale's end is
    // white, at or below zero black, whatever the chroma.
    const bool lab = color.space == ColorSpace::Lab || color.space == ColorSpace::Lch;
    const bool ok = color.space == ColorSpace::Oklab || color.space == ColorSpace::Oklch;
    if (lab || ok) {
        // The end of the lightness scale: 100 in Lab and LCh, 1 in their Oklab counterparts.
        const double full = lab ? 100 : 1;
        if (color.coords[0] >= full) {
            r.color = colorNumber(255, 255, 255);
            return r;
        }
        if (color.coords[0] <= 0) {
            r.color = 0;
            return r;
        }
    }
    const Triple rgb = toSrgb(color.space, color.coords);
    // The sRGB-based notations are clamped channel by channel, even when rounding in the
    // conversion left them a little outside; the others go on to gamut mapping once they leave
    // sRGB.
    if (color.clampToSrgb || inSrgbGamut(rgb)) {
        r.color = clampedColorNumber(rgb);
        return r;
    }
    // Beyond half a step of 255 outside, rounding alone would not bring it in.
    constexpr double half = 0.5 / 255;
    // Half a step is about 0.00196, so a channel of 1.001 is still mapped below but not reported
    // as outside. Written as a negation so that NaN counts as outside.
    r.outOfGamut = std::any_of(rgb.begin(), rgb.end(), [](double c) { return !(c >= -half && c <= 1 + half); });
    r.color = clampedColorNumber(gamutMapToSrgb(rgb));
    return r;
}

namespace {

// Whether the coordinates, read as the reader reads them, give the color, with
// their exact value within the margin of its center.
bool readsBackWithin(ColorSpace space, const Triple &coords, ColorNumber color, double margin)
{
    CssColor c;
    c.space = space;
    c.coords = coords;
    // Set as hslOrHwb() sets it, so that toColorNumber() takes the same path as for a text that
    // was read.
    c.clampToSrgb = space == ColorSpace::Hsl;
    // Two separate tests: the exact value has to lie near the center of the color's step, and the
    // full conversion, with its shortcuts for black and white, has to end on that color.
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

// Starts with whole numbers and adds a decimal to all three until the text gives the color back,
// so the shortest form that passes is used. If none passes, the one with six decimals stands.
std::string hslNotation(ColorNumber color)
{
    const Triple hsl = hslFromSrgb(srgbOf(color));
    // Declared outside the loop because the values of the last round are what gets written.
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
        // As a percentage, because that is how the lightness is written.
        l = decimal(lch[0] * 100, decimals);
        // Chroma runs on a far smaller scale than a lightness of 0 to 100, so it gets three more
        // decimals for a similar precision.
        c = decimal(lch[1], decimals + 3);
        // A gray has no hue to speak of.
        h = hueDecimal(c.value == 0 ? 0.0 : lch[2], decimals + 1);
        // The lightness is divided by 100 again just as the reader does with a percentage, so the
        // test sees the value that the text will give.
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

// A view of the constant table, valid for the whole run of the program. keyword() searches it, so
// the order by name is part of what this promises.
std::span<const NamedColor> namedColors()
{
    return names;
}

} // namespace core
