#pragma once

#include "kit/ui/View.hpp"
#include "velmora/protection/ProtectionPresentation.hpp"

#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace tessavin {
class WorldSourceStatus;
}

namespace velmora {

class EEGModeCenter;

/// The content of every protection panel: during work the distraction card that calls the user back,
/// during a rest the world (on the first panel) under the rest overlay, with the EEG mode glyph in the
/// corner and at most one of its panel and the world-source card open over everything. Every session
/// choice leaves through the callbacks; the view decides nothing about the session.
struct ProtectionOverlayView {
    const ProtectionPresentation* presentation = nullptr;
    bool showsDazir = false;
    std::function<void()> onReturn;
    std::function<void()> onExit;
    std::function<void()> onPostpone;
    std::function<void(const std::string&)> onSaveNextStep;
    /// The world behind a rest on the first panel, in place of the ink ground; none shows the ink ground
    /// alone. The program draws the world beneath the window's whole interface, so it hands a clear view.
    std::optional<kit::View> restWorld;
    /// The wall clock the rest overlay reads.
    std::function<kit::Date()> now;
    /// EEG mode's centre; none leaves the glyph out.
    std::shared_ptr<EEGModeCenter> eegMode;
    /// The world-source badge's status above the glyph; the shared one when none is given.
    tessavin::WorldSourceStatus* sourceStatus = nullptr;
    /// The sea words' line over a rest (never over a distraction block); none: no line.
    std::function<kit::View(bool reducedMotion)> restLine;

    kit::View body() const;
};

} // namespace velmora
