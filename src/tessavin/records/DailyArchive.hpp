#pragma once

#include "tessavin/records/DailyTask.hpp"

#include <string>
#include <vector>

namespace tessavin {

/// The task list of one past day, as it stood when the day was left.
struct DailyArchive {
    std::string dayKey;
    std::vector<DailyTask> tasks;

    friend bool operator==(const DailyArchive&, const DailyArchive&) = default;
};

} // namespace tessavin

template <> struct kit::JsonCoding<tessavin::DailyArchive> {
    static Json encode(const tessavin::DailyArchive& value);
    static tessavin::DailyArchive decode(const Json& value, const std::string& path);
};
