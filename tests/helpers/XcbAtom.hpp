#pragma once

// The atom of a name on an X connection, for the X11 test helpers; XCB_ATOM_NONE when the server does not
// answer.
#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>

namespace sorelle_test {

inline xcb_atom_t atom(xcb_connection_t* c, const char* name)
{
    auto* reply = xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, std::strlen(name), name), nullptr);
    const xcb_atom_t value = reply != nullptr ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
    std::free(reply);
    return value;
}

} // namespace sorelle_test
