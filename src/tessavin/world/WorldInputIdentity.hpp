#pragma once

#include "tessavin/world/WorldInputOrigin.hpp"

#include <optional>
#include <string>

namespace tessavin {

/// Which stream a body-signal sample belongs to. A change of identity starts the stream's continuity afresh.
struct WorldInputIdentity {
    WorldInputOrigin origin = WorldInputOrigin::live;
    std::string streamID;
    std::optional<std::string> calibrationID;

    friend bool operator==(const WorldInputIdentity&, const WorldInputIdentity&) = default;
};

} // namespace tessavin
