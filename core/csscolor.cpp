#include "core/csscolor.h"

#include "core/colorparse.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>
#include <numbers>

namespace core {

namespace {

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

[[noreturn]] void fail(CssRefusal r = CssRefusal::Invalid)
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

void appendUtf8(Name &out, std::uint32_t cp)
{
    if (cp == 0 || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
        cp = 0xFFFD;
    if (cp < 0x80) {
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
    explicit Lexer(std::string_view s) : m_s(s) {}

    // Written into the caller's token, field by field, since a copy of a
    // whole token costs more than reading one.
    void next(Token &t)
    {
        t.kind = Tok::End;
        t.delim = 0;
        t.value = 0;
        t.name.clear();
        skipComments();
        if (m_i >= m_s.size())
            return;
        const char c = m_s[m_i];
        if (isWhite(c)) {
            while (m_i < m_s.size() && isWhite(m_s[m_i]))
                ++m_i;
            t.kind = Tok::Ws;
            return;
        }
        if (startsNumber(m_i)) {
            number(t);
            return;
        }
        if (startsIdent(m_i)) {
            name(t.name);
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
        ++m_i;
        switch (c) {
        case '#':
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
            t.kind = Tok::Bad;
            return;
        default:
            break;
        }
        t.kind = Tok::Delim;
        t.delim = c;
    }

private:
    char at(std::size_t i) const { return i < m_s.size() ? m_s[i] : '\x7F'; }

    bool startsComment() const { return at(m_i) == '/' && at(m_i + 1) == '*'; }

    void skipComments()
    {
        while (startsComment()) {
            const auto end = m_s.find("*/", m_i + 2);
            m_i = end == std::string_view::npos ? m_s.size() : end + 2;
        }
    }

    bool validEscape(std::size_t i) const { return i < m_s.size() && m_s[i] == '\\' && !isNewline(at(i + 1)); }

    bool startsIdent(std::size_t i) const
    {
        if (i >= m_s.size())
            return false;
        if (m_s[i] == '-')
            return (i + 1 < m_s.size() && (isNameStart(m_s[i + 1]) || m_s[i + 1] == '-')) || validEscape(i + 1);
        return isNameStart(m_s[i]) || validEscape(i);
    }

    bool startsNumber(std::size_t i) const
    {
        char c = at(i);
        if (c == '+' || c == '-')
            c = at(++i);
        if (isDigit(c))
            return true;
        return c == '.' && isDigit(at(i + 1));
    }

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
                    for (int n = 0; n < 6 && m_i < m_s.size() && isHex(m_s[m_i]); ++n, ++m_i)
                        cp = cp * 16 + static_cast<std::uint32_t>(hexValue(m_s[m_i]));
                    if (m_i < m_s.size() && isWhite(m_s[m_i])) {
                        // "\r\n" counts as one blank.
                        if (m_s[m_i] == '\r' && at(m_i + 1) == '\n')
                            ++m_i;
                        ++m_i;
                    }
                    appendUtf8(out, cp);
                } else {
                    out += lower(m_s[m_i]);
                    ++m_i;
                }
            } else {
                break;
            }
        }
    }

    void number(Token &t)
    {
        const std::size_t start = m_i;
        if (m_s[m_i] == '+' || m_s[m_i] == '-')
            ++m_i;
        while (isDigit(at(m_i)))
            ++m_i;
        if (at(m_i) == '.' && isDigit(at(m_i + 1))) {
            m_i += 2;
            while (isDigit(at(m_i)))
                ++m_i;
        }
        const char e = at(m_i);
        if (e == 'e' || e == 'E') {
            const char s = at(m_i + 1);
            if (isDigit(s) || ((s == '+' || s == '-') && isDigit(at(m_i + 2)))) {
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
        if (s.front() == '+' || s.front() == '-') {
            negative = s.front() == '-';
            s.remove_prefix(1);
        }
        double v = 0;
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
                for (char c : x)
                    exponent = std::min(exponent * 10 + (c - '0'), 1'000'000'000'000LL);
                if (minus)
                    exponent = -exponent;
            }
            const std::size_t dot = std::min(mantissa.find('.'), mantissa.size());
            const std::size_t first = mantissa.find_first_of("123456789");
            const long long magnitude = first == std::string_view::npos ? -1'000'000'000'000LL
                                        : first < dot ? static_cast<long long>(dot - first)
                                                      : -static_cast<long long>(first - dot - 1);
            v = magnitude + exponent > 0 ? std::numeric_limits<double>::infinity() : 0.0;
        }
        return negative ? -v : v;
    }

    std::string_view m_s;
    std::size_t m_i = 0;
};

// ---------------------------------------------------------------- values

enum class Type { Number, Percent, Angle, Length, None };

struct Value {
    double v = 0;
    Type type = Type::Number;
};

constexpr int maxDepth = 32;

// A percentage of what 100% stands for, computed alike wherever a text is read.
double percentOf(double percent, double hundred)
{
    return hundred == 100 ? percent : percent / 100 * hundred;
}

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
    if (unit == "q")
        return Value{v * 96 / 101.6, Type::Length};
    if (unit == "in")
        return Value{v * 96, Type::Length};
    if (unit == "pt")
        return Value{v * 96 / 72, Type::Length};
    if (unit == "pc")
        return Value{v * 16, Type::Length};
    return std::nullopt;
}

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

    CssColor color()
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
        if ((n != 3 && n != 4 && n != 6 && n != 8) || !std::all_of(digits.begin(), digits.end(), isHex))
            fail();
        std::array<int, 4> ch{0, 0, 0, 255};
        if (n <= 4) {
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
        if (name == "transparent")
            fail(CssRefusal::Transparent);
        if (name == "currentcolor")
            fail(CssRefusal::CurrentColor);
        if (isSystemColor(name))
            fail(CssRefusal::SystemColor);
        const auto names = namedColors();
        const auto it = std::lower_bound(names.begin(), names.end(), name,
                                         [](const NamedColor &c, std::string_view k) { return c.name < k; });
        if (it == names.end() || it->name != name)
            fail();
        return srgb8(static_cast<int>(it->web >> 16), static_cast<int>((it->web >> 8) & 0xFF),
                     static_cast<int>(it->web & 0xFF));
    }

    // The arguments of a color function, up to its ")" or the end of the
    // text, which closes every open function as in a style sheet.
    struct Args {
        std::array<Value, 4> values{};
        int count = 0;
        bool commas = false;
        bool alpha = false;
    };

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
            if (n == 7)
                fail();
            if (t.kind == Tok::Comma) {
                take();
                shape[n++] = 'c';
            } else if (t.kind == Tok::Delim && t.delim == '/') {
                take();
                shape[n++] = 's';
            } else {
                if (a.count == 4)
                    fail();
                a.values[static_cast<std::size_t>(a.count++)] = component(n == 0);
                shape[n++] = 'v';
            }
        }
        const std::string_view form(shape.data(), n);
        if (form == "vcvcv" || form == "vcvcvcv")
            a.commas = true;
        else if (form != "vvv" && form != "vvvsv")
            fail();
        a.alpha = a.count == 4;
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
        if (isRelativeLength(t.name.view()))
            fail(CssRefusal::PageContext);
        const auto d = dimension(t.value, t.name.view());
        if (!d)
            fail();
        return *d;
    }

    Value component(bool first)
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
            if (t.name == "none")
                return {0, Type::None};
            if (t.name == "from" && first)
                fail(CssRefusal::Relative);
            fail();
        case Tok::Function: {
            Value v = math(t.name.view(), 0);
            if (std::isnan(v.v))
                v.v = 0; // NaN does not leave a top-level calculation
            if (v.type == Type::Length)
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
        if (a.type != b.type)
            fail();
    }

    static void numberOnly(const Value &a)
    {
        if (a.type != Type::Number)
            fail();
    }

    static double radians(const Value &a)
    {
        if (a.type == Type::Angle)
            return a.v * std::numbers::pi / 180;
        numberOnly(a);
        return a.v;
    }

    static Value angle(double radians)
    {
        return {radians * 180 / std::numbers::pi, Type::Angle};
    }

    Value math(std::string_view name, int depth)
    {
        if (name == "var")
            fail(CssRefusal::Var);
        if (name == "env" || name == "attr")
            fail(CssRefusal::PageContext);
        if (++depth > maxDepth)
            fail();
        Value r;
        if (name == "calc") {
            r = sum(depth);
        } else if (name == "min" || name == "max" || name == "hypot") {
            r = sum(depth);
            if (name == "hypot")
                r.v = std::abs(r.v);
            for (;;) {
                skipWs();
                if (peek().kind != Tok::Comma)
                    break;
                take();
                const Value b = sum(depth);
                sameType(r, b);
                if (name == "min")
                    r.v = std::isnan(b.v) || std::isnan(r.v) ? NAN : std::min(r.v, b.v);
                else if (name == "max")
                    r.v = std::isnan(b.v) || std::isnan(r.v) ? NAN : std::max(r.v, b.v);
                else
                    r.v = std::hypot(r.v, b.v);
            }
        } else if (name == "clamp") {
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
            r = {std::isnan(r.v) ? r.v : (r.v > 0 ? 1.0 : r.v < 0 ? -1.0 : r.v), Type::Number};
        } else if (name == "sin" || name == "cos" || name == "tan") {
            const double x = radians(sum(depth));
            r = {name == "sin" ? std::sin(x) : name == "cos" ? std::cos(x) : std::tan(x), Type::Number};
        } else if (name == "asin" || name == "acos" || name == "atan") {
            const Value x = sum(depth);
            numberOnly(x);
            r = angle(name == "asin" ? std::asin(x.v) : name == "acos" ? std::acos(x.v) : std::atan(x.v));
        } else if (name == "atan2") {
            const Value y = sum(depth);
            comma();
            const Value x = sum(depth);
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
                r.v /= std::log(base.v);
            }
        } else if (name == "mod" || name == "rem") {
            const Value a = sum(depth);
            comma();
            const Value b = sum(depth);
            sameType(a, b);
            r = a;
            if (name == "rem") {
                r.v = std::fmod(a.v, b.v);
            } else {
                r.v = std::fmod(a.v, b.v);
                if (r.v != 0 && (r.v < 0) != (b.v < 0))
                    r.v += b.v;
                if (std::isinf(b.v) && std::isfinite(a.v) && a.v != 0 && (a.v < 0) != (b.v < 0))
                    r.v = NAN;
            }
        } else if (name == "round") {
            std::string_view strategy = "nearest";
            Name chosen;
            skipWs();
            if (peek().kind == Tok::Ident && peek().name != "e" && peek().name != "pi" &&
                peek().name != "infinity" && peek().name != "-infinity" && peek().name != "nan") {
                chosen = take().name;
                strategy = chosen.view();
                if (strategy != "nearest" && strategy != "up" && strategy != "down" && strategy != "to-zero")
                    fail();
                comma();
            }
            const Value a = sum(depth);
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
            const double q = a.v / step.v;
            const double s = strategy == "up" ? std::ceil(q)
                             : strategy == "down" ? std::floor(q)
                             : strategy == "to-zero" ? std::trunc(q)
                                                     : std::floor(q + 0.5);
            r.v = std::isinf(step.v) && std::isfinite(a.v) ? (a.v < 0 ? -0.0 : 0.0) : s * step.v;
        } else {
            fail();
        }
        closeMath();
        return r;
    }

    // <calc-sum>: products joined by "+" or "-", each with blanks on both sides.
    Value sum(int depth)
    {
        Value r = product(depth);
        for (;;) {
            const bool blankBefore = m_blankAfterProduct;
            const Token &t = peek();
            if (t.kind != Tok::Delim || (t.delim != '+' && t.delim != '-'))
                return r;
            const char op = t.delim;
            take();
            if (!blankBefore || peek().kind != Tok::Ws)
                fail();
            const Value b = product(depth);
            sameType(r, b);
            r.v = op == '+' ? r.v + b.v : r.v - b.v;
        }
    }

    Value product(int depth)
    {
        Value r = term(depth);
        for (;;) {
            m_blankAfterProduct = skipWs();
            const Token &t = peek();
            if (t.kind != Tok::Delim || (t.delim != '*' && t.delim != '/'))
                return r;
            const char op = t.delim;
            take();
            const Value b = term(depth);
            if (op == '*') {
                if (r.type == Type::Number)
                    r.type = b.type;
                else if (b.type != Type::Number)
                    fail();
                r.v *= b.v;
            } else {
                numberOnly(b);
                r.v /= b.v;
            }
        }
    }

    Value term(int depth)
    {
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
            if (t.name == "-infinity")
                return {-std::numeric_limits<double>::infinity(), Type::Number};
            if (t.name == "nan")
                return {std::numeric_limits<double>::quiet_NaN(), Type::Number};
            fail();
        case Tok::LParen: {
            if (depth + 1 > maxDepth)
                fail();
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

    CssColor function(std::string_view name)
    {
        if (name == "rgb" || name == "rgba")
            return rgb(arguments());
        if (name == "hsl" || name == "hsla")
            return hslOrHwb(ColorSpace::Hsl, arguments());
        if (name == "hwb")
            return hslOrHwb(ColorSpace::Hwb, modern(arguments()));
        if (name == "lab")
            return labLike(ColorSpace::Lab, modern(arguments()), 100, 125);
        if (name == "oklab")
            return labLike(ColorSpace::Oklab, modern(arguments()), 1, 0.4);
        if (name == "lch")
            return lchLike(ColorSpace::Lch, modern(arguments()), 100, 150);
        if (name == "oklch")
            return lchLike(ColorSpace::Oklch, modern(arguments()), 1, 0.4);
        if (name == "color")
            return colorFunction();
        if (name == "color-mix")
            fail(CssRefusal::ColorMix);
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
        return std::isnan(x) ? 0 : std::clamp(x, 0.0, 1.0);
    }

    // A finite stand-in for an infinite coordinate: far outside every gamut.
    static double finite(double v)
    {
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
        if (v.type != Type::Number && v.type != Type::Angle && v.type != Type::None)
            fail();
        if (v.type == Type::None || !std::isfinite(v.v))
            return 0;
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
            const double x = numberOrPercent(v, 255) / 255;
            c.coords[i] = std::isnan(x) ? 0 : std::clamp(x, 0.0, 1.0);
        }
        c.alpha = alpha(a);
        return c;
    }

    static CssColor hslOrHwb(ColorSpace space, const Args &a)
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
        if (a.commas && a.values[0].type == Type::None)
            fail();
        c.coords[0] = hue(a.values[0]);
        if (space == ColorSpace::Hsl)
            c.coords[1] = std::max(0.0, c.coords[1]);
        c.alpha = alpha(a);
        return c;
    }

    // Lightness of lab(), lch(), oklab() and oklch(): a percentage of its full
    // scale, clamped to it; NaN counts as none.
    static double clampedLightness(const Value &v, double full)
    {
        const double l = numberOrPercent(v, full);
        return std::isnan(l) ? 0 : std::clamp(l, 0.0, full);
    }

    static CssColor labLike(ColorSpace space, const Args &a, double lightness, double axis)
    {
        CssColor c;
        c.space = space;
        c.coords[0] = clampedLightness(a.values[0], lightness);
        c.coords[1] = finite(numberOrPercent(a.values[1], axis));
        c.coords[2] = finite(numberOrPercent(a.values[2], axis));
        c.alpha = alpha(a);
        return c;
    }

    static CssColor lchLike(ColorSpace space, const Args &a, double lightness, double chroma)
    {
        CssColor c;
        c.space = space;
        c.coords[0] = clampedLightness(a.values[0], lightness);
        c.coords[1] = std::max(0.0, finite(numberOrPercent(a.values[1], chroma)));
        c.coords[2] = hue(a.values[2]);
        c.alpha = alpha(a);
        return c;
    }

    CssColor colorFunction()
    {
        skipWs();
        Token t = take();
        if (t.kind != Tok::Ident)
            fail();
        if (t.name == "from")
            fail(CssRefusal::Relative);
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
        const auto it =
            std::find_if(spaces.begin(), spaces.end(), [&](const auto &s) { return t.name == s.first; });
        if (it == spaces.end())
            fail();
        const Args a = modern(arguments());
        CssColor c;
        c.space = it->second;
        for (std::size_t i = 0; i < 3; ++i)
            c.coords[i] = finite(numberOrPercent(a.values[i], 1));
        c.alpha = alpha(a);
        return c;
    }

    Lexer m_lex;
    Token m_next;
    bool m_peeked = false;
    bool m_blankAfterProduct = false;
};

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

CssReading readCssColor(std::string_view text)
{
    CssReading r;
    try {
        if (isBareHex(text)) {
            std::string digits;
            for (char c : text) {
                if (!isWhite(c))
                    digits += c;
            }
            r.color = Parser("#" + digits).parse();
        } else {
            r.color = Parser(text).parse();
        }
        r.refusal = CssRefusal::None;
    } catch (const Failure &f) {
        r.refusal = f.refusal;
    }
    return r;
}

SrgbResult toColorNumber(const CssColor &color)
{
    const Triple rgb = toSrgb(color.space, color.coords);
    SrgbResult r;
    if (color.clampToSrgb || inSrgbGamut(rgb)) {
        r.color = clampedColorNumber(rgb);
        return r;
    }
    // Beyond half a step of 255 outside, rounding alone would not bring it in.
    constexpr double half = 0.5 / 255;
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
