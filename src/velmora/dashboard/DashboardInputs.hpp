#pragma once

#include "kit/ui/Binding.hpp"
#include "kit/ui/Geometry.hpp"

#include <cstdint>
#include <functional>
#include <string>

namespace velmora {

/// The main window's own state that the round panels and the chrome read and write, handed in as plain
/// values and bindings: the window keeps it, the panels never own it.
struct DashboardInputs {
    kit::Binding<std::string> taskDraft;
    kit::Binding<int> resetStep;
    kit::Binding<bool> showStorageAlert;
    kit::Binding<bool> showCameraHelp;
    kit::Binding<std::int64_t> cameraOverviewToken;
    kit::Binding<bool> expanded;
    kit::Binding<bool> toolsOpen;
    kit::Binding<bool> cameraPinned;
    kit::Binding<bool> shellFocused;
    kit::Size windowSize{1360, 860};
    /// Expands the session panel (the window also closes the lab in a small window).
    std::function<void()> expandPanel;
    /// The system's reduce-motion setting, as the window's environment reports it.
    bool systemReduceMotion = false;

    /// Narrower than 820 or lower than 560 points.
    bool isCompact() const { return windowSize.width < 820 || windowSize.height < 560; }
    /// Every value in a fresh box with its default; `expandPanel` sets `expanded`.
    static DashboardInputs boxed();
};

} // namespace velmora
