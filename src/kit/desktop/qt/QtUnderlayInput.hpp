#pragma once

#include "kit/desktop/UnderlayInput.hpp"

#include <memory>

namespace kit {

class Window;

// Routes a Qt-shown window's input to its interface first and to `underlay` for what the interface leaves
// (see UnderlayInput). Ends when the returned handle is dropped; null when the Qt backend does not show
// the window.
std::shared_ptr<void> installQtUnderlayInput(Window& window, UnderlayInput& underlay);

} // namespace kit
