#pragma once

namespace tessavin {

/// What one logical day held (computed, never stored).
struct DayFacts {
    int rounds = 0;            ///< completed work rounds of the day
    double focusedSeconds = 0; ///< work seconds of all the day's rounds, completed or not
    int fullRests = 0;         ///< rests taken to their end
    bool hasReview = false;    ///< an evening review exists for the day

    friend bool operator==(const DayFacts&, const DayFacts&) = default;
};

} // namespace tessavin
