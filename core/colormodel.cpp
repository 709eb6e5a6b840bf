/*
 * Writes channel values and color numbers as text; a mix goes through bgrHex and then bytt to
 * become a web code.
 */
#include "core/colormodel.h"

#include <charconv>

namespace core {

std::string channelText(int value)
{
    char digits[12];
    const auto end = std::to_chars(digits, digits + sizeof digits, value).ptr;
    return {digits, end};
}

std::string bgrHex(ColorNumber color)
{
    static constexpr char hexDigits[] = "0123456789ABCDEF";
    char text[8];
    char *p = text + sizeof text;
    auto n = static_cast<std::uint32_t>(color);
    // Fills from the back; the body runs at least once, so 0 gives "0".
    do {
        *--p = hexDigits[n & 0xF];
        n >>= 4;
    } while (n != 0);
    return {p, text + sizeof text};
}

std::string bytt(std::string_view bgr)
{
    if (bgr.size() > 6)
        bgr.remove_prefix(bgr.size() - 6);
    std::string padded(6 - bgr.size(), ' ');
    padded += bgr;
    for (char &c : padded) {
        if (c == ' ')
            c = '0';
    }
    // "80FF" is padded to "0080FF" and becomes "FF8000".
    return padded.substr(4, 2) + padded.substr(2, 2) + padded.substr(0, 2);
}

} // namespace core
