/*
 * Condenses a card state into one set of bounded per-frame values and supplies the pattern and
 * pixel arithmetic that the passes build on. Weather, light and clock come from the live scene
 * when there is one, otherwise from the card's own fields and a fixed sun. Non-finite numbers are
 * replaced while the frame is made, so passes can use its values directly; it must therefore be
 * made before clouds or precipitation are drawn.
 */
#include "velmora/planetcard/MenuPlanetCardFrame.hpp"

#include <algorithm>

namespace velmora::MenuPlanetCardFrame {

namespace {

constexpr kit::Float3 defaultSun{-0.48f, 0.58f, 0.66f};

// Gives 0 for negative and non-finite values, infinity included, rather than the upper bound.
double clampedTo(double value, double high)
{
    return std::isfinite(value) && value > 0 ? std::min(value, high) : 0;
}

// Wraps the time at 240 seconds, so 250 becomes 10; negative times count as 0.
double frameClock(double time, bool animate)
{
    if (!animate || !std::isfinite(time)) {
        return 0;
    }
    return std::fmod(std::max(time, 0.0), 240.0);
}

// Radians to turns, keeping the sign: -π gives -0.5. An infinite angle makes fmod return NaN,
// which becomes 0.
double turnOf(double angle)
{
    const double turn = std::fmod(angle, 2 * pi) / (2 * pi);
    return std::isfinite(turn) ? turn : 0;
}

// The bounds are tested before the product, so negative sizes are rejected before the casts and
// the size comparison cannot overflow.
bool usableField(const MenuPlanetCardState& s)
{
    return s.mapWidth >= 2 && s.mapWidth <= 4096 && s.mapHeight >= 2 && s.mapHeight <= 2048 &&
           s.heightField.size() == std::size_t(s.mapWidth) * std::size_t(s.mapHeight);
}

} // namespace

double mix(std::uint64_t z)
{
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    z = z ^ (z >> 31);
    return double(z & 0xFFFF) / 65535.0;
}

// Normalises v and turns it about the vertical axis into the view's coordinates, so y depends only
// on the length. At a quarter turn (0, 0, 1) becomes (-1, 0, 0). A vector too short to normalise
// yields straight up.
std::array<double, 3> viewingDirection(kit::Float3 v, double angle)
{
    if (!kit::isFinite(v)) {
        v = defaultSun;
    }
    const double x = v.x, y = v.y, z = v.z;
    const double l = std::sqrt(x * x + y * y + z * z);
    if (l <= 0.000001) {
        return {0, 1, 0};
    }
    const double c = std::cos(angle), s = std::sin(angle);
    return {(c * x - s * z) / l, y / l, (s * x + c * z) / l};
}

RGB safeColor(kit::Float3 c)
{
    const auto safe = [](float value) {
        return std::isfinite(value) ? std::clamp(double(value), 0.0, 2.0) : 0.0;
    };
    return {safe(c.x), safe(c.y), safe(c.z)};
}

Frame makeFrame(const MenuPlanetCardState& state, double rotation, double motion, bool animate)
{
    Frame f;
    const auto* scene = state.scene ? &*state.scene : nullptr;
    f.hasScene = scene != nullptr;
    f.theta = std::isfinite(rotation) ? fraction(rotation) * 2 * pi : 0;
    f.recovery = clamped(state.recovery);
    if (scene) {
        f.night = clamped(scene->night);
        f.rain = clamped(scene->rain);
        f.snow = clamped(scene->snow);
        f.cloud = clamped(scene->cloudCoverage);
        f.haze = clamped(scene->haze);
        f.storm = clamped(scene->storm);
        f.seconds = frameClock(scene->time, animate);
        f.sun = viewingDirection(scene->sunDirection, f.theta);
        // Full scale is reached at intensity 4.2, and 2.1 gives 0.5.
        f.sunScale = clamped(clampedTo(scene->sunIntensity, 12) / 4.2);
        const double ambient = scene->ambient;
        // Ambient 1 gives 0.42; the cap at 1.5 limits the result to 0.53.
        f.ambient = std::isfinite(ambient) && ambient >= 0 ? 0.2 + 0.22 * std::min(ambient, 1.5) : 0.2;
        f.sunTint = safeColor(scene->sunColor);
        f.cloudTurn = turnOf(scene->cloudAngle);
        const double evolution = std::fmod(double(scene->cloudEvolution), 100.0);
        f.cloudEvolution = std::isfinite(evolution) ? evolution : 0;
    } else {
        f.night = clamped(state.night);
        f.rain = clamped(state.rain);
        f.snow = clamped(state.snow);
        f.cloud = clamped(state.cloud);
        f.seconds = frameClock(motion, animate);
        f.sun = viewingDirection(defaultSun, f.theta);
        f.sunTint = safeColor({1.0f, 0.95f, 0.86f});
        // The quotient is taken as radians, so 95 seconds move the clouds about 0.16 of a turn.
        f.cloudTurn = turnOf(f.seconds / 95);
    }
    f.cloudCoverage = f.cloud;
    f.seedPhase = double(state.seed & 0xFFFF) * 0.0137;
    f.fieldUsable = usableField(state);
    f.seaLevel = std::isfinite(state.seaLevel) ? state.seaLevel : 0;
    f.elevation = std::isfinite(state.elevationScale) ? std::max(double(state.elevationScale), 0.001) : 0.12;
    // Both widths follow the relief: elevation 0.12 gives 0.006 here and 0.0054 for the coast. The
    // floors keep them above zero on nearly flat terrain.
    f.shoreWidth = std::max(0.05 * f.elevation, 0.002);
    f.coastWidth = std::max(0.045 * f.elevation, 0.003);
    return f;
}

double cloudPattern(double u, double v, const Frame& f)
{
    const double e = f.cloudEvolution;
    const double phi = 2 * pi * (u + f.cloudTurn);
    // The multiples of phi in the three waves are whole numbers, so the pattern meets itself where
    // u wraps from 1 to 0.
    const double a = std::sin(1.4 * std::sin(9 * v + 0.17 * e) + 3 * phi);
    const double b = std::cos(f.seedPhase + 0.09 * e + 5 * phi - 13 * v);
    const double c = std::sin(0.04 * e + 21 * v + 8 * phi);
    // Coverage lowers the threshold from 0.84 to 0.47. At coverage 0.5 it is 0.655, so a = 1 with
    // b = c = 0 gives 4.6 × 0.065 = 0.299, which steps down to 0.2.
    const double raw =
        4.6 * (0.5 + 0.22 * a + 0.17 * b + 0.08 * c - (0.84 - 0.37 * clamped(f.cloudCoverage)));
    if (!std::isfinite(raw) || raw < 0) {
        return 0;
    }
    return std::floor(5 * std::min(raw, 1.0)) / 5;
}

void blend(int x, int y, RGB color, double amount, std::span<std::uint8_t> rgbx)
{
    // Tested before the index is computed, so marks may overhang the area and are simply cut off
    // there.
    if (x < 9 || x > 150 || y < 8 || y > 87) {
        return;
    }
    const std::size_t i = (std::size_t(y) * 160 + std::size_t(x)) * 4;
    const double w = clamped(amount);
    for (int c = 0; c < 3; ++c) {
        const double old = rgbx[i + std::size_t(c)] / 255.0;
        rgbx[i + std::size_t(c)] = channel(old + w * (color[c] - old));
    }
}

} // namespace velmora::MenuPlanetCardFrame
