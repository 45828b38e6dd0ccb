#pragma once

#include "kit/foundation/Signal.hpp"
#include "kit/ui/View.hpp"

#include <memory>
#include <optional>
#include <string>

namespace velmora {

class AppModel;

/// What the settings' light preview reads of the menu-bar light and asks of it. The program hands in the
/// tray's own light (`MenuBarControllerPreviewLight`), so a preview started in the settings also plays on
/// the real status item.
class MenuBarPreviewLight {
  public:
    struct Look {
        bool isActive = false;
        double intensity = 0; ///< 0…1
        double rotation = 0;  ///< a fraction of a turn
        double orbit = 0;
        friend bool operator==(const Look&, const Look&) = default;
    };

    virtual ~MenuBarPreviewLight() = default;

    virtual Look look() const = 0;
    /// The model the light is bound to; none when it is not bound (the preview then does nothing).
    virtual std::shared_ptr<AppModel> boundModel() const = 0;
    /// The system uptime at which the reminder pulse starts playing; none forgets the preview.
    virtual void setPreviewStart(std::optional<double> uptime) = 0;
    virtual void refresh() = 0;
    /// Announced after each change of the look, so the preview redraws in step with the status item.
    virtual kit::Signal<>& changed() = 0;
    /// The status item's image for `title` and `look`, in the dark appearance. This stand-in draws a
    /// planet dot whose glow follows the intensity, beside the title.
    virtual kit::View image(const std::string& title, const Look& look) const;
};

} // namespace velmora
