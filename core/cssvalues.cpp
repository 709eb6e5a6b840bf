// A color function's component: numbers, percentages, angles and lengths, and
// calc() with the other math functions over them.

#include "core/cssreader.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <numbers>

namespace core::css {

namespace {

// Expects a lowercase unit, as the Lexer delivers it. These lengths depend on a font, a viewport
// or a container, so quantity() refuses them with a reason of their own instead of as unknown
// units.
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
    // Angles are kept in degrees from here on, so values in different units can be added or
    // compared directly: 100grad gives 90, 0.5turn gives 180.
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
    // An inch is 96 pixels and 2.54 cm, so 2.54cm gives 96; the other absolute lengths follow from
    // the same inch.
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
    // One dppx is 96 dots per inch, so 96dpi gives 1 and equals 1dppx.
    if (unit == "dpi")
        return Value::of(v / 96, ResolutionBase);
    if (unit == "dpcm")
        return Value::of(v * 2.54 / 96, ResolutionBase);
    return std::nullopt;
}

} // namespace

// Turns a numeric token into a Value. Any kind other than Number and Percentage is read as a
// Dimension, so callers pass only these three.
Value Parser::quantity(const Token &t)
{
    if (t.kind == Tok::Number)
        return {t.value, Type::Number};
    if (t.kind == Tok::Percentage)
        return {t.value, Type::Percent};
    if (isRelativeLength(t.name.view()))
        fail(CssRefusal::PageContext);
    // The optional is read right after the check, so this relies on fail() not returning, as do
    // the switch cases here that end in fail() without a break.
    const auto d = dimension(t.value, t.name.view());
    if (!d)
        fail();
    return *d;
}

// Looks a name up among the first m_channelCount entries. An unknown name gives nothing rather
// than a failure, which lets math() ask whether an identifier is a channel.
std::optional<Value> Parser::channel(std::string_view name) const
{
    for (int i = 0; i < m_channelCount; ++i) {
        if (m_channels[static_cast<std::size_t>(i)].first == name)
            return Value{m_channels[static_cast<std::size_t>(i)].second};
    }
    return std::nullopt;
}

// Reads one component of a color function. It does not skip blanks: a leading Ws token lands in
// the default case and fails, so the caller has to be past them.
Value Parser::component()
{
    // A copy, since math() works with a view of this token's name while it reads further tokens.
    // term() does the same.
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
        if (const auto c = channel(t.name.view()))
            return *c;
        fail();
    case Tok::Function: {
        Value v = math(t.name.view(), 0);
        if (std::isnan(v.v))
            v.v = 0; // NaN does not leave a top-level calculation
        // A calculation may use lengths or times inside as long as they cancel out: calc(6px /
        // 2px) is the number 3, while calc(6px) is refused.
        if (v.type == Type::Length || v.type == Type::Other)
            fail();
        return v;
    }
    default:
        fail();
    }
}

void Parser::closeMath()
{
    skipWs();
    const Tok k = take().kind;
    // The end of the text closes open parentheses too, so "calc(1 + 2" is complete.
    if (k != Tok::RParen && k != Tok::End)
        fail();
}

void Parser::comma()
{
    skipWs();
    if (take().kind != Tok::Comma)
        fail();
}

void Parser::sameType(const Value &a, const Value &b)
{
    // The type alone is not enough: two values can share one and still differ in the powers of
    // their units, which dims holds.
    if (a.type != b.type || a.dims != b.dims)
        fail();
}

void Parser::numberOnly(const Value &a)
{
    if (a.type != Type::Number)
        fail();
}

// The argument of sin(), cos() and tan(): an angle is converted from degrees, a plain number
// already counts as radians, and other types fail. So sin(30deg) takes the sine of 0.5236.
double Parser::radians(const Value &a)
{
    if (a.type == Type::Angle)
        return a.v * std::numbers::pi / 180;
    numberOnly(a);
    return a.v;
}

// The way back from radians(), since an Angle holds degrees: acos(0) gives 90.
Value Parser::angle(double radians)
{
    return {radians * 180 / std::numbers::pi, Type::Angle};
}

// Evaluates the function whose name and opening parenthesis were just taken, up to and including
// its closing one. Arguments go through sum(), which can come back here through product() and
// term().
Value Parser::math(std::string_view name, int depth)
{
    if (name == "var")
        fail(CssRefusal::Var);
    if (name == "env" || name == "attr")
        fail(CssRefusal::PageContext);
    // Each nested function adds a level, and the nesting of colors counts toward the same limit,
    // so the recursion stays bounded. term() counts plain parentheses likewise.
    if (++depth + m_colorDepth > maxDepth)
        fail(CssRefusal::TooDeep);
    Value r;
    if (name == "calc") {
        r = sum(depth);
    } else if (name == "min" || name == "max" || name == "hypot") {
        r = sum(depth);
        // With a single argument the loop below never runs, and hypot(-3) still has to be 3.
        if (name == "hypot")
            r.v = std::abs(r.v);
        for (;;) {
            skipWs();
            if (peek().kind != Tok::Comma)
                break;
            take();
            const Value b = sum(depth);
            sameType(r, b);
            // std::min and std::max may drop a NaN depending on which side it is on, so it is
            // passed on explicitly.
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
            // "none" stands for a missing bound and has to be caught before sum(), where it is no
            // constant.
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
        // The upper bound is applied first and the lower one last, so the lower wins when they
        // cross: clamp(10, 5, 3) goes from 5 to 3 to 10.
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
        // The result is a plain number whatever the argument's unit. Zero is passed through as it
        // is, which keeps its sign, and so is NaN.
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
        // Both sides need the same unit, which then cancels out in the ratio; the result is an
        // angle in any case.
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
            // The optional second argument is the base: log(8, 2) is ln 8 / ln 2 = 3. Without it
            // the logarithm stays natural.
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
            // std::fmod takes the sign of a, which is what rem() wants, but mod() follows b:
            // mod(-7, 3) has a remainder of -1 and adds 3 to get 2, where rem(-7, 3) stays -1.
            if (r.v != 0 && (r.v < 0) != (b.v < 0))
                r.v += b.v;
            if (std::isinf(b.v) && std::isfinite(a.v) && a.v != 0 && (a.v < 0) != (b.v < 0))
                r.v = NAN;
        }
    } else if (name == "round") {
        std::string_view strategy = "nearest";
        Name chosen;
        skipWs();
        // An identifier in front is a strategy unless it can start a value, as the constants and
        // channel names do: round(pi, 1) has no strategy.
        if (peek().kind == Tok::Ident && peek().name != "e" && peek().name != "pi" &&
            peek().name != "infinity" && peek().name != "-infinity" && peek().name != "nan" &&
            !channel(peek().name.view())) {
            // The name is copied because strategy is only a view and must outlive the tokens read
            // after it.
            chosen = take().name;
            strategy = chosen.view();
            if (strategy != "nearest" && strategy != "up" && strategy != "down" && strategy != "to-zero")
                fail();
            comma();
        }
        const Value a = sum(depth);
        // A missing step means 1, which has no unit, so the value must then be a plain number too.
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
        // Rounding is done on the quotient and scaled back: round(up, 7px, 5px) has q = 1.4, goes
        // to 2 and gives 10px. The nearest strategy sends ties upward, so 2.5 becomes 3 and -2.5
        // becomes -2.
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

Value Parser::sum(int depth)
{
    Value r = product(depth);
    for (;;) {
        // product() has already consumed the blanks behind its last term while looking for an
        // operator, so it leaves word in this member. It is read at once, before the next
        // product() overwrites it.
        const bool blankBefore = m_blankAfterProduct;
        const Token &t = peek();
        if (t.kind != Tok::Delim || (t.delim != '+' && t.delim != '-'))
            return r;
        // Copied before take(), because t refers to the lookahead token. product() does the same.
        const char op = t.delim;
        take();
        // A plus or minus needs blanks on both sides: "(1) +(2)" fails here. In "1 +2" the sign
        // belongs to the number, so the sum ends after 1 and closeMath() fails.
        if (!blankBefore || peek().kind != Tok::Ws)
            fail();
        const Value b = product(depth);
        sameType(r, b);
        r.v = op == '+' ? r.v + b.v : r.v - b.v;
    }
}

// Reads terms joined by "*" and "/" from left to right, so 12 / 2 * 3 is 18. These operators need
// no blanks around them.
Value Parser::product(int depth)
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
        if (b.type == Type::None)
            fail();
        for (std::size_t i = 0; i < r.dims.size(); ++i) {
            const int e = op == '*' ? r.dims[i] + b.dims[i] : r.dims[i] - b.dims[i];
            // Units multiply by adding their exponents and divide by subtracting them: px / px
            // gives 1 - 1 = 0. The limit keeps each exponent inside a signed char.
            if (e < -100 || e > 100)
                fail();
            r.dims[i] = static_cast<signed char>(e);
        }
        r.settle();
        r.v = op == '*' ? r.v * b.v : r.v / b.v;
    }
}

Value Parser::term(int depth)
{
    // The counter is a member and is not reset here, so it adds up across nested calls. It bounds
    // long flat expressions, which the depth limit does not catch.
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
        // The tokenizer reads "-infinity" as one identifier, so it needs a case of its own; "-pi"
        // is likewise one name and fails unless a channel is called that.
        if (t.name == "-infinity")
            return {-std::numeric_limits<double>::infinity(), Type::Number};
        if (t.name == "nan")
            return {std::numeric_limits<double>::quiet_NaN(), Type::Number};
        if (const auto c = channel(t.name.view()))
            return *c;
        fail();
    case Tok::LParen: {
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

} // namespace core::css
