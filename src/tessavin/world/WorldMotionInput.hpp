#pragma once

#include "tessavin/world/WorldInputIdentity.hpp"

#include <optional>

namespace tessavin {

/// The headband's motion (stillness) stream as the router reads it. Times are uptime seconds.
struct WorldMotionInput {
    WorldInputIdentity identity;
    bool connected = false;
    bool isFresh = false;
    bool moving = false;
    std::optional<double> sampleEnd;

    friend bool operator==(const WorldMotionInput&, const WorldMotionInput&) = default;
};

} // namespace tessavin
