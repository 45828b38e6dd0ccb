#pragma once

#include "velmora/world/catalog/CatalogPack.hpp"
#include "velmora/world/catalog/DazirLandmarkManifest.hpp"

namespace dazir_content {

struct SeaStack {
    velmora::DazirLandmarkManifest manifest;
    velmora::CatalogPack pack;
};

// The sea stack: a weathered rock pillar, foot at the origin, z up, about one unit tall, inside the sphere of
// radius 0.86 around (0, 0, 0.47); two levels of detail (the second about a quarter of the first), opaque,
// rigid, without emission, its outer faces wound counter-clockwise seen from outside.
SeaStack makeSeaStack();

} // namespace dazir_content
