#pragma once

#include "kit/ui/Geometry.hpp"

#include <optional>

namespace kit {

// The backend side of the status item: shows it in the desktop's tray, keeps
// the native menu in step and reports what the desktop says about appearance.
class StatusItemPeer {
  public:
    virtual ~StatusItemPeer() = default;
    // The image, tooltip or accessibility text changed (read them from the item).
    virtual void contentChanged() = 0;
    virtual void visibilityChanged(bool visible) = 0;
    // The menu changed: the native menu is rebuilt (coalesced) when what it shows changed.
    virtual void menuChanged() = 0;
    // Pixels per point the image is drawn at.
    virtual double scale() const = 0;
    virtual bool isDarkAppearance() const = 0;
    // Where the pointer is, in screen points, when the desktop says.
    virtual std::optional<Point> pointerLocation() const = 0;
    // Whether a tray host on the desktop shows the item now (a panel can end and start again while we
    // run); a change is told through `StatusItem::peerHostChanged`.
    virtual bool hostPresent() const = 0;
};

} // namespace kit
