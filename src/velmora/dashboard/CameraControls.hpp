#pragma once

#include "kit/ui/View.hpp"
#include "velmora/dashboard/DashboardContext.hpp"
#include "velmora/dashboard/DashboardInputs.hpp"

namespace velmora {

/// The small capsule that steers the world's camera: three preset distances, a zoom slider, a reset
/// and the help card's switch. It only changes values; the world view moves the camera.
struct CameraControls {
    DashboardContext context;
    DashboardInputs inputs;

    /// The water preset: 0.86 as a single-precision value widened, as the camera stores it.
    static constexpr double waterZoom = double(0.86f);
    static constexpr double islandZoom = 0.55;

    kit::View body() const;
    operator kit::View() const { return body(); }
};

} // namespace velmora
