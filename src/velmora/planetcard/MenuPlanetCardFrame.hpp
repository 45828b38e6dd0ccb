#pragma once

#include "velmora/planetcard/MenuPlanetCardState.hpp"

#include <array>
#include <cmath>
#include <cstdint>
#include <numbers>
#include <span>

// The values one card frame shares between its passes, and the small colour arithmetic they all use.
// Internal to the card's drawing.
namespace velmora::MenuPlanetCardFrame {

inline constexpr double pi = std::numbers::pi;
inline constexpr std::uint64_t P1 = 0x9E3779B185EBCA87ull;
inline constexpr std::uint64_t P2 = 0xC2B2AE3D27D4EB4Full;
inline constexpr std::uint64_t P3 = 0x165667B19E3779F9ull;
inline constexpr double centerX = 80;
inline constexpr double centerY = 48;
inline constexpr double radius = 31.5;
inline constexpr double cloudRadius = 32.6025;

struct RGB {
    double r = 0, g = 0, b = 0;

    constexpr double& operator[](int i) { return i == 0 ? r : (i == 1 ? g : b); }
    constexpr double operator[](int i) const { return i == 0 ? r : (i == 1 ? g : b); }
};

// A colour of the card at day (night 0) and at night (night 1), linear between.
struct NightColor {
    RGB day;
    RGB night;
    RGB at(double n) const
    {
        return {day.r + (night.r - day.r) * n, day.g + (night.g - day.g) * n, day.b + (night.b - day.b) * n};
    }
};

// 0 for a negative or non-finite weight, 1 above 1.
inline double clamped(double w)
{
    return std::isfinite(w) && w > 0 ? (w > 1 ? 1 : w) : 0;
}

inline double fraction(double a)
{
    return a - std::floor(a);
}

inline RGB moved(RGB c, RGB target, double w)
{
    return {c.r + w * (target.r - c.r), c.g + w * (target.g - c.g), c.b + w * (target.b - c.b)};
}

inline std::uint8_t channel(double value)
{
    return std::uint8_t(std::lround(clamped(value) * 255));
}

struct Frame {
    bool hasScene = false;
    double night = 0, rain = 0, snow = 0, cloud = 0, haze = 0, storm = 0, recovery = 0;
    double theta = 0;   // the view's angle about the planet's axis
    double seconds = 0; // the frame's clock
    std::array<double, 3> sun{0, 1, 0};
    double sunScale = 1;
    double ambient = 0.2;
    RGB sunTint;
    double seedPhase = 0;
    bool fieldUsable = false;
    double seaLevel = 0;
    double elevation = 0.12;
    double shoreWidth = 0;
    double coastWidth = 0;
    // The cloud pattern's inputs.
    double cloudTurn = 0;
    double cloudEvolution = 0;
    double cloudCoverage = 0;
};

Frame makeFrame(const MenuPlanetCardState& state, double rotation, double motion, bool animate);
std::array<double, 3> viewingDirection(kit::Float3 v, double angle);
RGB safeColor(kit::Float3 c);
double mix(std::uint64_t z);
// 0 … 1 in steps of 0.2: the cloud pattern at a surface point.
double cloudPattern(double u, double v, const Frame& frame);
// Moves one pixel toward a colour, only inside the marks' area.
void blend(int x, int y, RGB color, double amount, std::span<std::uint8_t> rgbx);
void precipitation(std::span<std::uint8_t> rgbx, const Frame& frame, std::uint64_t seed, bool foreground,
                   double sceneWind);
void cloudsAndHaze(std::span<std::uint8_t> rgbx, const Frame& frame);

} // namespace velmora::MenuPlanetCardFrame
