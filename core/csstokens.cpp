// The tokenizer of the CSS color reader: CSS Syntax 3 tokens, one at a time.

#include "core/cssreader.h"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <limits>

namespace core::css {

namespace {

// Appends one code point as UTF-8, in one to four bytes by its size. ASCII goes through lower(),
// so an escaped letter ends up the same as a plain one: "\52" and "r" both add "r".
void appendUtf8(Name &out, std::uint32_t cp)
{
    // Six hex digits can spell values up to 0xFFFFFF, so zero, surrogates and anything past
    // U+10FFFF become U+FFFD before a byte length is chosen.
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

} // namespace

// Resets t, which callers may reuse, and reads the token at m_i into it. Comments are skipped
// before the end check, so a text that ends in a comment still gives End.
void Lexer::next(Token &t)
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
    // A sign with a digit after it belongs to the number: "1 -2" is Number, Ws, Number with no
    // minus Delim, and Parser::sum() then finds no operator.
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
        // A hash name may begin with a digit, unlike an identifier: "#123" is a Hash named "123".
        // A "#" with no name after it ends up as a Delim.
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
        t.delim = c;
        return;
    default:
        break;
    }
    t.kind = Tok::Delim;
    t.delim = c;
}

void Lexer::skipComments()
{
    while (startsComment()) {
        const auto end = m_s.find("*/", m_i + 2);
        m_i = end == std::string_view::npos ? m_s.size() : end + 2;
    }
}

bool Lexer::startsIdent(std::size_t i) const
{
    if (i >= m_s.size())
        return false;
    // A "-" alone is no identifier. It needs a name start, a second "-" or an escape behind it, so
    // "-infinity" is one name while "- 1" starts with a Delim.
    if (m_s[i] == '-')
        return (i + 1 < m_s.size() && (isNameStart(m_s[i + 1]) || m_s[i + 1] == '-')) || validEscape(i + 1);
    return isNameStart(m_s[i]) || validEscape(i);
}

bool Lexer::startsNumber(std::size_t i) const
{
    // The index i is a local copy and steps past the sign, so the last test looks behind it: "+.5"
    // starts a number, "+." does not.
    char c = at(i);
    if (c == '+' || c == '-')
        c = at(++i);
    if (isDigit(c))
        return true;
    return c == '.' && isDigit(at(i + 1));
}

// Appends the lowercased name to out and leaves m_i on the first character outside it. It does not
// clear out; next() has done so.
void Lexer::name(Name &out)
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
                // At most six digits belong to an escape, which also keeps cp within 32 bits: in
                // "\000041b" the "b" is a plain character again.
                for (int n = 0; n < 6 && m_i < m_s.size() && isHex(m_s[m_i]); ++n, ++m_i)
                    cp = cp * 16 + static_cast<std::uint32_t>(hexValue(m_s[m_i]));
                // One blank after the hex digits ends the escape and is swallowed with it, so "\72
                // gb" reads as "rgb".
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

// Expects m_i where startsNumber() holds. It finds the end of the number first and converts the
// whole slice once, then looks at what follows to choose the kind.
void Lexer::number(Token &t)
{
    const std::size_t start = m_i;
    if (m_s[m_i] == '+' || m_s[m_i] == '-')
        ++m_i;
    while (isDigit(at(m_i)))
        ++m_i;
    // A dot counts only with a digit behind it: "1." is the number 1, and the dot is left for the
    // next token.
    if (at(m_i) == '.' && isDigit(at(m_i + 1))) {
        m_i += 2;
        while (isDigit(at(m_i)))
            ++m_i;
    }
    const char e = at(m_i);
    if (e == 'e' || e == 'E') {
        const char s = at(m_i + 1);
        // An "e" is an exponent only if digits follow, with or without a sign: "1e3" is 1000,
        // while "1em" keeps its "e" for the unit.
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

// Expects a number as number() cut it out, never empty. The sign is taken off by hand because
// std::from_chars accepts no "+".
double Lexer::toDouble(std::string_view s)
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
            // The cap keeps an exponent of any length from overflowing, and is still far beyond
            // the range of a double.
            for (char c : x)
                exponent = std::min(exponent * 10 + (c - '0'), 1'000'000'000'000LL);
            if (minus)
                exponent = -exponent;
        }
        const std::size_t dot = std::min(mantissa.find('.'), mantissa.size());
        const std::size_t first = mantissa.find_first_of("123456789");
        // The power of ten when the value is written as 0.ddd with a nonzero first digit: "123"
        // gives 3, "0.001" gives -2.
        const long long magnitude = first == std::string_view::npos ? -1'000'000'000'000LL
                                    : first < dot ? static_cast<long long>(dot - first)
                                                  : -static_cast<long long>(first - dot - 1);
        // "1e400" has 1 + 400 = 401 and becomes infinity; "1e-400" has 1 - 400 = -399 and becomes
        // zero.
        v = magnitude + exponent > 0 ? std::numeric_limits<double>::infinity() : 0.0;
    }
    return negative ? -v : v;
}

} // namespace core::css
