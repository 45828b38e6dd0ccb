#pragma once

#include <QColor>

class QImage;
class QPainter;
class QPointF;
class QRect;
class QRectF;
class QSizeF;
class QWidget;

namespace kit {

class ViewHost;
class Window;

namespace qt {

// The Qt backend's top-level widget that shows `window`, found by the window
// number it carries; null when the Qt backend does not show it.
QWidget* widgetShowing(const Window& window);
QWidget* widgetShowingNumber(int windowNumber);

// The strip a window's widget keeps along its top for chrome of its own (the
// menu bar where the desktop has no global menu). The window's content (its
// views, the world beneath them, their input) lies below the strip: the kit
// window's frame is the content's, and the widget is taller by the strip.
// Setting it tells the widget, which grows to keep its content size.
void setContentTopInset(QWidget& widget, int inset);
int contentTopInset(const QWidget& widget);
// The part of the widget that shows the window's content, in widget coordinates.
QRect contentArea(const QWidget& widget);
// Between the widget's coordinates and the window's content points.
QPointF contentPoint(const QWidget& widget, const QPointF& widgetPoint);
QPointF widgetPoint(const QWidget& widget, const QPointF& contentPoint);
QRectF widgetRect(const QWidget& widget, const QRectF& contentRect);

// The world a window's GPU context last presented, which the widget paints
// beneath its interface in its one surface (no native GL child covers the
// interface). A null image when nothing was presented. While the world fades
// in, the widget paints the frame at `opacity` over `backdrop` itself (a valid
// colour only then), so no faded full-window copy of the frame is made for it.
void setWorldFrame(QWidget& widget, const QImage& frame, double opacity = 1, const QColor& backdrop = {});
QImage worldFrame(const QWidget& widget);
double worldOpacity(const QWidget& widget);
QColor worldBackdrop(const QWidget& widget);
// Marks the widget as one that shows a world beneath its views (a presenter was made for it).
void setShowsWorld(QWidget& widget);
bool showsWorld(const QWidget& widget);
// The part of an image of `image` pixels that fills a target of another shape without stretching it: the
// image's centre cut to the target's aspect (the whole image when the shapes agree to within a pixel). A
// world frame drawn before the window's resize is shown through it until the next frame comes.
QRectF fillingSource(const QSizeF& image, const QSizeF& target);

// Asks `widget` to repaint only the areas of `host` that changed since its
// last recording (nothing when nothing changed). Returns how many it asked for.
int updateDamage(QWidget& widget, ViewHost& host);

} // namespace qt
} // namespace kit
