#pragma once

#include "velmora/world/menuplanet/MenuPlanetSceneSnapshot.hpp"

#include <cstdint>
#include <optional>
#include <vector>

namespace velmora {

// What the planet card paints in one frame: the terrain height field, the card's own weather for when no
// live scene is known, the rest band's strength and the live scene when there is one.
struct MenuPlanetCardState {
    std::vector<float> heightField; // mapHeight rows of mapWidth values, row 0 at the north pole
    int mapWidth = 0;
    int mapHeight = 0;
    std::uint64_t seed = 0;
    float seaLevel = 0;
    float elevationScale = 0.12f;
    double night = 0;
    double rain = 0;
    double snow = 0;
    double cloud = 0;
    double recovery = 0;
    std::optional<MenuPlanetSceneSnapshot> scene;
};

} // namespace velmora
