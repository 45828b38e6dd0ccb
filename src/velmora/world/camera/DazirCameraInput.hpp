#pragma once

#include "kit/simd/Simd.hpp"

#include <array>
#include <cstdint>
#include <span>

namespace velmora {

// The camera keys held right now, as axis values. Keys are the logical camera key codes below; the desktop
// layer maps physical keys onto them and passes on only codes for which `isCameraKey` holds.
struct DazirCameraInput {
    using KeyCode = std::uint16_t;

    static constexpr KeyCode leftArrow = 123;
    static constexpr KeyCode rightArrow = 124;
    static constexpr KeyCode downArrow = 125;
    static constexpr KeyCode upArrow = 126;
    static constexpr KeyCode keyA = 0;
    static constexpr KeyCode keyS = 1;
    static constexpr KeyCode keyD = 2;
    static constexpr KeyCode keyW = 13;
    static constexpr KeyCode equals = 24;
    static constexpr KeyCode minus = 27;
    static constexpr KeyCode keypadPlus = 69;
    static constexpr KeyCode keypadMinus = 78;

    // The twelve codes the camera answers; the view passes only these on to it.
    static constexpr std::array<KeyCode, 12> keyCodes{leftArrow, rightArrow, downArrow,  upArrow,
                                                      keyA,      keyS,       keyD,       keyW,
                                                      equals,    minus,      keypadPlus, keypadMinus};

    kit::Float2 arrows; // arrow keys without shift: (right − left, down − up)
    kit::Float2 travel; // letter keys: (D − A, S − W)
    kit::Float2 look;   // arrow keys with shift: (right − left, down − up)
    float zoom = 0;     // (equals − minus) + (keypad plus − keypad minus)

    static bool isCameraKey(KeyCode code);
    // The input of the held codes; arrows feed `look` with shift and `arrows` without, never both. Codes
    // outside `keyCodes` and repeated codes change nothing.
    static DazirCameraInput keys(std::span<const KeyCode> held, bool shift);

    bool isActive() const;

    friend bool operator==(const DazirCameraInput&, const DazirCameraInput&) = default;
};

} // namespace velmora
