#pragma once

#include <string>

namespace tessavin {

/// The message bottle that drifts by the bay while a carried first step waits.
struct WorldEchoBottle {
    /// The day on which the waiting first step was left.
    std::string dayKey;

    friend bool operator==(const WorldEchoBottle&, const WorldEchoBottle&) = default;
};

} // namespace tessavin
