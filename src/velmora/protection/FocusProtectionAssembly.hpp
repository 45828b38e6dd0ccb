#pragma once

#include "kit/ui/View.hpp"
#include "velmora/protection/FocusProtectionController.hpp"

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace kit {
class Application;
class SerialQueue;
class Window;
} // namespace kit

namespace tessavin {
class WorldSourceStatus;
}

namespace velmora {

class DesktopProtectionPanels;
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
        /// The sea words' line over a rest, with the rest's reduce-motion flag; none: no line.
        std::function<kit::View(bool reducedMotion)> restLine;
        /// The panels redraw on this: the presentation's changes, the centre's, the badge's and the line's.
        kit::Signal<> changed;
        std::vector<kit::Subscription> relays;
    };

    std::shared_ptr<FocusProtectionController> controller;
    std::shared_ptr<DesktopProtectionPanels> panels;
    std::shared_ptr<kit::SerialQueue> browserQueue;
    std::shared_ptr<EEGParts> eeg = std::make_shared<EEGParts>();

    /// Puts EEG mode's glyph and panel on every rest panel from now on.
    void showEEGMode(std::shared_ptr<EEGModeCenter> center, tessavin::WorldSourceStatus& sourceStatus);
    /// Puts the sea words' line on every rest panel from now on; the panels redraw on `changes`.
    void showSeaWords(std::function<kit::View(bool reducedMotion)> line, kit::Signal<>& changes);
    /// Sets the world beneath every rest's first panel from now on, through `make` on the panel's window;
    /// the world stays while the handle it returns lives.
    void showRestWorld(std::function<std::shared_ptr<void>(kit::Window&)> make);
    /// Whether a panel shows a rest now (open, and not a distraction block).
    bool restShown() const;

    static FocusProtectionAssembly make(kit::Application& application,
                                        std::shared_ptr<kit::Workspace> workspace,
                                        std::function<std::optional<kit::Point>()> pointer,
                                        const kit::WallClock& clock);
};

} // namespace velmora
