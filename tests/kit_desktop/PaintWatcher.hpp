#pragma once

#include "kit/ui/Geometry.hpp"

#include <QEvent>
#include <QObject>
#include <QPaintEvent>
#include <QRect>
#include <QRectF>
#include <QRegion>

namespace kit_stage {

// Counts a widget's paints and gathers what they covered; installed as the widget's event filter.
class PaintWatcher final : public QObject {
  public:
    QRegion painted;
    int paints = 0;
    bool eventFilter(QObject*, QEvent* e) override
    {
        if (e->type() == QEvent::Paint) {
            painted += static_cast<QPaintEvent*>(e)->region();
            ++paints;
        }
        return false;
    }
    // A view's frame in the widget's pixels, as a paint's region holds it.
    static QRect pixelsOf(const kit::Rect& r) { return QRectF(r.x, r.y, r.width, r.height).toAlignedRect(); }
};

} // namespace kit_stage
