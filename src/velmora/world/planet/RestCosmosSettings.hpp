#pragma once

#include <functional>
#include <optional>
#include <string>

namespace velmora {

// Whether the deep sky shows during rests: the Boolean preference "restCosmos" of the application's suite,
// on when the key is absent or holds anything but a Boolean. Read on every call, without caching.
namespace RestCosmosSettings {

inline constexpr const char* key = "restCosmos";

// Reads a Boolean preference: the value when the key holds a Boolean, none when it is absent or holds
// something else.
using BooleanReader = std::function<std::optional<bool>(const std::string& key)>;
// Replaces the store (tests, another suite); an empty reader goes back to the application's preferences
// suite, the suite the running instance names (L10n::defaults()).
void setStore(BooleanReader reader);
bool isEnabled();

} // namespace RestCosmosSettings
} // namespace velmora
