#pragma once

// Reads a color as a web author writes it: any CSS Color 4 color that needs
// no page around it (see core/csscolor.h), and six bare hex digits "RRGGBB"
// as HTML attributes once took them. The color is brought into 8-bit sRGB;
// its alpha is read and handed back beside it.

#include "core/colormodel.h"
#include "core/csscolor.h"

#include <optional>
#include <string_view>

namespace core {

struct ColorReading {
    std::optional<ColorNumber> color; // nothing when the text is not a color here
    double alpha = 1;
    bool outOfGamut = false; // brought into sRGB by gamut mapping
    CssRefusal refusal = CssRefusal::Invalid;
};

ColorReading readColor(std::string_view text);

// The color number of the text, or nothing when the text is not a color.
std::optional<ColorNumber> parseColor(std::string_view text);

// Why a text is not taken, in plain words; empty when it is simply no color.
std::string_view refusalReason(CssRefusal refusal);

} // namespace core
