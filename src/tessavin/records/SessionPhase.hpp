#pragma once

#include "kit/foundation/Json.hpp"

#include <array>
#include <optional>
#include <string_view>

namespace tessavin {

/// Phase of the day's rhythm. Stored by its case name.
enum class SessionPhase { idle, working, wrapUp, resting, returning, paused, resetting, ended };

/// The eight phases in declaration order.
inline constexpr std::array<SessionPhase, 8> allSessionPhases{
    SessionPhase::idle,      SessionPhase::working, SessionPhase::wrapUp,    SessionPhase::resting,
    SessionPhase::returning, SessionPhase::paused,  SessionPhase::resetting, SessionPhase::ended};

std::string_view toString(SessionPhase phase);
/// Exact case name; anything else is none.
std::optional<SessionPhase> parseSessionPhase(std::string_view text);

} // namespace tessavin

template <> struct kit::JsonCoding<tessavin::SessionPhase> {
    static Json encode(tessavin::SessionPhase value);
    static tessavin::SessionPhase decode(const Json& value, const std::string& path);
};
