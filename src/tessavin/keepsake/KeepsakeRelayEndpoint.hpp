#pragma once

#include "kit/foundation/Environment.hpp"
#include "kit/foundation/Resources.hpp"

#include <optional>
#include <string>

namespace tessavin {

/// Where the keepsake relay is: the environment wins whenever the variable is present (empty switches the
/// relay off), else the build setting. https only; plain http only from the environment, to a loopback host.
namespace KeepsakeRelayEndpoint {

inline constexpr const char* infoKey = "VelmoraKeepsakeEndpoint";
inline constexpr const char* environmentKey = "VELMORA_KEEPSAKE_ENDPOINT";

/// `infoValue`: the build setting's text, none when absent or not text.
std::optional<std::string> resolve(const std::optional<std::string>& infoValue,
                                   const kit::Environment& environment);

/// The build setting as the build-info resource holds it: its text, none when absent or not text.
std::optional<std::string> infoValue(const kit::Resources& resources);

} // namespace KeepsakeRelayEndpoint

} // namespace tessavin
