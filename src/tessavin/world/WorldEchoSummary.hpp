#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace tessavin {

/// How many floats a scene holds and since when.
struct WorldEchoSummary {
    std::int64_t count = 0;
    /// The day key of the first trace; absent without traces.
    std::optional<std::string> earliestDayKey;

    friend bool operator==(const WorldEchoSummary&, const WorldEchoSummary&) = default;
};

} // namespace tessavin
