#pragma once

// Palette files: GIMP palettes read and written (also read by Inkscape, Krita
// and Gpick), and the files a web project takes a palette in: CSS custom
// properties, a Tailwind CSS 4 theme, design tokens in the Design Tokens
// Community Group format, and plain text. Every file written here reads back
// as the same 8-bit colors.

#include "core/colormodel.h"

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace core {

struct PaletteEntry {
    ColorNumber color = 0;
    std::string name; // UTF-8, may be empty
    bool operator==(const PaletteEntry &) const = default;
};

// A GIMP palette file larger than this is turned away before it is read.
constexpr std::size_t maxPaletteFileBytes = 1024 * 1024;
// So is one with more colors than this.
constexpr std::size_t maxPaletteColors = 10000;
// Longer names are cut (at a character's boundary).
constexpr std::size_t maxNameBytes = 200;

struct GplReading {
    std::string name; // from "Name:", may be empty
    int columns = 0;  // from "Columns:", 0 when not given
    std::vector<PaletteEntry> colors;
    // When the file cannot be read: the reason in words, and the line it is
    // on (1 for the first line; 0 when it is about the whole file). Nothing
    // else of the reading is kept then.
    std::string error;
    int errorLine = 0;
    bool ok() const { return error.empty(); }
};

// Reads a GIMP palette from any bytes: the header line "GIMP Palette", then
// optional "Name:" and "Columns:" lines, comment lines starting with '#',
// blank lines and rows "R G B name" (each channel 0 to 255, the name
// optional). Line ends may be LF, CRLF or CR. Names are kept as UTF-8, with
// control characters made blanks and bytes that are no UTF-8 read as
// Latin-1.
GplReading readGpl(std::string_view bytes);

// A name fit to keep: valid UTF-8 (other bytes read as Latin-1), every control
// character a blank, blanks at the ends trimmed, at most maxNameBytes.
std::string cleanName(std::string_view bytes);

std::string writeGpl(std::string_view paletteName, const std::vector<PaletteEntry> &colors);

// The name each color goes by in CSS, Tailwind and token files: its name in
// lower case, each run of characters other than ASCII letters and digits made
// one '-', or "color-N" (N counting from 1) where nothing is left; a name
// taken before gets "-2", "-3" and so on. Always a valid CSS identifier that
// needs no escape, and valid after "--" and after "--color-".
std::vector<std::string> cssNames(const std::vector<PaletteEntry> &colors);

// ":root {\n  --name: #rrggbb;\n}\n"
std::string writeCss(const std::vector<PaletteEntry> &colors);
// A Tailwind CSS 4 theme, for a style sheet that imports Tailwind:
// "@theme {\n  --color-name: oklch(…);\n}\n"
std::string writeTailwind(const std::vector<PaletteEntry> &colors);
// {"name": {"$type": "color", "$value": {"colorSpace": "srgb",
//  "components": [r, g, b], "hex": "#rrggbb"}}} with r, g, b from 0 to 1.
std::string writeTokens(const std::vector<PaletteEntry> &colors);
// One "#RRGGBB" a line.
std::string writeText(const std::vector<PaletteEntry> &colors);

// "#rrggbb" or "#RRGGBB" of a color number.
std::string hexCode(ColorNumber color, bool upper = false);

} // namespace core
