#pragma once

#include "kit/desktop/UnderlayPresenter.hpp"

#include <functional>
#include <memory>

namespace kit {

class Window;

// Shows a world view beneath the interface of a Qt-shown window: each frame arrives read back into memory
// (by the thread that drew it), the overlay's texts, the click ring and the first frame's fade are composed
// over it, and the window's widget paints the result under its interface, so the interface stays on top and
// a repaint of the interface never redraws the world. Null when the Qt backend does not show the window.
std::shared_ptr<UnderlayPresenter> makeQtUnderlayPresenter(Window& window);

// The window's device pixels per point, 1 when the Qt backend does not show it.
double qtBackingScale(const Window& window);

// Paced updates: `request` asks the platform for one update of the window, which then calls `onUpdate`
// in step with the screen. Ends when the handle is dropped.
struct QtUpdateRequests {
    std::function<void()> request;
    std::shared_ptr<void> handle;
};
QtUpdateRequests installQtUpdateRequests(Window& window, std::function<void()> onUpdate);

} // namespace kit
