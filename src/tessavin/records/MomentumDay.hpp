#pragma once

#include <string>

namespace tessavin {

/// One day of the momentum window; identified by its `dayKey`.
struct MomentumDay {
    std::string dayKey;
    double activity = 0; ///< 0 … 1
    int importantOutcomes = 0;
    int smallTasks = 0;
    int rests = 0;
    int exercise = 0;
    int meditation = 0;
    int milestones = 0;
    int rounds = 0;           ///< completed rounds
    int selfReportedDone = 0; ///< completed rounds whose minimum was achieved

    const std::string& id() const { return dayKey; }

    friend bool operator==(const MomentumDay&, const MomentumDay&) = default;
};

} // namespace tessavin
