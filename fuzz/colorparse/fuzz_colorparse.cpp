// Any bytes, as a clipboard may hold them, through the color text reader.
// Besides not crashing or hanging, the reader must keep its promises: a color
// is a color number in range with an alpha from 0 to 1, blanks around the text
// change nothing, and the color written in each of the notations the mixer
// copies reads back as the same color.

#include "core/colorparse.h"
#include "core/csscolor.h"

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const std::string text(reinterpret_cast<const char *>(data), size);
    const core::ColorReading reading = core::readColor(text);

    // The reason for a refusal may change: a backslash at the very end escapes
    // nothing once a line break follows it, so "field" and a backslash become
    // the system color "field".
    const core::ColorReading padded = core::readColor(" \t" + text + "\r\n");
    if (padded.color != reading.color)
        __builtin_trap();
    if (!reading.color) {
        if (reading.refusal == core::CssRefusal::None)
            __builtin_trap();
        return 0;
    }
    const core::ColorNumber color = *reading.color;
    if (color < 0 || color > 0xFFFFFF || !(reading.alpha >= 0 && reading.alpha <= 1))
        __builtin_trap();
    for (auto notation : {core::rgbNotation, core::hslNotation, core::oklchNotation}) {
        if (core::parseColor(notation(color)) != color)
            __builtin_trap();
    }
    return 0;
}
