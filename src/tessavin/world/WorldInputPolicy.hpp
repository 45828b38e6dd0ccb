#pragma once

#include <array>
#include <optional>
#include <string_view>

namespace tessavin {

/// The user's choice of what drives the world's response. Stored by its raw string.
enum class WorldInputPolicy { natural, eeg, body, automatic };

inline constexpr std::array<WorldInputPolicy, 4> allWorldInputPolicies{
    WorldInputPolicy::natural, WorldInputPolicy::eeg, WorldInputPolicy::body, WorldInputPolicy::automatic};

std::string_view toString(WorldInputPolicy policy);
std::optional<WorldInputPolicy> parseWorldInputPolicy(std::string_view text);

} // namespace tessavin
