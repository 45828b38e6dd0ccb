#pragma once

#include "kit/foundation/Calendar.hpp"
#include "kit/foundation/Date.hpp"
#include "kit/simd/Simd.hpp"
#include "tessavin/world/WorldWeatherPreset.hpp"

#include <cstddef>
#include <functional>
#include <optional>

namespace velmora {

// What the continents' ground does with the weather and the season: snow lines that sink in winter and after
// snowfall, lake basins that fill after rain, ground that stays dark after rain. One per renderer, asked once
// per frame on the renderer's thread; the recent weather is cached and refreshed at most every 4 s of weather
// time under a steady preset.
class DazirContinentClimate {
  public:
    // The world fragment function's continent block ("ContinentShading"), three lanes of four floats.
    struct Shading {
        kit::Float4 state; // x drawn at all, y winter
        kit::Float4 snow;  // x volcano snow line, y highland snow line, z fresh-snow sheen
        kit::Float4 water; // x pool fill 0.34...0.90, y lingering wet ground
        bool operator==(const Shading&) const = default;
        static Shading disabled();
    };

    struct Recent {
        float rain = 0;
        float snow = 0;
        float wet = 0;
        bool operator==(const Recent&) const = default;
    };

    static constexpr double refreshSeconds = 4;

    // `enabled` answers whether continents are drawn (read every frame); `calendar` gives the day of the
    // year.
    DazirContinentClimate(std::function<bool()> enabled, kit::Calendar calendar);
    // The process's continent switch and the user's calendar.
    DazirContinentClimate();

    Shading uniform(double weatherSeconds, tessavin::WorldWeatherPreset preset, kit::Date now);

    // A weighted look back over the last 30 minutes of weather at 50-second steps.
    static Recent recentWeather(double time, tessavin::WorldWeatherPreset preset);
    static Shading shading(float winter, float recentSnow, float poolFill, float wetGround);
    // 1 in mid-January, 0 in mid-July.
    static float winter(const kit::Calendar& calendar, kit::Date now);

    double cachedAt() const { return cachedAt_; }
    const std::optional<tessavin::WorldWeatherPreset>& cachedPreset() const { return cachedPreset_; }
    const Recent& recent() const { return recent_; }

  private:
    bool needsRefresh(double weatherSeconds, tessavin::WorldWeatherPreset preset) const;

    std::function<bool()> enabled_;
    kit::Calendar calendar_;
    double cachedAt_;
    std::optional<tessavin::WorldWeatherPreset> cachedPreset_;
    Recent recent_;
};

static_assert(sizeof(DazirContinentClimate::Shading) == 48, "the continent block is three 16-byte lanes");
static_assert(offsetof(DazirContinentClimate::Shading, snow) == 16);
static_assert(offsetof(DazirContinentClimate::Shading, water) == 32);

} // namespace velmora
