#pragma once

#include "tessavin/records/SessionSnapshot.hpp"
#include "tessavin/world/WorldEchoTrace.hpp"
#include "tessavin/world/WorldGrowthRound.hpp"
#include "tessavin/world/WorldGrowthScene.hpp"
#include "tessavin/world/WorldGrowthStage.hpp"

#include <optional>
#include <vector>

namespace tessavin {

/// The rules of focus growth: every finished round leaves a patch of trees and flowers on the island (at most
/// six a day, one per echo float), and the running round grows the next one at the pace of its declared
/// length. Pure functions of the record.
namespace WorldGrowth {

inline constexpr int clustersPerDay = 6;
/// Below this growth a patch is not drawn.
inline constexpr double visibleThreshold = 0.004;

WorldGrowthScene scene(const SessionSnapshot& record);
/// The round growing now; none outside a running or held round, for a completed round, for a day before the
/// first day of floats, or once the day has its six patches.
std::optional<WorldGrowthRound> growing(const SessionSnapshot& record,
                                        const std::vector<WorldEchoTrace>& traces);
/// 0 … 1; 0 without a finite count or a positive declared length.
double progress(double counted, double declared);
WorldGrowthStage stage(double progress);

} // namespace WorldGrowth
} // namespace tessavin
