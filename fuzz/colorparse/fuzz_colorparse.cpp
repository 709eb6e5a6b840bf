// Any bytes, as a clipboard may hold them, through the color text parser.
// Besides not crashing, the parser must keep three promises: a color is a
// color number in range, blanks around the text change nothing, and the color's
// own "#RRGGBB" reads back as the same color.

#include "core/colorparse.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const std::string text(reinterpret_cast<const char *>(data), size);
    const auto color = core::parseColor(text);

    if (core::parseColor(" \t" + text + "\r\n") != color)
        __builtin_trap();
    if (!color)
        return 0;
    if (*color < 0 || *color > 0xFFFFFF)
        __builtin_trap();
    char hex[8];
    std::snprintf(hex, sizeof hex, "#%02X%02X%02X", core::redOf(*color), core::greenOf(*color),
                  core::blueOf(*color));
    if (core::parseColor(hex) != color)
        __builtin_trap();
    return 0;
}
