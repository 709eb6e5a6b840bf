#pragma once

// X11 atoms by name, for the program's own xcb code and for test clients
// alike: it needs xcb and the C++ library only.

#include <xcb/xcb.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace ui {

// The atoms named, asked for together: one round trip to the X server for all
// of them. An atom the server does not answer for is XCB_ATOM_NONE.
template <std::size_t N>
std::array<xcb_atom_t, N> internAtoms(xcb_connection_t *c, const std::array<const char *, N> &names)
{
    std::array<xcb_intern_atom_cookie_t, N> cookies{};
    for (std::size_t i = 0; i < N; ++i)
        cookies[i] = xcb_intern_atom(c, 0, static_cast<std::uint16_t>(std::strlen(names[i])), names[i]);
    std::array<xcb_atom_t, N> found{};
    for (std::size_t i = 0; i < N; ++i) {
        xcb_intern_atom_reply_t *reply = xcb_intern_atom_reply(c, cookies[i], nullptr);
        found[i] = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
        std::free(reply);
    }
    return found;
}

inline xcb_atom_t internAtom(xcb_connection_t *c, const char *name)
{
    return internAtoms<1>(c, {name})[0];
}

} // namespace ui
