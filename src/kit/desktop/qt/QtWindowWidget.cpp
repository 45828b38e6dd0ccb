#include "kit/desktop/qt/QtWindowWidget.hpp"

#include "kit/desktop/Window.hpp"
#include "kit/ui/ViewHost.hpp"

#include <QApplication>
#include <QImage>
#include <QRectF>
#include <QVariant>
#include <QWidget>

namespace kit::qt {

QWidget* widgetShowing(const Window& window)
{
    if (qobject_cast<QApplication*>(QCoreApplication::instance()) == nullptr)
        return nullptr;
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        const QVariant number = widget->property("kitWindowNumber");
        if (number.isValid() && number.toInt() == window.number())
            return widget;
    }
    return nullptr;
}

} // namespace kit::qt

namespace kit::qt {
namespace {
constexpr const char* worldFrameProperty = "kitWorldFrame";
}

void setWorldFrame(QWidget& widget, const QImage& frame)
{
    widget.setProperty(worldFrameProperty, frame);
    widget.update();
}

QImage worldFrame(const QWidget& widget)
{
    return widget.property(worldFrameProperty).value<QImage>();
}

int updateDamage(QWidget& widget, ViewHost& host)
{
    const std::vector<Rect> damage = host.damage();
    for (const Rect& r : damage)
        widget.update(QRectF(r.x, r.y, r.width, r.height).toAlignedRect());
    return int(damage.size());
}

} // namespace kit::qt
