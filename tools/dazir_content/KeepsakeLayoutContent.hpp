#pragma once

#include "velmora/world/catalog/CatalogManifest.hpp"
#include "velmora/world/echo/DazirEchoLayout.hpp"
#include "velmora/world/keepsake/DazirKeepsakeLayout.hpp"

#include <span>

namespace dazir_content {

// The keepsake cove on the home island (island 0): a landing over water at its shore, an arrival curve in
// from the open sea that keeps clear of the echo bay's places and the sea stacks, and slots on the island's
// land clear of the world's props and of the catalog's land anchors, slot 0 nearest the landing.
velmora::DazirKeepsakeLayout::Table makeKeepsakeLayout(const velmora::DazirEchoLayout& echo,
                                                       std::span<const kit::Float3> landAnchors);

// The cove's rules the tool keeps, shared with the checks of the shipped file.
inline constexpr int coveCurveSamples = 129;
inline constexpr float coveCurveClearance = 0.02f;
inline constexpr float coveWaterDepth = -0.004f;
inline constexpr float coveSlotReach = 0.008f;
inline constexpr std::size_t coveSlotMinimumCount = 100;

// The anchors of the catalog's assets that stand on land.
std::vector<kit::Float3> landAnchors(const velmora::CatalogManifest& manifest);
// How far a point lies from an axis-aligned box (0 inside).
float distanceToBox(kit::Float3 p, kit::Float3 lower, kit::Float3 upper);
// The places of every echo float the bay can hang, at the middle jitter.
std::vector<kit::Float3> echoPlaces(const velmora::DazirEchoLayout& echo);

} // namespace dazir_content
