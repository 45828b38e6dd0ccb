#pragma once

#include <array>
#include <optional>
#include <string_view>

namespace velmora {

/// Which ambient soundscape plays, stored by name.
enum class AmbientSoundscape { dazir, deepSpace, dazirAndSpace };

std::string_view toString(AmbientSoundscape soundscape);
/// The case whose name is exactly `text` (letter case counts); none for any other text.
std::optional<AmbientSoundscape> parseAmbientSoundscape(std::string_view text);

} // namespace velmora
