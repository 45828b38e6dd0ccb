#pragma once

#include "tessavin/ecosystem/WorldEcosystemState.hpp"
#include "tessavin/ecosystem/WorldEncounterKind.hpp"
#include "tessavin/ecosystem/WorldInstanceSample.hpp"
#include "tessavin/ecosystem/WorldLifeTheme.hpp"
#include "tessavin/world/WorldEcosystemContext.hpp"
#include "tessavin/world/WorldLifeCue.hpp"
#include "tessavin/world/WorldSuccession.hpp"

#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace tessavin {

/// The deterministic director of the living sea. It owns one ecosystem document and is the only code
/// that changes it; every decision comes from the document's seed, its serial counters and the elapsed
/// times handed in, never from a clock or a random source, so the same calls replay the same world.
/// A plain value: copying a director copies the whole world.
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
    static constexpr double settlementFadeSeconds = WorldSettlement::fadeSeconds;
    static constexpr double pendingPresentationSpacing = 180;
    static constexpr double visitorScaleBase = 0.82;
    static constexpr double visitorScaleSpan = 0.38;
    static constexpr ClosedRange volcanoInterval{64800, 129600};
    static constexpr ClosedRange firstVolcanoDelay{14400, 36000};

    /// Every creature that an encounter may show; a stored instance or discovery must name one of them.
    static const std::set<std::int64_t>& assetNumbers();
    /// The creatures that can be introduced; a stored pending introduction must name one of them.
    static const std::set<std::int64_t>& introductionAssets();

    /// Takes a stored document after checking it whole. Repairs only two things: a missing introduction
    /// budget is filled in, and a world without settlements is founded. Throws WorldDirectorException
    /// with `unsupportedVersion` for another schema or rule version and `invalidState` for anything else
    /// unsound; nothing is repaired when it throws. The record store uses this as its test of a sea.
    explicit WorldDirector(WorldEcosystemState state);
    /// A fresh, founded world; no validation.
    WorldDirector(std::uint64_t seed, const WorldDirectorLimits& limits);

    /// A fresh, founded world: depends on the seed and the limits only. The limits are used as given;
    /// callers make them with the clamping constructor.
    static WorldEcosystemState founded(std::uint64_t seed, const WorldDirectorLimits& limits);

    const WorldEcosystemState& state() const { return state_; }

    /// One world update: `delta` seconds of uptime since the previous one. Moves the three clocks, the
    /// daily budgets, takes in the life cues, runs the five-second logic ticks (encounters, volcano), the
    /// succession step, and presents decided settlements. A negative or non-finite delta is ignored whole.
    void advance(double delta, bool visible, bool awake, bool reducedMotion, WorldEcosystemContext context,
                 const std::vector<WorldLifeCue>& cues, const std::optional<std::string>& dayKey,
                 bool awakeThroughout);

    /// The renderer has shown the instance: completes the pending introduction it carries. True when a
    /// discovery was recorded.
    bool markPresented(const std::string& instanceID, bool visible, bool awake);

    /// The instances live at the current presentation time, each sampled then, in stored order.
    std::vector<WorldInstanceSample> samples() const;

    /// True for a real Gregorian date written as exactly "YYYY-MM-DD" (year not 0).
    static bool validDay(std::string_view key);

    /// The species that may settle next given the decided ones, in table order.
    static std::vector<WorldSuccession::Species> eligibleSpecies(const std::set<std::int64_t>& settled);

    /// Founds a world in place: the founders settle at the state's current presentation time and world
    /// age, and the first settlement and eruption are drawn from the seed. The state's seed, ages and
    /// awake time must already be set; instances, discoveries, encounter clocks, cues and the
    /// introduction budget are left as they are.
    static void found(WorldEcosystemState& state);

    friend bool operator==(const WorldDirector&, const WorldDirector&) = default;

  private:
    WorldEcosystemState state_;

    void migrateIntroductionBudget();

    // The update step.
    void advanceBudgetDay(const std::optional<std::string>& dayKey);
    void consume(const std::vector<WorldLifeCue>& cues);
    void completeFades();

    // Encounters.
    void evaluate(double t, WorldEcosystemContext context);
    bool isEligible(WorldEncounterKind kind, double t, WorldEcosystemContext context) const;
    bool introductionOpen(double t) const;
    void spawn(WorldEncounterKind kind, double t, std::uint64_t random);
    std::int64_t count(WorldEncounterKind kind) const;
    std::vector<std::int64_t> knownAssets(WorldEncounterKind kind) const;
    std::vector<std::int64_t> windowAccents() const;
    bool isDiscovered(std::int64_t asset) const;

    // Volcano and presentation.
    void evaluateVolcano(double t, WorldEcosystemContext context);
    void presentPending(bool reducedMotion);

    // Succession.
    void evaluateSettlement(double a);
    void settle(double a, std::optional<WorldLifeTheme> theme);
};

} // namespace tessavin
