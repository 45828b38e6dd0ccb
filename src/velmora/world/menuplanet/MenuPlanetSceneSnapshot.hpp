#pragma once

#include "kit/simd/Simd.hpp"
#include "velmora/world/menuplanet/MenuPlanetObject.hpp"

#include <vector>

namespace velmora {

// The live world as the planet card paints it: light, weather and the recognisable objects of one frame.
// Every value is already clamped to the range the card expects; objects carry unique ids, legacy first.
struct MenuPlanetSceneSnapshot {
    double capturedAt = 0; // uptime seconds; only compared between snapshots
    double time = 0;       // the world's animation clock
    kit::Float3 sunDirection{0, 0, 1};
    kit::Float3 sunColor{1, 1, 1};
    float sunIntensity = 0;
    float ambient = 0;
    float night = 0;
    float cloudCoverage = 0;
    float cloudAngle = 0;
    float cloudEvolution = 0;
    float rain = 0;
    float snow = 0;
    float haze = 0;
    float wind = 0;
    float storm = 0;
    std::vector<MenuPlanetObject> objects;

    bool operator==(const MenuPlanetSceneSnapshot&) const = default;
};

} // namespace velmora
