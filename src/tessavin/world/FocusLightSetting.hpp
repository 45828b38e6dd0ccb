#pragma once

#include <string_view>

namespace kit {
class Defaults;
}

namespace tessavin {

/// The preference that switches the focus light; on unless the user turned it off.
namespace FocusLightSetting {

inline constexpr std::string_view key = "focusLightEnabled";

/// True when the key is absent or holds no Boolean.
bool enabled(const kit::Defaults& store);

} // namespace FocusLightSetting
} // namespace tessavin
