#pragma once

namespace kit {

// The pointer's look over a view. The desktop layer maps each to the
// platform's own cursor.
enum class CursorShape {
    arrow,
    pointingHand, // links and things that open
    iBeam,        // text that takes a caret
    openHand,     // can be grabbed and dragged
    closedHand,   // being dragged
    resizeLeftRight,
    resizeUpDown,
    crosshair,
    notAllowed
};

} // namespace kit
