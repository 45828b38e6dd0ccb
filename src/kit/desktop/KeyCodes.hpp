#pragma once

#include <cstdint>
#include <optional>

namespace kit {

// The one table from physical keys to the key codes the program names keys by:
// the Mac's virtual key codes of a US keyboard (A is 0, Escape is 53, the left
// arrow 123). The physical key counts, never the layout's character, so W moves
// the camera on an AZERTY keyboard too. Linux numbers physical keys by evdev
// code; X11 (and Qt's native scan code under xcb) adds 8.
//
// Modifier keys follow the shortcut convention: Ctrl is Command, Alt is
// Option, the Super (Meta) key is Control.
std::optional<std::uint16_t> macKeyCodeForEvdev(std::uint32_t evdevCode);
std::optional<std::uint16_t> macKeyCodeForX11(std::uint32_t x11Keycode);
// The other way, for input drivers and tests: the X11 keycode of a Mac key code.
std::optional<std::uint32_t> x11KeycodeForMac(std::uint16_t macKeyCode);

} // namespace kit
