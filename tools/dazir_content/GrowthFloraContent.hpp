#pragma once

#include "velmora/world/catalog/CatalogPack.hpp"
#include "velmora/world/growth/DazirGrowthLayout.hpp"
#include "velmora/world/growth/GrowthFloraManifest.hpp"

namespace dazir_content {

struct GrowthFlora {
    velmora::GrowthFloraManifest manifest;
    velmora::CatalogPack pack;
};

// The focus growth species: two saplings that sway (articulation 1), three flowering plants and two
// butterflies whose wings beat about pivots either side of the body (articulation 5). Each has two levels of
// detail, the second a quarter of the first; plants stand with their foot at the origin, z up, one unit tall.
GrowthFlora makeGrowthFlora();

// How far (as a chord) every plant's foot stays from a prop's or a catalog anchor's foot.
inline constexpr float growthPropClearance = 0.006f;

// The slots: patches of three to six plants of the flora's plant species, found outward from the home
// island, every foot on land (ground at least 0.004 above the sea) and clear of the world's props and the
// catalog's anchors, each plant's up the ground's normal.
velmora::DazirGrowthLayout::Table makeGrowthSlots(int slotCount = 400);

} // namespace dazir_content
