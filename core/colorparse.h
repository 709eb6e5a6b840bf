#pragma once

// Reads a color as a web author writes it: "#RRGGBB", "RRGGBB", "#RGB",
// "rgb(r, g, b)" with channels 0 to 255 or percentages 0% to 100%, or a CSS
// named color such as "orange". Hex digits, the function name and the names
// take any case; blanks around the whole text and inside rgb() are allowed.
// Whatever else the text is, it is not a color: a value out of range, a sign,
// a mix of numbers and percentages, an alpha channel, "transparent".

#include "core/colormodel.h"

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

namespace core {

struct NamedColor {
    std::string_view name; // lower case
    std::uint32_t web;     // 0xRRGGBB, red first as CSS writes it
};

// The color number of the text, or nothing when the text is not a color.
std::optional<ColorNumber> parseColor(std::string_view text);

// The CSS named colors, sorted by name.
std::span<const NamedColor> namedColors();

} // namespace core
