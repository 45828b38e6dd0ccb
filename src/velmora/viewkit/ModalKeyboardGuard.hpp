#pragma once

#include "kit/ui/Input.hpp"
#include "kit/ui/View.hpp"

#include <functional>

namespace velmora::ModalKeyboardGuard {

/// Escape closes the card when it was typed in the card's window while that window is key, with none of
/// Ctrl, Alt or the Super key held (Shift does not matter).
bool closesOn(const kit::KeyEvent& event, bool inCardWindow, bool windowIsKey);

/// Placed behind a card's content: while it shows, the card has the window's keyboard focus (handed back
/// to the view that had it when the card goes, unless another view took it meanwhile), and Escape in
/// window `windowNumber` (0: whichever window is key) runs the newest `escape` given and goes no further;
/// every other key passes untouched.
kit::View guard(std::function<void()> escape, int windowNumber);

} // namespace velmora::ModalKeyboardGuard
