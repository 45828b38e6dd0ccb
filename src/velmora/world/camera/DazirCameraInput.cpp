/*
 * Turns the held keys into signed axis values by testing each code for presence, so opposite keys
 * cancel to 0.
 */
#include "velmora/world/camera/DazirCameraInput.hpp"

#include <algorithm>

namespace velmora {

bool DazirCameraInput::isCameraKey(KeyCode code)
{
    return std::find(keyCodes.begin(), keyCodes.end(), code) != keyCodes.end();
}

DazirCameraInput DazirCameraInput::keys(std::span<const KeyCode> held, bool shift)
{
    const auto down = [held](KeyCode code) {
        return std::find(held.begin(), held.end(), code) != held.end() ? 1.0f : 0.0f;
    };
    DazirCameraInput input;
    const kit::Float2 arrowAxes{down(rightArrow) - down(leftArrow), down(downArrow) - down(upArrow)};
    (shift ? input.look : input.arrows) = arrowAxes;
    input.travel = {down(keyD) - down(keyA), down(keyS) - down(keyW)};
    // Both key pairs add up: equals held together with keypad plus gives 2, while equals with
    // keypad minus gives 0.
    input.zoom = (down(equals) - down(minus)) + (down(keypadPlus) - down(keypadMinus));
    return input;
}

bool DazirCameraInput::isActive() const
{
    return arrows != kit::Float2{} || travel != kit::Float2{} || look != kit::Float2{} || zoom != 0;
}

} // namespace velmora
