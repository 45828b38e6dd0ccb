#pragma once

#include "kit/simd/Simd.hpp"
#include "velmora/world/catalog/CatalogAsset.hpp"
#include "velmora/world/catalog/CatalogMotion.hpp"
#include "velmora/world/core/DazirMesh.hpp"
#include "velmora/values/WorldCatalogSettings.hpp"

#include <optional>
#include <span>
#include <vector>

// Turns the admitted encounter samples into visitors the catalog draws: which assets appear, where they are
// (lanterns sail lanes that keep clear of every coast, orbital visitors circle on tilted rings), how their
// lamps shine and how their parts sway. Pure functions plus two tables built once per process.
namespace velmora::DazirEcosystemMotion {

struct Bounds {
    kit::Float3 lower;
    kit::Float3 upper;
};

// The world mesh's land, rock and structures as merged boxes on a 0.08 grid, 0.045 of room around each
// triangle.
std::vector<Bounds> makeCoastalBounds(std::span<const DazirVertex> vertices,
                                      std::span<const std::uint32_t> indices);
// The lane offsets (of −0.012, 0, 0.012) whose whole ring keeps clear of the bounds and of the ground.
std::vector<float> makeSafeLanes(std::span<const Bounds> bounds);
// The process's tables: from the world mesh the asset loader finds (empty without one).
const std::vector<Bounds>& coastalBounds();
const std::vector<float>& safeLanes();

// A point of a sea lane: a ring about 0.32 + lane above the equatorial plane that dips twice.
kit::Float3 waterNormal(float progress, float lane);

std::vector<CatalogAsset> visitors(std::span<const CatalogAsset> assets, const WorldCatalogSettings& settings,
                                   std::span<const float> lanes);
std::optional<tessavin::WorldInstanceSample> sample(const CatalogAsset& asset,
                                                    const WorldCatalogSettings& settings);
std::optional<CatalogPose> pose(const CatalogAsset& asset, const WorldCatalogSettings& settings,
                                float waterTime, float zoom, std::span<const float> lanes);
float lampGain(const CatalogAsset& asset, const WorldCatalogSettings& settings);
kit::Float3 dynamics(const CatalogAsset& asset, const WorldCatalogSettings& settings, float time, float wind,
                     float windAngle);

} // namespace velmora::DazirEcosystemMotion
