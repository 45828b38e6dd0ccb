/*
 * Gives each weather preset its fixed appearance from one table. The four public functions each
 * call lookOf and return a single field, so a preset's symbol, title, hue and effect are changed
 * together in one place. Nothing is cached, and the title is translated only when asked for.
 */
#include "velmora/tools/WeatherPresetPresentation.hpp"

#include "velmora/l10n/L10n.hpp"

namespace velmora::WeatherPresetPresentation {

using tessavin::WorldWeatherPreset;

namespace {

// The text pointers refer to string literals, which live as long as the program; that is why
// symbol can return one from a temporary Look.
struct Look {
    const char* symbol;
    const char* title;
    DazirHue hue;
    GlyphMotion effect;
};

// Without a default case, compilers can warn when a new preset has no entry. A value outside the
// enumeration falls through to the same look as living.
Look lookOf(WorldWeatherPreset preset)
{
    switch (preset) {
    case WorldWeatherPreset::living:
        return {"arrow.triangle.2.circlepath", "自然流转", DazirHue::sea, GlyphMotion::rotate};
    case WorldWeatherPreset::clear:
        return {"sun.max.fill", "晴空", DazirHue::clear, GlyphMotion::bounce};
    case WorldWeatherPreset::mist:
        return {"cloud.fog.fill", "海雾", DazirHue::mist, GlyphMotion::bounce};
    case WorldWeatherPreset::overcast:
        return {"cloud.fill", "阴云", DazirHue::settings, GlyphMotion::bounce};
    case WorldWeatherPreset::rain:
        return {"cloud.drizzle.fill", "细雨", DazirHue::sky, GlyphMotion::bounce};
    case WorldWeatherPreset::storm:
        return {"cloud.bolt.rain.fill", "雷雨", DazirHue::storm, GlyphMotion::wiggle};
    case WorldWeatherPreset::snow:
        return {"cloud.snow.fill", "飘雪", DazirHue::snow, GlyphMotion::bounce};
    case WorldWeatherPreset::sunset:
        return {"sunset.fill", "夕照", DazirHue::weather, GlyphMotion::bounce};
    case WorldWeatherPreset::night:
        return {"moon.stars.fill", "星夜", DazirHue::review, GlyphMotion::bounce};
    }
    return {"arrow.triangle.2.circlepath", "自然流转", DazirHue::sea, GlyphMotion::rotate};
}

} // namespace

const char* symbol(WorldWeatherPreset preset)
{
    return lookOf(preset).symbol;
}

std::string glyphTitle(WorldWeatherPreset preset)
{
    return L10n::text(lookOf(preset).title);
}

DazirHue glyphHue(WorldWeatherPreset preset)
{
    return lookOf(preset).hue;
}

GlyphMotion effect(WorldWeatherPreset preset)
{
    return lookOf(preset).effect;
}

} // namespace velmora::WeatherPresetPresentation
