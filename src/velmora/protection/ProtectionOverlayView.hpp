#pragma once

#include "kit/ui/View.hpp"
#include "velmora/protection/ProtectionPresentation.hpp"

#include <functional>
#include <optional>
#include <string>

namespace velmora {

/// The content of every protection panel: during work the distraction card that calls the user back,
/// during a rest the world (on the first panel) under the rest overlay. Every choice leaves through the
/// callbacks; the view decides nothing about the session.
struct ProtectionOverlayView {
    const ProtectionPresentation* presentation = nullptr;
    bool showsDazir = false;
    std::function<void()> onReturn;
    std::function<void()> onExit;
    std::function<void()> onPostpone;
    std::function<void(const std::string&)> onSaveNextStep;
    /// The world behind a rest on the first panel; none shows the ink ground alone.
    std::optional<kit::View> restWorld;
    /// The wall clock the rest overlay reads.
    std::function<kit::Date()> now;

    kit::View body() const;
};

} // namespace velmora
