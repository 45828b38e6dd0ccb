#pragma once

#include "kit/simd/Simd.hpp"
#include "velmora/world/catalog/CatalogAsset.hpp"
#include "velmora/world/catalog/CatalogMotion.hpp"
#include "velmora/values/WorldCatalogSettings.hpp"

#include <functional>
#include <optional>
#include <span>
#include <vector>

// The drifting lanterns and floats (copies of catalog assets 2, 4, 9 and 12 scattered around one spot of the
// sea) and the point-light list that every glowing asset of the scene feeds to the world's shaders.
namespace velmora::CatalogDrift {

inline constexpr int maximumLights = 24;

// The unit direction of the drift field.
kit::Float3 center();

// The drifting copies, in table order; a row whose number is not in the manifest is skipped and the others
// keep their row index in their ids ("glass_float-drift-6").
std::vector<CatalogAsset> instances(std::span<const CatalogAsset> assets);

// How the scene's visitors are posed and how bright their lamps are; without it every asset takes its catalog
// pose and full lamp gain.
struct EcosystemHooks {
    std::function<std::optional<CatalogPose>(const CatalogAsset&)> pose;
    std::function<float(const CatalogAsset&)> lampGain;
};

// The light list into `records`: a header (count, 0, 0, 0), then two records per light, (position, reach) and
// (colour, strength), at most 24 lights. The list's storage is reused between frames.
void lightSamples(std::span<const CatalogAsset> assets, const WorldCatalogSettings& settings, float time,
                  float waterTime, float zoom, std::vector<kit::Float4>& records,
                  const EcosystemHooks& hooks = {});

} // namespace velmora::CatalogDrift
