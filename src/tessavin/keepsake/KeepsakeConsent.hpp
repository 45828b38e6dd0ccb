#pragma once

#include "tessavin/keepsake/KeepsakeMode.hpp"

#include "kit/foundation/Defaults.hpp"

namespace tessavin {

/// The user's consent to live keepsakes, kept as a Boolean in the defaults; absent means undecided.
namespace KeepsakeConsent {

inline constexpr const char* enabledKey = "keepsakesEnabled";

bool enabled(const kit::Defaults& defaults);
bool decided(const kit::Defaults& defaults);
KeepsakeMode mode(bool enabled, bool decided, bool configured, bool askingNow);

} // namespace KeepsakeConsent

} // namespace tessavin
