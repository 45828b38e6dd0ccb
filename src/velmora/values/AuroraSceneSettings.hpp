#pragma once

#include "tessavin/world/AuroraResponse.hpp"
#include "tessavin/world/FocusLightInput.hpp"

namespace velmora {

/// The aurora look the world view draws and the protection presentation shows: whether it shows, whether
/// it follows a work round, the response shape, the nine look settings, the eye dimming and the focus
/// light's input. Built fresh by the model on every read.
struct AuroraSceneSettings {
    bool enabled = false;
    bool working = false;
    tessavin::AuroraResponse response;
    double altitude = 0.5;
    double span = 0.5;
    double folds = 0.5;
    double chroma = 0.7;
    double flow = 0.5;
    double ring = 0.85;
    double layers = 0.75;
    double rays = 0.5;
    double intensity = 1;
    double eyeDim = 0;
    tessavin::FocusLightInput focusLight;

    friend bool operator==(const AuroraSceneSettings&, const AuroraSceneSettings&) = default;
};

} // namespace velmora
