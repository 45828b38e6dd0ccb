#pragma once

#include "tessavin/ecosystem/WorldInputPolicy.hpp"
#include "tessavin/records/BiofeedbackCondition.hpp"
#include "tessavin/world/EyeDimScope.hpp"
#include "tessavin/world/WorldFeedbackSource.hpp"
#include "tessavin/world/WorldInputSource.hpp"

#include <vector>

namespace tessavin {

/// Whether a body signal may touch the world, decided in one place from nine facts the application model
/// gathers. No history and no time: every answer depends only on the fields, so it is rebuilt when needed.
struct WorldFeedbackGate {
    enum class Phase { work, rest, other };

    WorldInputPolicy policy = WorldInputPolicy::natural;
    bool museInUse = false;
    Phase phase = Phase::other;
    bool auroraFollowsFeedback = false;
    EyeDimScope eyeDimScope = EyeDimScope::off;
    bool eyeReferenceReady = false;
    bool eyesClosedEstimate = false;
    /// The headband input is the synthetic demo, not a real device.
    bool syntheticInput = false;
    /// The world response preview is running.
    bool previewing = false;

    bool eegFeedbackEnabled() const;
    /// EEG from a real headband in use, under a policy that allows it.
    bool liveEEG() const;
    bool auroraFollowsEEG() const;
    bool eyeDimArmed() const;
    /// 1 when closed eyes dim the world now, else 0.
    double eyeDim() const;
    /// What a work round records when it starts and whenever this changes during it. Never `unassigned`.
    BiofeedbackCondition condition() const;
    /// The sources really acting now, in display order. Previews and synthetic input never count.
    std::vector<WorldFeedbackSource> sources(WorldInputSource routerSource, bool auroraFromEEG) const;

    friend bool operator==(const WorldFeedbackGate&, const WorldFeedbackGate&) = default;
};

} // namespace tessavin
