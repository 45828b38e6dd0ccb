#pragma once

#include <cstdint>
#include <set>

namespace tessavin {

struct WorldEcosystemState;

/// The deterministic director of the living sea. This holds the director's fixed constants, the asset
/// sets its checks use and the founding of a new world; the stepping of a world lives beside it.
class WorldDirector {
 public:
  /// A closed interval of seconds.
  struct ClosedRange {
    double lowerBound;
    double upperBound;
  };

  /// Every stored time and clock lies within 0 and this many seconds (a thousand years of 365 days).
  static constexpr double timeCeiling = 31'536'000'000.0;
  /// Excess allowed where one stored time may not exceed another.
  static constexpr double timeTolerance = 0.0001;

  static constexpr double minimumIntroductionInterval = 1200;
  static constexpr ClosedRange settlementInterval{72000, 108000};
  static constexpr std::int64_t maximumSettlementsPerDay = 2;
  static constexpr double minimumSettlementGap = 1800;
  static constexpr double themedSettlementDelay = 600;
  static constexpr double maximumAwakeDelta = 120;
  static constexpr double maximumVerifiedAwakeDelta = 21600;
  static constexpr double settlementFadeSeconds = 90;
  static constexpr double pendingPresentationSpacing = 180;
  static constexpr double visitorScaleBase = 0.82;
  static constexpr double visitorScaleSpan = 0.38;
  static constexpr ClosedRange volcanoInterval{64800, 129600};
  static constexpr ClosedRange firstVolcanoDelay{14400, 36000};

  /// Every creature that an encounter may show; a stored instance or discovery must name one of them.
  static const std::set<std::int64_t>& assetNumbers();
  /// The creatures that can be introduced; a stored pending introduction must name one of them.
  static const std::set<std::int64_t>& introductionAssets();

  /// Founds a world in place: the founders settle at the state's current presentation time and world
  /// age, and the first settlement and eruption are drawn from the seed. The state's seed, ages and
  /// awake time must already be set; instances, discoveries, encounter clocks, cues and the
  /// introduction budget are left as they are.
  static void found(WorldEcosystemState& state);
};

}  // namespace tessavin
