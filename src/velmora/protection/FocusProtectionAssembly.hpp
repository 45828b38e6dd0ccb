#pragma once

#include "velmora/protection/FocusProtectionController.hpp"

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace kit {
class Application;
class SerialQueue;
} // namespace kit

namespace tessavin {
class WorldSourceStatus;
}

namespace velmora {

class EEGModeCenter;

/// Focus protection put together for the program: panels as windows of `application` showing the
/// protection overlay, browser look-ups on their own serial queue, answers and the check timer on the
/// application's run loop, the Linux browser reader over `workspace`.
struct FocusProtectionAssembly {
    /// What a rest panel shows of EEG mode. The centre is made after focus protection, so it is handed
    /// over later through `showEEGMode`; until then the rest panels have no glyph.
    struct EEGParts {
        std::shared_ptr<EEGModeCenter> center;
        tessavin::WorldSourceStatus* sourceStatus = nullptr;
        /// The panels redraw on this: the presentation's changes, the centre's and the badge's.
        kit::Signal<> changed;
        std::vector<kit::Subscription> relays;
    };

    std::shared_ptr<FocusProtectionController> controller;
    std::shared_ptr<kit::SerialQueue> browserQueue;
    std::shared_ptr<EEGParts> eeg = std::make_shared<EEGParts>();

    /// Puts EEG mode's glyph and panel on every rest panel from now on.
    void showEEGMode(std::shared_ptr<EEGModeCenter> center, tessavin::WorldSourceStatus& sourceStatus);

    static FocusProtectionAssembly make(kit::Application& application,
                                        std::shared_ptr<kit::Workspace> workspace,
                                        std::function<std::optional<kit::Point>()> pointer,
                                        const kit::WallClock& clock);
};

} // namespace velmora
