#pragma once

#include <string_view>

namespace kit {
class Defaults;
}

namespace tessavin {

/// The preference that switches the focus light; on unless the user turned it off.
namespace FocusLightSetting {

inline constexpr std::string_view key = "focusLightEnabled";

/// The preferences of the running instance (its own suite, or the released application's suite when that
/// name cannot name a file), made once on first use.
kit::Defaults& store();

/// True when the key is absent or holds no Boolean.
bool enabled(const kit::Defaults& store);
/// The same, read from `store()`.
bool enabled();

} // namespace FocusLightSetting
} // namespace tessavin
