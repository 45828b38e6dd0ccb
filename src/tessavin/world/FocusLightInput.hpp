#pragma once

#include "tessavin/records/SessionSnapshot.hpp"
#include "tessavin/world/WorkingAuroraInput.hpp"

namespace tessavin {

/// What the focus light follows: the round's state, its counted work seconds and its declared length. Made
/// once a second by the application model from the record.
struct FocusLightInput {
    WorkingAuroraInput::Round round = WorkingAuroraInput::Round::none;
    double countedWorkSeconds = 0;
    double declaredSeconds = 0;

    /// The input when the light is switched off, and in previews.
    static const FocusLightInput off;

    /// The input for the record's active round.
    static FocusLightInput from(const SessionSnapshot& snapshot);

    friend bool operator==(const FocusLightInput&, const FocusLightInput&) = default;
};

inline const FocusLightInput FocusLightInput::off{};

} // namespace tessavin
