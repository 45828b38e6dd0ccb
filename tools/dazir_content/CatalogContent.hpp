#pragma once

#include "velmora/world/catalog/CatalogManifest.hpp"
#include "velmora/world/catalog/CatalogPack.hpp"

namespace dazir_content {

struct Catalog {
    velmora::CatalogManifest manifest;
    velmora::CatalogPack pack;
};

// The fifty catalog assets, each built from a few procedural parts in two levels of detail (the second with a
// quarter of the first's triangles), anchored on or around the planet by its analytic ground height.
Catalog makeCatalog();

} // namespace dazir_content
