/*
 * Turns recent weather and the day of the year into the shading block for the continents' ground.
 * Each call of uniform checks the switch, refreshes the cached weather averages if the preset
 * changed or the weather time moved too far, and then builds the block from them and the current
 * winter value. The season is worked out on every enabled call, and only the weather look-back is
 * cached. The cache is unguarded member state, so calls on one object must not overlap.
 */
#include "velmora/world/planet/DazirContinentClimate.hpp"

#include "tessavin/world/WorldClimate.hpp"
#include "velmora/world/planet/DazirContinentLayout.hpp"
#include "velmora/world/planet/DazirContinents.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>

namespace velmora {

namespace {

// The samples reach from 0 to 1750 seconds back, since the first one is the present.
constexpr int lookBackSteps = 36;
constexpr double stepSeconds = 50;

float firstHeight(DazirContinentLayout::Kind kind, float fallback)
{
    // The first entry of a kind sets the height for all of that kind, so the order of the layout
    // matters when heights differ.
    for (const auto& entry : DazirContinentLayout::entries) {
        if (entry.kind == kind) {
            return entry.height;
        }
    }
    return fallback;
}

} // namespace

DazirContinentClimate::Shading DazirContinentClimate::Shading::disabled()
{
    return {{0, 0, 0, 0}, {1, 1, 0, 0}, {0, 0, 0, 0}};
}

DazirContinentClimate::DazirContinentClimate(std::function<bool()> enabled, kit::Calendar calendar)
    : enabled_(std::move(enabled)), calendar_(std::move(calendar)),
      cachedAt_(-std::numeric_limits<double>::infinity())
{
}

DazirContinentClimate::DazirContinentClimate()
    : DazirContinentClimate([] { return DazirContinents::isEnabled(); },
                            kit::Calendar(kit::TimeZone::current()))
{
}

bool DazirContinentClimate::needsRefresh(double weatherSeconds, tessavin::WorldWeatherPreset preset) const
{
    // A weather time that is not a number fails the comparison below and so refreshes every frame.
    return !cachedPreset_ || *cachedPreset_ != preset ||
           !(std::abs(weatherSeconds - cachedAt_) <= refreshSeconds);
}

DazirContinentClimate::Shading
DazirContinentClimate::uniform(double weatherSeconds, tessavin::WorldWeatherPreset preset, kit::Date now)
{
    // An empty function counts as switched off. The cache is left alone, so it can still serve
    // once the switch is on again.
    if (!enabled_ || !enabled_()) {
        return Shading::disabled();
    }
    if (needsRefresh(weatherSeconds, preset)) {
        // A time that is not finite is sampled as 0 but cached as it came, so the next call
        // refreshes again.
        recent_ = recentWeather(std::isfinite(weatherSeconds) ? weatherSeconds : 0, preset);
        cachedAt_ = weatherSeconds;
        cachedPreset_ = preset;
    }
    // The arguments follow shading's order, snow before rain, while Recent lists rain first. All
    // are floats, so a swap would still compile.
    return shading(winter(calendar_, now), recent_.snow, recent_.rain, recent_.wet);
}

DazirContinentClimate::Recent DazirContinentClimate::recentWeather(double time,
                                                                   tessavin::WorldWeatherPreset preset)
{
    double rain = 0, snow = 0, wet = 0, rainWeights = 0, slowWeights = 0;
    for (int i = 0; i < lookBackSteps; ++i) {
        const double back = stepSeconds * i;
        // Times before the start are held at 0: at time 100, every sample from the third on reads
        // time 0.
        const auto sample = tessavin::WorldClimate::sample(std::max(time - back, 0.0), preset, 1);
        // Rain fades faster than snow and wetness: after 420 seconds its weight is about 0.37,
        // while theirs is about 0.63.
        const double fast = std::exp(-back / 420);
        const double slow = std::exp(-back / 900);
        rain += sample.rain * fast;
        snow += sample.snow * slow;
        wet += (sample.rain + 0.3 * sample.snow) * slow;
        rainWeights += fast;
        slowWeights += slow;
    }
    // Dividing by the summed weights gives an average, which the gain then raises up to a cap of
    // 1. Steady rain of 0.5 gives 0.8.
    return {static_cast<float>(std::min(1.6 * rain / rainWeights, 1.0)),
            static_cast<float>(std::min(1.8 * snow / slowWeights, 1.0)),
            static_cast<float>(std::min(1.6 * wet / slowWeights, 1.0))};
}

DazirContinentClimate::Shading DazirContinentClimate::shading(float winter, float recentSnow, float poolFill,
                                                              float wetGround)
{
    const float volcano = firstHeight(DazirContinentLayout::Kind::volcano, 0.12f);
    const float highland = firstHeight(DazirContinentLayout::Kind::highland, 0.08f);
    Shading block;
    block.state = {1, winter, 0, 0};
    // Both lines are fractions of the kind's height. The volcano's falls from 0.86 to 0.42 at full
    // winter and snow, the highland's from 1.25, above its own height, to 0.43.
    block.snow = {(0.86f - 0.24f * winter - 0.2f * recentSnow) * volcano,
                  (1.25f - 0.42f * winter - 0.4f * recentSnow) * highland, recentSnow, 0};
    // Comparing with 0 first sends negative and NaN inputs to the dry values; a full pool reaches
    // 0.90.
    block.water = {poolFill > 0 ? 0.34f + 0.56f * std::min(poolFill, 1.0f) : 0.34f,
                   wetGround > 0 ? std::min(wetGround, 1.0f) : 0.0f, 0, 0};
    return block;
}

float DazirContinentClimate::winter(const kit::Calendar& calendar, kit::Date now)
{
    const auto fields = calendar.components(now);
    kit::DateComponents january{};
    january.year = fields.year;
    // Counts from 1, so the first day of the year is 1 and a leap year ends at 366.
    const int ordinal = calendar.daysBetween(calendar.date(january), now) + 1;
    if (ordinal < 1 || ordinal > 366) {
        return 1; // the calendar gave no sensible day of the year
    }
    // The cosine peaks at day 15 and reaches its low about 183 days later, near day 198.
    return static_cast<float>(0.5 + 0.5 * std::cos(2 * std::numbers::pi * (ordinal - 15) / 365.25));
}

} // namespace velmora
