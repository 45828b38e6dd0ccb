#pragma once

class QImage;
class QWidget;

namespace kit {

class Window;

namespace qt {

// The Qt backend's top-level widget that shows `window`, found by the window
// number it carries; null when the Qt backend does not show it.
QWidget* widgetShowing(const Window& window);

// The world a window's GPU context last presented, which the widget paints
// beneath its interface in its one surface (no native GL child covers the
// interface). A null image when nothing was presented.
void setWorldFrame(QWidget& widget, const QImage& frame);
QImage worldFrame(const QWidget& widget);

} // namespace qt
} // namespace kit
