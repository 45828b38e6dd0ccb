#pragma once

#include "kit/foundation/Date.hpp"
#include "kit/foundation/Json.hpp"
#include "kit/foundation/Uuid.hpp"

#include <optional>
#include <string>

namespace tessavin {

/// One entry of the day's task list; identified in lists by `id`, which stays the same when the
/// task is carried into later days.
struct DailyTask {
    kit::UUID id;
    std::string title;
    bool isComplete = false;
    std::optional<kit::Date> completedAt;
    bool isImportant = false; ///< missing on reading → false; always written
    std::optional<kit::Date> createdAt;

    friend bool operator==(const DailyTask&, const DailyTask&) = default;
};

} // namespace tessavin

template <> struct kit::JsonCoding<tessavin::DailyTask> {
    static Json encode(const tessavin::DailyTask& value);
    static tessavin::DailyTask decode(const Json& value, const std::string& path);
};
