// Any bytes, as a palette file dropped on the Colors window may hold them,
// through the GIMP palette reader. Besides not crashing or hanging: a file
// read has names that are valid UTF-8 without control characters, within the
// limits; written again and read, it is the same palette; and the names the
// web exports give are unique identifiers of letters, digits and hyphens.

#include "core/palettefile.h"

#include <cstddef>
#include <cstdint>
#include <set>
#include <string>

namespace {

bool validUtf8WithoutControls(const std::string &s)
{
    for (std::size_t i = 0; i < s.size();) {
        const auto b = static_cast<unsigned char>(s[i]);
        std::size_t n = b < 0x80 ? 1 : (b & 0xE0) == 0xC0 ? 2 : (b & 0xF0) == 0xE0 ? 3 : (b & 0xF8) == 0xF0 ? 4 : 0;
        if (n == 0 || i + n > s.size() || (n == 1 && (b < 0x20 || b == 0x7F)))
            return false;
        for (std::size_t k = 1; k < n; ++k)
            if ((static_cast<unsigned char>(s[i + k]) & 0xC0) != 0x80)
                return false;
        i += n;
    }
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const std::string bytes(reinterpret_cast<const char *>(data), size);
    const core::GplReading r = core::readGpl(bytes);
    if (!r.ok()) {
        if (!r.colors.empty() || !r.name.empty())
            __builtin_trap();
        return 0;
    }
    if (r.colors.size() > core::maxPaletteColors || !validUtf8WithoutControls(r.name))
        __builtin_trap();
    for (const core::PaletteEntry &e : r.colors)
        if (e.color < 0 || e.color > 0xFFFFFF || e.name.size() > core::maxNameBytes || !validUtf8WithoutControls(e.name))
            __builtin_trap();

    const core::GplReading again = core::readGpl(core::writeGpl(r.name, r.colors));
    if (!again.ok() || again.name != r.name || again.colors != r.colors)
        __builtin_trap();

    std::set<std::string> seen;
    for (const std::string &name : core::cssNames(r.colors)) {
        if (name.empty() || !seen.insert(name).second || (name[0] >= '0' && name[0] <= '9'))
            __builtin_trap();
        for (const char c : name)
            if (!((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-'))
                __builtin_trap();
    }
    return 0;
}
