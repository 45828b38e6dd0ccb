#pragma once

#include "kit/foundation/Date.hpp"

#include <functional>
#include <optional>
#include <string>

namespace velmora {

/// What the in-window rest view is given at each evaluation of the main window: its texts, its breathing
/// and its actions. An absent action means its button is not shown.
struct RestOverlayConfiguration {
    std::optional<std::string> timeText;
    bool breathingGuidance = true;
    std::string recoveryChoice;
    kit::Date breathingEpoch;
    double inhaleSeconds = 4;
    double exhaleSeconds = 6;
    bool reducedMotion = false;
    /// Esc ends the rest, and the end button names the key.
    bool escapeEndsRest = false;
    /// How far down the view's own top row begins: clear of the header while the header shows over it.
    double topInset = 0;
    std::function<void()> onExit;
    std::function<void()> onWrapUp;
    std::function<void()> onPostpone;
};

} // namespace velmora
