#pragma once

#include "kit/desktop/WindowStates.hpp"

#include <cstdint>
#include <vector>

struct xcb_connection_t;

namespace kit {

/// The EWMH _NET_WM_STATE atoms for `states` (ABOVE, STICKY, FULLSCREEN) on `connection`.
std::vector<std::uint32_t> netWindowStateAtoms(xcb_connection_t* connection, WindowStates states);

/// Asks for `states` on the X11 window `window`: an unmapped window carries them in its _NET_WM_STATE
/// property, kept with the atoms already there, for the window manager to read at the map; a mapped one
/// asks the window manager through _NET_WM_STATE client messages on the root. Returns false when the
/// connection is broken.
bool requestWindowStates(xcb_connection_t* connection, std::uint32_t window, WindowStates states);

} // namespace kit
