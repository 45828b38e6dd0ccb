#pragma once

#include "tessavin/ecosystem/EnumTexts.hpp"

#include <array>
#include <optional>
#include <string_view>

namespace velmora {

/// The ambient sound style, stored by its raw text.
enum class AmbientSoundscape { dazir, deepSpace, dazirAndSpace };

inline constexpr std::array<std::string_view, 3> ambientSoundscapeTexts{"dazir", "deepSpace",
                                                                        "dazirAndSpace"};
inline constexpr auto allAmbientSoundscapes = tessavin::enumCases<AmbientSoundscape, 3>();

constexpr std::string_view toString(AmbientSoundscape style)
{
    return ambientSoundscapeTexts[static_cast<std::size_t>(style)];
}
/// A stored text that names no style gives none (the model then uses `dazir`).
constexpr std::optional<AmbientSoundscape> parseAmbientSoundscape(std::string_view text)
{
    return tessavin::enumCaseNamed<AmbientSoundscape>(ambientSoundscapeTexts, text);
}

} // namespace velmora
