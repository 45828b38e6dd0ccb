#pragma once

#include "tessavin/world/WorldWeatherPreset.hpp"
#include "velmora/ui/DazirHue.hpp"
#include "velmora/ui/GlyphMotion.hpp"

#include <string>

namespace velmora {

/// How the weather and play page shows a weather preset: its symbol, localised title, hue and glyph effect.
namespace WeatherPresetPresentation {

const char* symbol(tessavin::WorldWeatherPreset preset);
std::string glyphTitle(tessavin::WorldWeatherPreset preset);
DazirHue glyphHue(tessavin::WorldWeatherPreset preset);
GlyphMotion effect(tessavin::WorldWeatherPreset preset);

} // namespace WeatherPresetPresentation

} // namespace velmora
