#pragma once

#include "tessavin/suggestions/StartMoment.hpp"
#include "tessavin/suggestions/StartSuggestionCategory.hpp"

#include <optional>
#include <string>
#include <vector>

namespace tessavin {

/// One built-in first step offered when the user's own record has too little to suggest.
/// Identified by `id`; equal when every field is equal.
struct StartSeed {
    /// Round lengths in minutes, both ends included.
    struct MinuteRange {
        double lower = 0;
        double upper = 0;

        bool contains(double minutes) const { return lower <= minutes && minutes <= upper; }
        friend bool operator==(const MinuteRange&, const MinuteRange&) = default;
    };

    std::string id;      ///< lowercase words joined by hyphens
    std::string text;    ///< the step in Chinese: what is shown (and the translation key)
    std::string english; ///< only for recognising an intention written in English
    std::string symbol;  ///< system symbol name
    StartSuggestionCategory category = StartSuggestionCategory::write;
    MinuteRange minutes;
    /// The times of day it suits, in the order of the day, each once; empty means any time.
    std::vector<StartMoment> moments;
    /// true: better on weekends; false: better on weekdays; none: no preference.
    std::optional<bool> leansWeekend;
    std::string keepsakeHint; ///< short English name of a keepsake object that fits the step

    bool isBody() const { return category == StartSuggestionCategory::body; }
    /// Empty moments suit every time of day.
    bool suits(StartMoment moment) const;

    friend bool operator==(const StartSeed&, const StartSeed&) = default;
};

} // namespace tessavin
