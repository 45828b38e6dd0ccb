#pragma once

namespace tessavin {

/// The current calendar week up to the record's current logical day (computed, never stored).
struct WeekFacts {
    int daysWithRounds = 0;
    int rounds = 0;
    double focusedSeconds = 0;
    int fullRests = 0;
    int eveningReviews = 0; ///< days with an evening review

    friend bool operator==(const WeekFacts&, const WeekFacts&) = default;
};

} // namespace tessavin
