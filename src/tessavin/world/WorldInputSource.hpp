#pragma once

#include "kit/foundation/Json.hpp"

#include <array>
#include <optional>
#include <string_view>

namespace tessavin {

/// What acts on the world after routing. Stored by its case name.
enum class WorldInputSource { natural, eegExperimental, body, previewEEG, previewBody };

inline constexpr std::array<WorldInputSource, 5> allWorldInputSources{
    WorldInputSource::natural, WorldInputSource::eegExperimental, WorldInputSource::body,
    WorldInputSource::previewEEG, WorldInputSource::previewBody};

std::string_view toString(WorldInputSource value);
/// Exact case name; anything else is none.
std::optional<WorldInputSource> parseWorldInputSource(std::string_view text);

} // namespace tessavin

namespace kit {
/// Written as its case name; any other text does not read.
template <>
struct JsonCoding<tessavin::WorldInputSource>
    : JsonEnumCoding<tessavin::WorldInputSource, &tessavin::parseWorldInputSource,
                     static_cast<std::string_view (*)(tessavin::WorldInputSource)>(&tessavin::toString)> {
};
} // namespace kit
