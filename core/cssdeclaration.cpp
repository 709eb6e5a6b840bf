// Reading a whole text: a declaration as copied from a style sheet, whose
// value must hold one color, or the text as one color.

#include "core/cssreader.h"

#include <algorithm>
#include <string>

namespace core::css {

namespace {

bool isBareHex(std::string_view s)
{
    while (!s.empty() && isWhite(s.front()))
        s.remove_prefix(1);
    while (!s.empty() && isWhite(s.back()))
        s.remove_suffix(1);
    return s.size() == 6 && std::all_of(s.begin(), s.end(), isHex);
}

CssReading readOne(std::string_view text, bool bareHex);

// A declaration as copied from a style sheet: "color: #336699;",
// "--brand: oklch(62% 0.19 260);", "#336699;", "... !important". Its value's
// one color is taken; nothing when the text is no declaration.
std::optional<CssReading> readDeclaration(std::string_view text)
{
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
    const auto endPart = [&](std::size_t end) {
        if (end > partStart) {
            if (count == parts.size())
                return false;
            parts[count++] = {partStart, end};
        }
        return true;
    };
    for (;;) {
        const std::size_t before = lex.pos();
        lex.next(t);
        if (t.kind == Tok::End) {
            if (!endPart(before))
                return std::nullopt;
            break;
        }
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
                nextSolid();
                if (t.kind != Tok::Ident || t.name != "important")
                    return std::nullopt;
                nextSolid();
                if (t.kind == Tok::Bad && t.delim == ';')
                    nextSolid();
            } else {
                nextSolid();
            }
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
    if (!declaration && !ended)
        return std::nullopt;
    CssReading found;
    found.refusal = CssRefusal::NoColor;
    int colors = 0;
    CssRefusal reason = CssRefusal::Invalid;
    for (std::size_t i = 0; i < count; ++i) {
        // Six bare digits in a value are a number and a unit to a style sheet.
        const CssReading r = readOne(text.substr(parts[i].first, parts[i].second - parts[i].first), false);
        if (r.color) {
            found = r;
            ++colors;
        } else if (reason == CssRefusal::Invalid) {
            reason = r.refusal;
        }
    }
    if (colors > 1)
        return CssReading{std::nullopt, CssRefusal::ManyColors};
    if (colors == 0 && reason != CssRefusal::Invalid)
        return CssReading{std::nullopt, reason};
    return found;
}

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

} // namespace

} // namespace core::css

namespace core {

CssReading readCssColor(std::string_view text)
{
    if (text.find_first_of(":;!") != std::string_view::npos) {
        if (auto d = css::readDeclaration(text))
            return *d;
    }
    return css::readOne(text, true);
}

} // namespace core
