#pragma once

#include "kit/ui/Binding.hpp"
#include "kit/ui/View.hpp"
#include "tessavin/headband/EEGModeStatus.hpp"

#include <functional>
#include <memory>
#include <string>

namespace tessavin {
class WorldSourceStatus;
}

namespace velmora {

class EEGModeCenter;

/// The small round EEG mode glyph beside the world, with the world-source badge above it and the state's
/// word pill when there is room. A click opens or closes the panel, whose open state the host owns;
/// hovering lights the glyph.
struct EEGModeButton {
    /// How the button shows now, from the centre's status and flags and the host's fields.
    struct Look {
        bool visible = true;
        /// The glyph does not animate.
        bool still = false;
        /// Rest styling: during a strict rest the glyph cannot be clicked.
        bool glyphResting = false;
        bool showsWord = false;
    };
    struct Situation {
        tessavin::EEGModeStatus status;
        bool resting = false;
        bool centreReducedMotion = false;
        bool systemReduceMotion = false;
        bool open = false;
        bool quiet = false;
        bool revealed = false;
        bool fullScreenRest = false;
        bool compact = false;
    };
    static Look look(const Situation& situation);

    std::shared_ptr<EEGModeCenter> center;
    bool compact = false;
    bool opensLab = true;
    /// Handed to the world-source badge: shows an explanation in the host.
    std::function<void(const std::string&)> explainSource;
    /// The badge's status; the shared one when none is given.
    tessavin::WorldSourceStatus* sourceStatus = nullptr;
    bool quiet = false;
    bool revealed = false;
    bool fullScreenRest = false;
    kit::Binding<bool> open;

    kit::View body() const;
    operator kit::View() const { return body(); }
};

} // namespace velmora
