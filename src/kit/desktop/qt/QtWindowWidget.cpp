/*
 * Keeps the state that belongs to a window's widget (top inset, world frame with its opacity and
 * backdrop, the mark for showing a world) in dynamic properties of the QWidget, so code holding
 * only the widget can set and read it. The coordinate helpers all build on the inset: content
 * points are widget points moved up by it. A new world frame is stored first and a repaint then
 * requested, and the getters hand the stored values back.
 */
#include "kit/desktop/qt/QtWindowWidget.hpp"

#include "kit/desktop/Window.hpp"
#include "kit/ui/ViewHost.hpp"

#include <QApplication>
#include <QImage>
#include <QPointF>
#include <QRect>
#include <QRectF>
#include <QSizeF>
#include <QVariant>
#include <QWidget>

#include <algorithm>

namespace kit::qt {

QWidget* widgetShowingNumber(int windowNumber)
{
    // The cast gives null both when no application object exists and when it is not a
    // QApplication; there are no widgets to search in either case.
    if (qobject_cast<QApplication*>(QCoreApplication::instance()) == nullptr)
        return nullptr;
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        const QVariant number = widget->property("kitWindowNumber");
        // An invalid QVariant converts to 0, so without the validity test a widget lacking the
        // property would pass for window number 0.
        if (number.isValid() && number.toInt() == windowNumber)
            return widget;
    }
    return nullptr;
}

QWidget* widgetShowing(const Window& window)
{
    return widgetShowingNumber(window.number());
}

} // namespace kit::qt

namespace kit::qt {
namespace {
constexpr const char* worldFrameProperty = "kitWorldFrame";
constexpr const char* worldOpacityProperty = "kitWorldOpacity";
constexpr const char* worldBackdropProperty = "kitWorldBackdrop";
constexpr const char* topInsetProperty = "kitContentTopInset";
constexpr const char* showsWorldProperty = "kitShowsWorld";
} // namespace

void setContentTopInset(QWidget& widget, int inset)
{
    inset = std::max(inset, 0);
    // An unchanged value must not tell the widget again: it would resize and re-lay out for nothing.
    if (contentTopInset(widget) != inset)
        widget.setProperty(topInsetProperty, inset);
}

int contentTopInset(const QWidget& widget)
{
    return widget.property(topInsetProperty).toInt();
}

QRect contentArea(const QWidget& widget)
{
    // Capping the inset at the widget's height keeps the area from getting a negative height: a
    // widget 20 high with an inset of 30 gives an empty area at y 20.
    const int inset = std::min(contentTopInset(widget), widget.height());
    return QRect(0, inset, widget.width(), widget.height() - inset);
}

QPointF contentPoint(const QWidget& widget, const QPointF& widgetPoint)
{
    return widgetPoint - QPointF(0, contentTopInset(widget));
}

QPointF widgetPoint(const QWidget& widget, const QPointF& contentPoint)
{
    return contentPoint + QPointF(0, contentTopInset(widget));
}

QRectF widgetRect(const QWidget& widget, const QRectF& contentRect)
{
    return contentRect.translated(0, contentTopInset(widget));
}

void setWorldFrame(QWidget& widget, const QImage& frame, double opacity, const QColor& backdrop)
{
    widget.setProperty(worldFrameProperty, frame);
    widget.setProperty(worldOpacityProperty, std::clamp(opacity, 0.0, 1.0));
    widget.setProperty(worldBackdropProperty, backdrop);
    // Only the content area is marked for repainting; the strip above it does not depend on the
    // frame.
    widget.update(contentArea(widget));
}

QImage worldFrame(const QWidget& widget)
{
    return widget.property(worldFrameProperty).value<QImage>();
}

double worldOpacity(const QWidget& widget)
{
    const QVariant opacity = widget.property(worldOpacityProperty);
    // A missing property would convert to 0 and make the world invisible, so it counts as fully
    // opaque.
    return opacity.isValid() ? opacity.toDouble() : 1.0;
}

QColor worldBackdrop(const QWidget& widget)
{
    return widget.property(worldBackdropProperty).value<QColor>();
}

void setShowsWorld(QWidget& widget)
{
    widget.setProperty(showsWorldProperty, true);
}

bool showsWorld(const QWidget& widget)
{
    return widget.property(showsWorldProperty).toBool();
}

QRectF fillingSource(const QSizeF& image, const QSizeF& target)
{
    const QRectF whole(QPointF(0, 0), image);
    // An empty target would put a zero into the divisions below.
    if (target.isEmpty() || image.isEmpty()) {
        return whole;
    }
    // One of the two minimums keeps the image's full side and the other cuts. A 200 by 100 image
    // for a 100 by 100 target has aspect 1, giving width 100 and height 100, so the source starts
    // at x 50, y 0.
    const double aspect = target.width() / target.height();
    const double width = std::min(image.width(), image.height() * aspect);
    const double height = std::min(image.height(), image.width() / aspect);
    if (image.width() - width < 1 && image.height() - height < 1) {
        return whole;
    }
    return {(image.width() - width) / 2, (image.height() - height) / 2, width, height};
}

int updateDamage(QWidget& widget, ViewHost& host)
{
    const std::vector<Rect> damage = host.damage();
    for (const Rect& r : damage)
        widget.update(widgetRect(widget, QRectF(r.x, r.y, r.width, r.height)).toAlignedRect());
    return int(damage.size());
}

} // namespace kit::qt
