#pragma once

class QWidget;

namespace kit {

class Window;

namespace qt {

// The Qt backend's top-level widget that shows `window`, found by the window
// number it carries; null when the Qt backend does not show it.
QWidget* widgetShowing(const Window& window);

} // namespace qt
} // namespace kit
