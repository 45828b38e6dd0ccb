#pragma once

class QImage;
class QPainter;
class QRect;
class QWidget;

namespace kit {

class ViewHost;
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

// Asks `widget` to repaint only the areas of `host` that changed since its
// last recording (nothing when nothing changed). Returns how many it asked for.
int updateDamage(QWidget& widget, ViewHost& host);

} // namespace qt
} // namespace kit
