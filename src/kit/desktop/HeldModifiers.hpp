#pragma once

#include "kit/ui/Input.hpp"

namespace kit {

// The modifier keys the desktop layer last saw held, as of the latest pointer or key event it delivered to a
// window: what a control asks when it must know whether, say, Alt was down at the press that runs it. The
// backends record each event's modifiers before the window's views see the event.
class HeldModifiers {
  public:
    static Modifiers current();
    static void record(Modifiers held);
};

} // namespace kit
