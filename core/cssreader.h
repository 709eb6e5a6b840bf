#pragma once

// What the files of the CSS color reader share: the tokens of a text, the
// values they make, and the parser that reads a color from them. Only those
// files include it; everyone else reads colors through core/csscolor.h.
//
// The parser's functions live in files of their own concern:
//   csstokens.cpp     the tokenizer (Lexer)
//   cssvalues.cpp     a component's value: numbers, units, calc() and the math
//   cssfunctions.cpp  hex, names, rgb(), hsl(), hwb(), lab(), lch(), color()
//   cssmix.cpp        colors made of colors: color-mix(), relative colors,
//                     contrast-color()

#include "core/colorspace.h"
#include "core/csscolor.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>
#include <utility>

namespace core::css {

// ---------------------------------------------------------------- tokens

enum class Tok { End, Ws, Ident, Function, Hash, Number, Percentage, Dimension, Comma, LParen, RParen, Delim, Bad };

// A name of up to 31 bytes kept in place; a longer one matches no name a
// color uses, so only its first bytes and its being too long are kept.
class Name
{
public:
    void push(char c)
    {
        if (m_size < m_buf.size())
            m_buf[m_size] = c;
        ++m_size;
    }
    std::string_view view() const
    {
        return m_size <= m_buf.size() ? std::string_view(m_buf.data(), m_size) : std::string_view("\x7f-too-long");
    }
    std::size_t size() const { return m_size; }
    bool operator==(std::string_view s) const { return view() == s; }
    void operator+=(char c) { push(c); }
    void clear() { m_size = 0; }

private:
    std::array<char, 31> m_buf{};
    std::size_t m_size = 0;
};

struct Token {
    Tok kind = Tok::End;
    char delim = 0;
    double value = 0;
    Name name; // ident, function, hash or unit; ASCII letters in lower case
};

struct Failure {
    CssRefusal refusal;
};

[[noreturn]] inline void fail(CssRefusal r = CssRefusal::Invalid)
{
    throw Failure{r};
}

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
    return (c | 0x20) - 'a' + 10;
}

constexpr bool isWhite(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f';
}

constexpr bool isNewline(char c)
{
    return c == '\n' || c == '\r' || c == '\f';
}

constexpr bool isNameStart(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_' || static_cast<unsigned char>(c) >= 0x80 ||
           c == '\0';
}

constexpr bool isNameChar(char c)
{
    return isNameStart(c) || isDigit(c) || c == '-';
}

constexpr char lower(char c)
{
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

class Lexer
{
public:
    explicit Lexer(std::string_view s) : m_s(s) {}

    // Written into the caller's token, field by field, since a copy of a
    // whole token costs more than reading one.
    void next(Token &t);

    // Where the next token starts.
    std::size_t pos()
    {
        skipComments();
        return m_i;
    }

private:
    char at(std::size_t i) const { return i < m_s.size() ? m_s[i] : '\x7F'; }

    bool startsComment() const { return at(m_i) == '/' && at(m_i + 1) == '*'; }

    void skipComments();

    bool validEscape(std::size_t i) const { return i < m_s.size() && m_s[i] == '\\' && !isNewline(at(i + 1)); }

    bool startsIdent(std::size_t i) const;

    bool startsNumber(std::size_t i) const;

    void name(Name &out);

    void number(Token &t);

    static double toDouble(std::string_view s);

    std::string_view m_s;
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

// calc() nests at most this deep, counting the colors around it (a browser
// takes at least 100), and a text holds at most this many terms.
constexpr int maxDepth = cssMaxDepth;
constexpr long maxTerms = cssMaxTerms;

class Parser
{
public:
    explicit Parser(std::string_view s) : m_lex(s) {}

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
    const Token &peek()
    {
        if (!m_peeked) {
            m_lex.next(m_next);
            m_peeked = true;
        }
        return m_next;
    }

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
        while (peek().kind == Tok::Ws) {
            take();
            any = true;
        }
        return any;
    }

    // ----------- hex, names and the color functions (cssfunctions.cpp)

    CssColor color();

    static CssColor srgb8(int r, int g, int b, double alpha = 1);

    static CssColor hex(std::string_view digits);

    static CssColor keyword(std::string_view name);

    // The arguments of a color function, up to its ")" or the end of the
    // text, which closes every open function as in a style sheet.
    struct Args {
        std::array<Value, 4> values{};
        int count = 0;
        bool commas = false;
        bool alpha = false;
    };

    Args arguments();

    CssColor function(std::string_view name);

    static const Args &modern(const Args &a);

    // Alpha 0 to 1: a number, a percentage, or none for 0.
    static double alpha(const Args &a);

    // Which components were none, kept for color-mix().
    static void noteMissing(CssColor &c, const Args &a);

    // A finite stand-in for an infinite coordinate: far outside every gamut.
    static double finite(double v);

    // A number, or a percentage of what 100% stands for; none is 0.
    static double numberOrPercent(const Value &v, double hundred);

    static double hue(const Value &v);

    static CssColor rgb(const Args &a);

    // Saturation beyond 0 to 100 %, and whiteness or blackness below 0, are
    // clamped as browsers compute them.
    static CssColor hslOrHwb(ColorSpace space, const Args &a);

    // Lightness of lab(), lch(), oklab() and oklch(): a percentage of its full
    // scale, clamped to it; NaN counts as none.
    static double clampedLightness(const Value &v, double full);

    static CssColor labLike(ColorSpace space, const Args &a, double lightness, double axis);

    static CssColor lchLike(ColorSpace space, const Args &a, double lightness, double chroma);

    static std::optional<ColorSpace> predefinedSpace(std::string_view name);

    CssColor colorFunction();

    // -------------------------- a component and calc() (cssvalues.cpp)

    // A number, percentage or dimension token's value. A length that depends
    // on the page (em, vw, ...) is refused as such; an unknown unit is invalid.
    static Value quantity(const Token &t);

    // The value of a channel keyword of the relative color being read.
    std::optional<Value> channel(std::string_view name) const;

    Value component();

    void closeMath();

    void comma();

    static void sameType(const Value &a, const Value &b);

    static void numberOnly(const Value &a);

    static double radians(const Value &a);

    static Value angle(double radians);

    Value math(std::string_view name, int depth);

    // <calc-sum>: products joined by "+" or "-", each with blanks on both sides.
    Value sum(int depth);

    Value product(int depth);

    Value term(int depth);

    // ------------------------------ colors made of colors (cssmix.cpp)

    // A color inside another color's function: color-mix(), a relative
    // color's origin, contrast-color().
    CssColor nestedColor();

    // "from <color>" at the start of a color function, or nothing.
    std::optional<CssColor> origin();

    // The arguments of a relative color in a space, with the origin's
    // channels in that space as keywords.
    Args relativeArguments(const CssColor &from, ColorSpace space, std::array<std::string_view, 3> names,
                           std::array<double, 3> scale);

    static void keepOriginAlpha(CssColor &c, const Args &a, const std::optional<CssColor> &from);

    enum class HueMethod { Shorter, Longer, Increasing, Decreasing };

    static bool isPolar(ColorSpace s);

    static std::size_t hueIndex(ColorSpace s);

    static bool isMathFunction(std::string_view name);

    // A mix's percentage 0 to 100, if one stands here.
    std::optional<double> mixPercentage();

    struct MixItem {
        CssColor color;
        std::optional<double> percent;
    };

    MixItem mixItem();

    // What a component of one space stands for in others (CSS Color 4's
    // analogous components): 1 to 3 reds, greens and blues (or X, Y, Z),
    // 4 lightness, 5 and 6 the opponent axes, 7 colorfulness, 8 hue; 0 none.
    static int analogous(ColorSpace s, std::size_t i);

    // A color in the interpolation space, with the components it lacks: its
    // own none carried over to analogous ones, and a hue that an achromatic
    // color does not have. Brought into OKLCh, a chroma below 0.02 leaves the
    // hue to the other color, as Chromium mixes (#141312 with a blue is a
    // darker blue, not a green).
    static CssColor inSpace(const CssColor &c, ColorSpace space);

    CssColor colorMix();

    static double mixHue(double h1, double h2, double t, HueMethod method);

    // contrast-color(): white or black, whichever contrasts more with the
    // color (WCAG 2.x luminance); black where they tie.
    CssColor contrastColor();

    Lexer m_lex;
    Token m_next;
    bool m_peeked = false;
    bool m_blankAfterProduct = false;
    long m_terms = 0;
    int m_colorDepth = 0;
    std::array<std::pair<std::string_view, double>, 4> m_channels{};
    int m_channelCount = 0;
};

} // namespace core::css
