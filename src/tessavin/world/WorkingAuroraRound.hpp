#pragma once

#include "kit/foundation/Uuid.hpp"
#include "tessavin/records/SessionSnapshot.hpp"
#include "tessavin/world/WorkingAuroraInput.hpp"
#include "tessavin/world/WorldFeedbackGate.hpp"

#include <optional>

namespace tessavin {

/// Latches, once per work round, whether the round's aurora follows EEG or the declared time, and keeps the
/// highest counted work seconds seen in the round so that the declared aurora never steps back.
struct WorkingAuroraRound {
    std::optional<kit::UUID> roundID;
    WorkingAuroraInput::Mode latched = WorkingAuroraInput::Mode::declared;
    double peakCountedSeconds = 0;

    void observe(const WorldFeedbackGate& gate, const SessionSnapshot& snapshot);
    WorkingAuroraInput::Mode mode(const WorldFeedbackGate& gate, const SessionSnapshot& snapshot) const;
    WorkingAuroraInput input(const WorldFeedbackGate& gate, const SessionSnapshot& snapshot) const;

    friend bool operator==(const WorkingAuroraRound&, const WorkingAuroraRound&) = default;
};

} // namespace tessavin
