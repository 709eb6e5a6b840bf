#pragma once

// The color model: channel values, color numbers and their texts.
// A color number packs red into the lowest byte, as the Windows platform stores
// colors: R + 256*G + 65536*B.

#include <cstdint>
#include <string>
#include <string_view>

namespace core {

using ColorNumber = std::int32_t;

constexpr ColorNumber colorNumber(int red, int green, int blue)
{
    return red + 256 * green + 65536 * blue;
}

constexpr int redOf(ColorNumber c) { return c & 0xFF; }
constexpr int greenOf(ColorNumber c) { return (c >> 8) & 0xFF; }
constexpr int blueOf(ColorNumber c) { return (c >> 16) & 0xFF; }

// Decimal digits of a channel value: "0", "9", "255".
std::string channelText(int value);

// Upper-case hexadecimal of the color number without leading zeros: 0x80FF gives "80FF".
std::string bgrHex(ColorNumber color);

// The web hex code RRGGBB from a BGR hex code: pads the code to six characters,
// turns every blank into "0" and swaps the outer pairs. A code longer than six
// characters is taken by its last six, so the result is always six characters.
std::string bytt(std::string_view bgr);

} // namespace core
