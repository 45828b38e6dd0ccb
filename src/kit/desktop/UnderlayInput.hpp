#pragma once

#include "kit/ui/Input.hpp"

namespace kit {

// What a window draws beneath its interface (the ocean) and the input the interface leaves to it: a press
// that hits no part of the interface, with its drags and release; a wheel or pinch over no part of it; keys
// while no text field has focus. Points are window points, origin top left, y down.
class UnderlayInput {
  public:
    enum class Phase { none, began, changed, ended, cancelled };

    virtual ~UnderlayInput() = default;
    virtual void pressed(bool secondary, double x, double y, int clickCount, const Modifiers& modifiers) = 0;
    virtual void dragged(bool secondary, double x, double y, const Modifiers& modifiers) = 0;
    virtual void released(bool secondary, double x, double y, const Modifiers& modifiers) = 0;
    // Precise deltas are pixels (touchpads); others are wheel lines.
    virtual void scrolled(double dx, double dy, bool precise, Phase phase, bool momentum) = 0;
    virtual void magnified(double amount, Phase phase) = 0;
    // True when the underlay used the key.
    virtual bool keyDown(const KeyEvent& event) = 0;
    virtual bool keyUp(const KeyEvent& event) = 0;
    virtual void modifiersChanged(const Modifiers& modifiers) = 0;
    virtual void focusLost() = 0;
};

} // namespace kit
