#pragma once

#include "kit/ui/View.hpp"

#include <functional>
#include <memory>

namespace velmora {

class EEGModeCenter;

/// EEG mode's panel over a light dimming layer in the window's bottom-trailing corner, with a close
/// button and the panel content in a scrolling area. A tap on the dimming layer, the close button,
/// Escape, the centre's close request or strict rest switching on while resting or explaining close it.
struct EEGModeOverlay {
    static constexpr double headerHeight = 36;

    std::shared_ptr<EEGModeCenter> center;
    bool explainOnly = false;
    std::function<void()> close;
    /// The window whose Escape closes the panel (0: whichever is key).
    int windowNumber = 0;

    kit::View body() const;
    operator kit::View() const { return body(); }
};

} // namespace velmora
