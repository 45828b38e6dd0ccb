#pragma once

#include "kit/foundation/Clock.hpp"
#include "kit/ui/View.hpp"
#include "velmora/settings/MenuBarPreviewLight.hpp"

#include <memory>

namespace velmora {

/// The settings row that draws the menu-bar light as the status item shows it now, always titled
/// "开始一轮", and plays the reminder pulse once on request.
struct MenuBarAnimationPreview {
    std::shared_ptr<MenuBarPreviewLight> light;
    std::shared_ptr<const kit::UptimeClock> uptimeClock;
    bool reminderEnabled = true;

    /// Starts the light's preview at the current uptime when its model has the reminder on and the
    /// system awake; otherwise, or without a bound model, does nothing.
    static void play(MenuBarPreviewLight& light, const kit::UptimeClock& uptime);

    kit::View body() const;
    operator kit::View() const { return body(); }
};

} // namespace velmora
