/*
 * Reads GIMP palette files into a list of named colors and writes such a list as a GIMP palette,
 * CSS custom properties, a Tailwind theme, JSON design tokens or plain hex codes. Reading goes
 * line by line and stops at the first bad one, with a reason and its line number. Names from
 * outside pass through cleanName(), which keeps them valid UTF-8 on a single line. The CSS,
 * Tailwind and token writers share cssNames(), so a color has the same base name in all three. The
 * functions keep no state between calls.
 */
#include "core/palettefile.h"

#include "core/csscolor.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <set>

namespace core {

namespace {

constexpr std::string_view header = "GIMP Palette";

bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\v' || c == '\f'; }

std::string_view trimmed(std::string_view s)
{
    while (!s.empty() && isBlank(s.front()))
        s.remove_prefix(1);
    while (!s.empty() && isBlank(s.back()))
        s.remove_suffix(1);
    return s;
}

// Expects a code point that utf8Length() accepted or a single byte's value; it checks nothing
// itself.
void appendUtf8(std::string &out, char32_t c)
{
    if (c < 0x80) {
        out += char(c);
    } else if (c < 0x800) {
        out += char(0xC0 | (c >> 6));
        out += char(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += char(0xE0 | (c >> 12));
        out += char(0x80 | ((c >> 6) & 0x3F));
        out += char(0x80 | (c & 0x3F));
    } else {
        out += char(0xF0 | (c >> 18));
        out += char(0x80 | ((c >> 12) & 0x3F));
        out += char(0x80 | ((c >> 6) & 0x3F));
        out += char(0x80 | (c & 0x3F));
    }
}

// The length of the valid UTF-8 sequence at the start of s, or 0.
std::size_t utf8Length(std::string_view s, char32_t &c)
{
    const auto b = static_cast<unsigned char>(s[0]);
    std::size_t n = 0;
    // The smallest code point that needs this many bytes. A smaller result is an overlong form,
    // such as C0 AF for "/", and is refused below.
    char32_t least = 0;
    if (b < 0x80) {
        c = b;
        return 1;
    } else if ((b & 0xE0) == 0xC0) {
        n = 2, c = b & 0x1F, least = 0x80;
    } else if ((b & 0xF0) == 0xE0) {
        n = 3, c = b & 0x0F, least = 0x800;
    } else if ((b & 0xF8) == 0xF0) {
        n = 4, c = b & 0x07, least = 0x10000;
    } else {
        return 0;
    }
    // A sequence cut off by the end of the text is invalid, and its bytes must not be read past s.
    if (s.size() < n)
        return 0;
    for (std::size_t i = 1; i < n; ++i) {
        const auto t = static_cast<unsigned char>(s[i]);
        if ((t & 0xC0) != 0x80)
            return 0;
        c = (c << 6) | (t & 0x3F);
    }
    if (c < least || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF))
        return 0;
    return n;
}

// Beside the control codes this covers line and paragraph separators, the marks that embed,
// override or isolate text direction, and the byte order mark: characters that could break a
// name's line or reorder the text around it.
bool isControl(char32_t c)
{
    return c < 0x20 || (c >= 0x7F && c < 0xA0) || c == 0x2028 || c == 0x2029 ||
           (c >= 0x202A && c <= 0x202E) || (c >= 0x2066 && c <= 0x2069) || c == 0xFEFF;
}

// Reads a channel value 0 to 255 at the start of s and steps past it.
bool readChannel(std::string_view &s, int &value)
{
    while (!s.empty() && isBlank(s.front()))
        s.remove_prefix(1);
    const char *end = s.data() + s.size();
    const auto [ptr, ec] = std::from_chars(s.data(), end, value);
    // std::from_chars accepts a minus sign, so the range is checked on both ends. A number too
    // large for an int is reported through ec.
    if (ec != std::errc() || ptr == s.data() || value < 0 || value > 255)
        return false;
    s.remove_prefix(std::size_t(ptr - s.data()));
    // A number ends at a blank or at the line's end: "12abc" is no channel.
    return s.empty() || isBlank(s.front());
}

GplReading failure(std::string reason, int line)
{
    GplReading r;
    r.error = std::move(reason);
    r.errorLine = line;
    return r;
}

bool startsWith(std::string_view s, std::string_view prefix)
{
    // substr() stops at the end of s, so a text shorter than the prefix simply compares unequal.
    return s.substr(0, prefix.size()) == prefix;
}

// Escapes quotes, backslashes and control codes, and copies other bytes as they are. The output is
// therefore valid JSON only if s is valid UTF-8, which names from cleanName() and cssNames() are.
void appendJsonString(std::string &out, std::string_view s)
{
    out += '"';
    for (const char ch : s) {
        // As a signed char, a UTF-8 byte from 0x80 up would be negative and pass for a control
        // code.
        const auto c = static_cast<unsigned char>(ch);
        if (c == '"' || c == '\\') {
            out += '\\';
            out += ch;
        } else if (c < 0x20) {
            char buf[8];
            std::snprintf(buf, sizeof buf, "\\u%04x", c);
            out += buf;
        } else {
            out += ch;
        }
    }
    out += '"';
}

// A channel as a fraction of 255 with six decimals, rounded up, so that a
// reader that rounds and one that cuts both get the channel back.
std::string component(int channel)
{
    // The two ends are written whole; stripping zeros from "0.000000" or "1.000000" below would
    // leave a bare dot.
    if (channel == 0)
        return "0";
    if (channel == 255)
        return "1";
    // 128 / 255 is 0.50196078 and becomes 0.501961. Times 255 that is 128.00006, so cutting it off
    // gives 128; 0.501960 would have given 127.
    const double up = std::ceil(channel / 255.0 * 1e6) / 1e6;
    char buf[16];
    std::snprintf(buf, sizeof buf, "%.6f", up);
    std::string text(buf);
    // Values here lie strictly between 0 and 1 and have a nonzero decimal, so the loop stops
    // before the dot: 51 gives "0.2".
    while (text.back() == '0')
        text.pop_back();
    return text;
}

} // namespace

// Makes any bytes a name that fits on one line: valid UTF-8, control characters turned into
// blanks, trimmed, and at most maxNameBytes long. The result may be empty.
std::string cleanName(std::string_view bytes)
{
    std::string out;
    while (!bytes.empty()) {
        char32_t c = 0;
        std::size_t n = utf8Length(bytes, c);
        if (n == 0) {
            // A byte that starts no valid sequence is taken as Latin-1: a lone E9 becomes U+00E9,
            // written C3 A9. Setting c again matters, since utf8Length() may have left a partial
            // value in it.
            c = static_cast<unsigned char>(bytes[0]);
            n = 1;
        }
        bytes.remove_prefix(n);
        appendUtf8(out, isControl(c) ? char32_t(' ') : c);
    }
    // Trimmed first, so that blanks in front take nothing of the length; then
    // cut at a character's boundary and trimmed again.
    std::string_view name = trimmed(out);
    if (name.size() > maxNameBytes) {
        std::size_t end = maxNameBytes;
        // name[end] is the first byte to go. If it continues a character, the cut moves back to
        // that character's first byte, so the character is dropped whole.
        while (end > 0 && (static_cast<unsigned char>(name[end]) & 0xC0) == 0x80)
            --end;
        name = trimmed(name.substr(0, end));
    }
    return std::string(name);
}

GplReading readGpl(std::string_view bytes)
{
    if (bytes.size() > maxPaletteFileBytes)
        return failure("the file is larger than 1 MiB, more than any palette", 0);
    // A byte order mark some editors write before the header.
    if (startsWith(bytes, "\xEF\xBB\xBF"))
        bytes.remove_prefix(3);

    GplReading r;
    int line = 0;
    while (!bytes.empty()) {
        const std::size_t end = bytes.find_first_of("\r\n");
        std::string_view text = bytes.substr(0, end);
        if (end == std::string_view::npos) {
            bytes = {};
        } else {
            // LF, CR and CRLF each end a line. CRLF has to count once, or the line numbers in
            // errors would double.
            const bool crlf = bytes[end] == '\r' && end + 1 < bytes.size() && bytes[end + 1] == '\n';
            bytes.remove_prefix(end + (crlf ? 2 : 1));
        }
        ++line;
        if (text.find('\0') != std::string_view::npos)
            return failure("the line holds a NUL byte; this is no text file", line);
        if (line == 1) {
            // Blanks around the header are tolerated, but its text and case must match exactly.
            if (trimmed(text) != header)
                return failure("the file does not start with \"GIMP Palette\"", 1);
            continue;
        }
        const std::string_view t = trimmed(text);
        if (t.empty() || t.front() == '#')
            continue;
        if (startsWith(t, "Name:")) {
            r.name = cleanName(t.substr(5));
            continue;
        }
        if (startsWith(t, "Columns:")) {
            std::string_view v = trimmed(t.substr(8));
            int columns = 0;
            const auto [ptr, ec] = std::from_chars(v.data(), v.data() + v.size(), columns);
            // The whole value has to be a number: "4x" stops before the end and an empty value
            // sets ec, so both are refused.
            if (ec != std::errc() || ptr != v.data() + v.size() || columns < 0 || columns > 256)
                return failure("\"Columns:\" is not followed by a number from 0 to 256", line);
            r.columns = columns;
            continue;
        }
        std::string_view rest = t;
        int red = 0, green = 0, blue = 0;
        // Each call moves rest past its number, so the order of the three matters. What remains is
        // the name with its leading blanks, which cleanName() trims: "255 128 0 Orange" leaves "
        // Orange".
        if (!readChannel(rest, red) || !readChannel(rest, green) || !readChannel(rest, blue))
            return failure("not a color row: a row is red, green and blue, each from 0 to 255, then a name", line);
        if (r.colors.size() == maxPaletteColors)
            return failure("more than 10000 colors, more than any palette", line);
        r.colors.push_back({colorNumber(red, green, blue), cleanName(rest)});
    }
    // Only a text with no bytes, apart from a byte order mark, gets here without a line. A file
    // with just the header is valid and has no colors.
    if (line == 0)
        return failure("the file is empty", 0);
    return r;
}

std::string hexCode(ColorNumber color, bool upper)
{
    // Holds "#", six digits and the terminating zero, which fits as long as each channel is at
    // most 255.
    char buf[8];
    std::snprintf(buf, sizeof buf, upper ? "#%02X%02X%02X" : "#%02x%02x%02x", redOf(color), greenOf(color),
                  blueOf(color));
    return buf;
}

std::string writeGpl(std::string_view paletteName, const std::vector<PaletteEntry> &colors)
{
    std::string out = "GIMP Palette\nName: " + cleanName(paletteName) + "\nColumns: 0\n#\n";
    for (const PaletteEntry &e : colors) {
        char buf[16];
        std::snprintf(buf, sizeof buf, "%3d %3d %3d", redOf(e.color), greenOf(e.color), blueOf(e.color));
        out += buf;
        // A line break inside a name would start a new row in the file; cleanName() turns it into
        // a blank.
        const std::string name = cleanName(e.name);
        if (!name.empty()) {
            out += '\t';
            out += name;
        }
        out += '\n';
    }
    return out;
}

// Gives each color an identifier of lowercase ASCII letters, digits and dashes, in the order of
// colors, so that names[i] belongs to colors[i]. No two are equal, which keeps properties and JSON
// keys from replacing each other.
std::vector<std::string> cssNames(const std::vector<PaletteEntry> &colors)
{
    std::vector<std::string> names;
    std::set<std::string> taken;
    names.reserve(colors.size());
    for (std::size_t i = 0; i < colors.size(); ++i) {
        std::string base;
        bool dash = false;
        for (const char ch : colors[i].name) {
            const char c = (ch >= 'A' && ch <= 'Z') ? char(ch - 'A' + 'a') : ch;
            if ((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')) {
                // A dash is written only once another letter or digit follows, so runs shrink to
                // one and none stands at either end: "Sky  Blue!" gives "sky-blue". Bytes outside
                // ASCII count as separators as well.
                if (dash && !base.empty())
                    base += '-';
                base += c;
                dash = false;
            } else {
                dash = true;
            }
        }
        // A name with no ASCII letter or digit gets its position, counted from 1.
        if (base.empty())
            base = "color-" + std::to_string(i + 1);
        // An identifier may not start with a digit: "--1" is fine as a custom
        // property, but the name is also a class name's part and a token's.
        if (base.front() >= '0' && base.front() <= '9')
            base = "c-" + base;
        std::string name = base;
        // Each candidate is checked too, since a suffixed name may already be taken: "red", "red",
        // "red-2" become "red", "red-2", "red-2-2".
        for (int n = 2; taken.count(name); ++n)
            name = base + "-" + std::to_string(n);
        taken.insert(name);
        names.push_back(std::move(name));
    }
    return names;
}

std::string writeCss(const std::vector<PaletteEntry> &colors)
{
    const auto names = cssNames(colors);
    std::string out = ":root {\n";
    for (std::size_t i = 0; i < colors.size(); ++i)
        out += "  --" + names[i] + ": " + hexCode(colors[i].color) + ";\n";
    out += "}\n";
    return out;
}

std::string writeTailwind(const std::vector<PaletteEntry> &colors)
{
    const auto names = cssNames(colors);
    std::string out = "@theme {\n";
    for (std::size_t i = 0; i < colors.size(); ++i)
        out += "  --color-" + names[i] + ": " + oklchNotation(colors[i].color) + ";\n";
    out += "}\n";
    return out;
}

std::string writeTokens(const std::vector<PaletteEntry> &colors)
{
    const auto names = cssNames(colors);
    std::string out = "{";
    for (std::size_t i = 0; i < colors.size(); ++i) {
        const ColorNumber c = colors[i].color;
        // The comma goes in front of each entry but the first, so none trails the last, which JSON
        // does not allow.
        out += i ? ",\n  " : "\n  ";
        appendJsonString(out, names[i]);
        out += ": {\n    \"$type\": \"color\",\n    \"$value\": {\n      \"colorSpace\": \"srgb\",\n"
               "      \"components\": [" +
               component(redOf(c)) + ", " + component(greenOf(c)) + ", " + component(blueOf(c)) +
               "],\n      \"hex\": \"" + hexCode(c) + "\"\n    }";
        if (!colors[i].name.empty()) {
            out += ",\n    \"$description\": ";
            appendJsonString(out, cleanName(colors[i].name));
        }
        out += "\n  }";
    }
    // Without colors the braces close on the same line, giving "{}".
    out += colors.empty() ? "}\n" : "\n}\n";
    return out;
}

std::string writeText(const std::vector<PaletteEntry> &colors)
{
    std::string out;
    for (const PaletteEntry &e : colors)
        out += hexCode(e.color, true) + "\n";
    return out;
}

} // namespace core
