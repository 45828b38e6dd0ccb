#pragma once
#include "tessavin/ecosystem/EnumTexts.hpp"

#include "kit/foundation/Json.hpp"

#include <array>
#include <cstddef>
#include <optional>
#include <string_view>

namespace tessavin {

/// A weather scene: `living` runs the slow autonomous cycle, the others are fixed scenes.
enum class WorldWeatherPreset {
    living,
    clear,
    mist,
    overcast,
    rain,
    storm,
    snow,
    sunset,
    night,
};

namespace detail {
inline constexpr std::array<std::string_view, 9> kWorldWeatherPresetTexts = {
    "living", "clear", "mist", "overcast", "rain", "storm", "snow", "sunset", "night",
};
} // namespace detail

/// Every case in declaration order (the order the tools panel lists them in).
inline constexpr std::array<WorldWeatherPreset, 9> allWorldWeatherPresetCases()
{
    return enumCases<WorldWeatherPreset, 9>();
}

/// The stored text of a case: its own name.
inline constexpr std::string_view toString(WorldWeatherPreset value)
{
    return detail::kWorldWeatherPresetTexts[static_cast<std::size_t>(value)];
}

/// The case whose stored text is exactly `text`; none for any other text.
inline constexpr std::optional<WorldWeatherPreset> parseWorldWeatherPreset(std::string_view text)
{
    return enumCaseNamed<WorldWeatherPreset>(detail::kWorldWeatherPresetTexts, text);
}

} // namespace tessavin

namespace kit {
/// Written as its stored text; any other text does not read.
template <>
struct JsonCoding<tessavin::WorldWeatherPreset>
    : JsonEnumCoding<tessavin::WorldWeatherPreset, &tessavin::parseWorldWeatherPreset,
                     static_cast<std::string_view (*)(tessavin::WorldWeatherPreset)>(&tessavin::toString)> {
};
} // namespace kit
