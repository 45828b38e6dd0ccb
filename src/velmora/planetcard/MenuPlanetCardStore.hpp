#pragma once

#include "velmora/planetcard/MenuPlanetTerrain.hpp"

#include <optional>

namespace velmora {

// The card's height map, built at most once per run and shared by every card the tray menu makes (a
// failed build is retried by the next card that needs it).
struct MenuPlanetCardStore {
    std::optional<MenuPlanetTerrain::HeightMap> map;
};

} // namespace velmora
