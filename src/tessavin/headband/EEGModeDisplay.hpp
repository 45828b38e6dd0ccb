#pragma once

#include <optional>

#include "tessavin/headband/EEGModeStatus.hpp"

namespace tessavin {

// Debounces what EEG mode shows: a calm display (calibrating, live, needs a baseline) survives a new
// signal problem for 3 s, and in the first 8 s of a connection waiting, gaps and settling all read as
// settling, so short signal problems do not make the interface flicker.
struct EEGModeDisplay {
    static constexpr double holdSeconds = 3;
    static constexpr double warmUpSeconds = 8;

    EEGModeStatus shown = EEGModeStatus::off();
    std::optional<double> issueSince;
    std::optional<double> connectedSince;

    // The status to show now, kept in `shown`.
    EEGModeStatus update(const EEGModeStatus& status, double now);

    bool operator==(const EEGModeDisplay&) const = default;
};

} // namespace tessavin
