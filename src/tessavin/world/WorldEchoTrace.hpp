#pragma once

#include "kit/foundation/Date.hpp"
#include "kit/foundation/Uuid.hpp"
#include "tessavin/world/WorldEchoSlot.hpp"

#include <cstdint>
#include <string>

namespace tessavin {

/// One finished work round shown as a glass float.
struct WorldEchoTrace {
    /// The work round's id.
    kit::UUID id;
    /// The round's day key as the record stores it.
    std::string dayKey;
    /// When the round finished.
    kit::Date completedAt;
    /// Counted work time in whole minutes, halves rounded away from zero.
    std::int64_t minutes = 0;
    WorldEchoSlot slot;

    friend bool operator==(const WorldEchoTrace&, const WorldEchoTrace&) = default;
};

} // namespace tessavin
