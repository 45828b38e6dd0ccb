#pragma once

#include "kit/foundation/Date.hpp"
#include "kit/foundation/Json.hpp"
#include "kit/foundation/Uuid.hpp"

#include <array>
#include <optional>
#include <string>
#include <string_view>

namespace tessavin {

/// A dated event of the day that feeds the world. Its `id` is a prefix ("task:", "rest:",
/// "minimum:", "life:") and the upper-case text of what it records; unique within a list.
struct WorldEvent {
    enum class Kind { taskCompleted, restCompleted, minimumAchieved, exercise, meditation, milestone };

    std::string id;
    Kind kind = Kind::taskCompleted;
    kit::Date date;
    std::optional<kit::UUID> taskID;
    std::optional<kit::UUID> sessionID;
    std::optional<std::string> dayKey; ///< the logical day it counts for, when recorded

    friend bool operator==(const WorldEvent&, const WorldEvent&) = default;
};

inline constexpr std::array<WorldEvent::Kind, 6> allWorldEventKinds{
    WorldEvent::Kind::taskCompleted, WorldEvent::Kind::restCompleted, WorldEvent::Kind::minimumAchieved,
    WorldEvent::Kind::exercise,      WorldEvent::Kind::meditation,    WorldEvent::Kind::milestone};

std::string_view toString(WorldEvent::Kind kind);
std::optional<WorldEvent::Kind> parseWorldEventKind(std::string_view text);

} // namespace tessavin

template <> struct kit::JsonCoding<tessavin::WorldEvent> {
    static Json encode(const tessavin::WorldEvent& value);
    static tessavin::WorldEvent decode(const Json& value, const std::string& path);
};
