/*
 * Computes cloud motion, weather and sunlight from one scaled time, so equal arguments give equal
 * weather and the caller can jump to another time freely. Fixed presets take their scene from a
 * table, and just the cloud motion changes with time. The living preset derives its weather from
 * slow sine waves, with one cloud value driving rain, snow, storm, haze, wind and light together
 * so that they agree.
 */
#include "tessavin/world/WorldClimate.hpp"

#include "kit/foundation/Numeric.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace tessavin {

namespace {

using Vector = WorldClimateState::Vector;

/// The daytime sun shared by six presets, and the axis at right angles to it along which the living
/// sun circles the planet.
constexpr Vector A{0.248833f, 0.746500f, 0.617106f};
constexpr Vector B{0.927441f, 0.0f, -0.373968f};

struct Fixed {
    float cloudCoverage, rain, snow, storm, haze, wind;
    Vector sunDirection, sunColor;
    float sunIntensity, ambient;
};

Fixed fixedScene(WorldWeatherPreset preset)
{
    switch (preset) {
    case WorldWeatherPreset::clear:
        return {0.20f, 0, 0, 0, 0.05f, 0.22f, A, {1, 0.82f, 0.62f}, 4.2f, 0.96f};
    case WorldWeatherPreset::mist:
        return {0.48f, 0, 0, 0, 0.82f, 0.12f, A, {0.80f, 0.89f, 1}, 2.15f, 0.82f};
    case WorldWeatherPreset::overcast:
        return {0.86f, 0, 0, 0, 0.22f, 0.38f, A, {0.76f, 0.86f, 1}, 1.65f, 0.72f};
    case WorldWeatherPreset::rain:
        return {0.94f, 0.82f, 0, 0, 0.36f, 0.66f, A, {0.72f, 0.83f, 1}, 1.45f, 0.66f};
    case WorldWeatherPreset::storm:
        return {0.99f, 0.95f, 0, 0.94f, 0.43f, 0.88f, A, {0.66f, 0.77f, 1}, 0.92f, 0.52f};
    case WorldWeatherPreset::snow:
        return {0.79f, 0, 0.86f, 0, 0.40f, 0.28f, A, {0.80f, 0.90f, 1}, 1.8f, 0.79f};
    case WorldWeatherPreset::sunset:
        return {0.36f, 0,    0, 0, 0.12f, 0.26f, {-0.679864f, 0.139972f, 0.719856f}, {1, 0.48f, 0.22f},
                3.45f, 0.67f};
    case WorldWeatherPreset::night:
        return {0.24f, 0,    0, 0, 0.07f, 0.16f, {-0.378997f, -0.468759f, -0.797888f}, {0.50f, 0.68f, 1},
                0.30f, 0.28f};
    case WorldWeatherPreset::living:
        break;
    }
    // A zeroed scene for `living`, which `sample` never looks up here.
    return {};
}

/// The living sun: a single-precision turn about the planet every 1560 s, starting at A.
Vector livingSun(double t)
{
    const auto theta = static_cast<float>(2 * std::numbers::pi * t / 1560);
    const float c = std::cos(theta);
    const float s = std::sin(theta);
    // B has no height, so the sun's `y` is about 0.7465 * cos(theta): highest at the start and
    // lowest half a turn later, at 780 s.
    const Vector v{A.x * c + B.x * s, A.y * c + B.y * s, A.z * c + B.z * s};
    const float length = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
    // Normalizing a vanishing or non-finite vector would give unusable values, so the sun then
    // stands straight up.
    if (!std::isfinite(length) || length <= 1e-5f)
        return {0, 1, 0};
    return {v.x / length, v.y / length, v.z / length};
}

float f(double value)
{
    return static_cast<float>(value);
}

} // namespace

WorldClimateState WorldClimate::sample(double time, WorldWeatherPreset preset, double pace)
{
    const double clock = std::isfinite(time) && time > 0 ? std::min(time, 1e9) : 0;
    const double rate = !std::isfinite(pace) ? 1 : pace <= 0 ? 0 : std::min(pace, 16.0);
    // Pace scales the whole clock, not just the time from now on: 100 s at pace 2 gives the same
    // weather as 200 s at pace 1.
    const double t = clock * rate;

    WorldClimateState state;
    // The sine only varies the speed. Its steepest slope is 0.14 / 430, about 0.0003, which is
    // below 0.0009, so the clouds never turn back; the same holds for the evolution below.
    state.cloudAngle = f(0.0009 * t + 0.14 * std::sin(t / 430));
    state.cloudEvolution = f(0.01 * t + 0.22 * std::sin(t / 113));

    if (preset != WorldWeatherPreset::living) {
        const Fixed scene = fixedScene(preset);
        state.cloudCoverage = scene.cloudCoverage;
        state.rain = scene.rain;
        state.snow = scene.snow;
        state.storm = scene.storm;
        state.haze = scene.haze;
        state.wind = scene.wind;
        state.sunDirection = scene.sunDirection;
        state.sunColor = scene.sunColor;
        state.sunIntensity = scene.sunIntensity;
        state.ambient = scene.ambient;
        return state;
    }

    // The waves add up to 0 … 1 at most, and the smoothstep flattens both ends, giving spells of
    // fully clear and fully clouded sky.
    const double c = kit::smoothstep<double>(
        0.13, 0.92, 0.5 + 0.34 * std::sin(t / 182 - 1.6) + 0.16 * std::sin(t / 71 + 0.4));
    state.cloudCoverage = f(0.22 + 0.71 * c);
    // Nothing falls until `c` passes 0.54, which is a cloud coverage of about 0.60.
    const double precipitation =
        (0.58 + 0.23 * std::sin(t / 103 + 0.8)) * kit::smoothstep<double>(0.54, 0.89, c);
    const double winter = kit::smoothstep<double>(0.62, 0.93, 0.5 + 0.5 * std::sin(t / 367 - 0.7));
    // Winter divides one amount between rain and snow, so their sum stays the same as one turns
    // into the other.
    state.rain = f((1 - winter) * precipitation);
    state.snow = f(winter * precipitation);
    // Storms start at a higher cloud value than precipitation (0.76 against 0.54), so they come
    // with something falling, and they fade as winter takes over.
    state.storm = f((0.55 + 0.35 * (0.5 + 0.5 * std::sin(t / 211 + 1.2))) *
                    kit::smoothstep<double>(0.76, 0.99, c) * (1 - winter));
    state.haze =
        f(0.07 + 0.19 * c + 0.23 * kit::smoothstep<double>(0.58, 0.96, 0.5 + 0.5 * std::sin(t / 293 - 1.8)));
    state.wind = f(0.18 + 0.44 * c + 0.07 * (0.5 + 0.5 * std::sin(t / 47)));

    state.sunDirection = livingSun(t);
    const double y = state.sunDirection.y;
    const double daylight = kit::smoothstep<double>(-0.2, 0.38, y);
    // Glow peaks with the sun near the horizon and takes green and blue out of the daylight
    // colour, which reddens it.
    const double glow = 1 - kit::smoothstep<double>(0.04, 0.58, std::fabs(y));
    state.sunColor = {f(0.5 * (1 - daylight) + 1 * daylight),
                      f(0.68 * (1 - daylight) + (0.82 - 0.28 * glow) * daylight),
                      f(1 * (1 - daylight) + (0.62 - 0.32 * glow) * daylight)};
    // With no clouds, full daylight gives 0.3 + 3.9 = 4.2 and ambient 0.96, as in the clear
    // preset; full night gives 0.3 and 0.28, as in the night preset.
    state.sunIntensity = f((1 - 0.52 * c) * (0.3 + 3.9 * daylight));
    state.ambient = f((1 - 0.24 * c) * (0.28 + 0.68 * daylight));
    return state;
}

} // namespace tessavin
