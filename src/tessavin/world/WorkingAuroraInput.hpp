#pragma once

#include "tessavin/records/SessionSnapshot.hpp"
#include "tessavin/world/WorldFeedbackGate.hpp"

namespace tessavin {

/// What the aurora follows during a work round: nothing, the EEG feedback state, or the share of the
/// declared round time done (with the counted and declared seconds).
struct WorkingAuroraInput {
    enum class Kind { declared, none, eeg };
    /// What a round latches onto when it starts.
    enum class Mode { eeg, declared };
    /// The round as the record shows it: `held` is a round that is paused or being reset.
    enum class Round { none, running, held };

    Kind kind = Kind::none;
    /// Only for `declared`; 0 otherwise.
    double countedWorkSeconds = 0;
    double declaredSeconds = 0;

    static WorkingAuroraInput none() { return {}; }
    static WorkingAuroraInput eeg() { return {Kind::eeg, 0, 0}; }
    static WorkingAuroraInput declared(double countedWorkSeconds, double declaredSeconds)
    {
        return {Kind::declared, countedWorkSeconds, declaredSeconds};
    }

    /// EEG only with live EEG feedback from a real headband; a synthetic headband never latches a round.
    static Mode modeAtStart(const WorldFeedbackGate& gate);
    static Round round(const SessionSnapshot& snapshot);
    static WorkingAuroraInput resolve(Mode mode, const WorldFeedbackGate& gate, Round round,
                                      double countedWorkSeconds, double declaredSeconds);

    friend bool operator==(const WorkingAuroraInput&, const WorkingAuroraInput&) = default;
};

} // namespace tessavin
