#pragma once

#include "kit/foundation/Date.hpp"
#include "kit/foundation/Uuid.hpp"
#include "tessavin/records/DailyTask.hpp"
#include "tessavin/records/WorkSessionRecord.hpp"
#include "tessavin/suggestions/StartMoment.hpp"

#include <optional>
#include <string>
#include <vector>

namespace tessavin {

/// Everything the start-suggestion ranking reads, taken from the record at one moment.
/// Equal when every field is equal.
struct StartSuggestionContext {
    /// The intention being continued.
    struct Continuation {
        std::string intention; ///< trimmed
        std::string step;      ///< may be empty
        bool finished = false; ///< the round counts as completed or was never closed
        std::optional<kit::UUID> taskID;

        friend bool operator==(const Continuation&, const Continuation&) = default;
    };

    double minutes = 0; ///< as the caller passed them, not yet sanitised
    kit::Date now;
    std::string dayKey; ///< the logical day of `now`
    StartMoment moment = StartMoment::night;
    bool isWeekend = false;
    std::optional<std::string> carriedStep;
    bool carriedFromLastNight = false;
    std::optional<Continuation> continuation;
    std::optional<WorkSessionRecord> unfinished; ///< a recent round closed before completion
    std::optional<DailyTask> starredTask;
    std::vector<DailyTask> openTasks;       ///< open tasks with a title, in record order
    std::vector<WorkSessionRecord> history; ///< rounds started within the last 30 days, in record order
    std::optional<kit::Date> lastBodyAt;    ///< the latest moment the user did something for the body

    friend bool operator==(const StartSuggestionContext&, const StartSuggestionContext&) = default;
};

} // namespace tessavin
