/*
 * Paints weather over the frame's pixels through blend, using values already bounded by makeFrame.
 * Precipitation keeps no particles between frames: each mark's kind, place and visibility are
 * worked out again from the seed, its index and the clock. Clouds and haze instead visit the
 * pixels of a disc slightly larger than the globe, turning each into a point on a sphere to look
 * up the pattern and its light.
 */
#include "velmora/planetcard/MenuPlanetCardFrame.hpp"

#include <algorithm>

// The card's weather passes: rain and snow in two layers, clouds and haze over the globe.
namespace velmora::MenuPlanetCardFrame {

namespace {

constexpr NightColor rainColor{{0.40, 0.60, 0.66}, {0.65, 0.74, 0.81}};
constexpr RGB snowColor{0.94, 0.93, 0.86};
constexpr NightColor cloudColor{{0.89, 0.88, 0.79}, {0.47, 0.56, 0.63}};
constexpr NightColor hazeColor{{0.73, 0.79, 0.75}, {0.33, 0.44, 0.52}};

// Positive wind pushes marks to the right. Without a scene a light breeze stands in, while a
// non-finite scene wind counts as calm.
double windOf(const Frame& f, double sceneWind)
{
    if (!f.hasScene) {
        return 0.2;
    }
    return std::isfinite(sceneWind) ? std::clamp(sceneWind, -2.0, 2.0) : 0;
}

bool inMarkArea(int x, int y)
{
    return x >= 9 && x <= 150 && y >= 8 && y <= 87;
}

} // namespace

void precipitation(std::span<std::uint8_t> rgbx, const Frame& f, std::uint64_t seed, bool foreground,
                   double sceneWind)
{
    // Also guarantees that the sum dividing snowShare below is above zero.
    if (!(f.rain > 0.001 || f.snow > 0.001)) {
        return;
    }
    const double wind = windOf(f, sceneWind);
    const int count = foreground ? 52 : 35;
    const std::uint64_t base = 0xBCAD3BDB5DCF9257ull + seed * P3;
    // Rain 0.6 with snow 0.2 gives 0.25, so about a quarter of the candidates are flakes.
    const double snowShare = f.snow / (f.rain + f.snow);
    const RGB rain = rainColor.at(f.night);
    for (int i = 0; i < count; ++i) {
        // Depends only on seed and index, so a mark keeps its random draws from frame to frame.
        // XORing h with a different constant for each draw keeps the draws unrelated.
        const std::uint64_t h = (std::uint64_t(i) * P1) ^ base;
        const bool isSnow = mix(h ^ 0xC2B2AE3D27D4EB4Full) < snowShare;
        // The strength acts as a density: rain alone at 0.3 shows roughly three marks in ten.
        if ((isSnow ? f.snow : f.rain) < mix(h ^ 0x85655C7A4FA9D69Eull)) {
            continue;
        }
        const double speed = isSnow ? (foreground ? 0.08 : 0.04) : (foreground ? 0.34 : 0.18);
        // The phase is the share of the fall completed, so foreground rain at 0.34 restarts after
        // about 2.9 seconds. Phase 0.5 lands on row 12 + 35 = 47.
        double phase = fraction(mix(h ^ 0x48180AB7777EC1EDull) + f.seconds * speed);
        phase = std::isfinite(phase) ? phase : 0;
        const int row = 12 + int(71 * phase);
        const double drift = isSnow ? 0.15 : 0.1;
        // Taking the fraction after adding the drift makes a mark blown off one side return on the
        // other.
        const int column = 15 + int(130 * fraction(mix(h ^ 0x0ACAB8F49F53AD3Cull) + drift * wind * phase));
        if (!foreground) {
            // Background marks within about 33 pixels of the globe's centre are skipped, so they
            // seem to fall behind it.
            const double a = (48.0 - row) / 32.5, b = (column - 80.0) / 32.5;
            if (a * a + b * b < 1.04) {
                continue;
            }
        }
        const double alpha = foreground ? (isSnow ? 0.8 : 0.55) : 0.32;
        const RGB color = isSnow ? snowColor : rain;
        blend(column, row, color, alpha, rgbx);
        if (!isSnow) {
            // A fainter second pixel one row down slants the drop with the wind; calm air leans
            // left.
            const int side = column + (wind > 0 ? 1 : -1);
            if (inMarkArea(side, row + 1)) {
                blend(side, row + 1, color, 0.65 * alpha, rgbx);
            }
        } else if (foreground && i % 5 == 0) {
            blend(column + 1, row, color, 0.4 * alpha, rgbx);
        }
    }
}

void cloudsAndHaze(std::span<std::uint8_t> rgbx, const Frame& f)
{
    if (!(f.cloud > 0.001 || f.haze > 0.001)) {
        return;
    }
    const RGB clouds = cloudColor.at(f.night);
    const RGB haze = hazeColor.at(f.night);
    for (int y = 9; y <= 86; ++y) {
        for (int x = 11; x <= 148; ++x) {
            const double dx = (x + 0.5 - centerX) / cloudRadius;
            // The pixel centre's height above the globe's centre, positive upward: 48 - (y + 0.5).
            const double dy = (47.5 - y) / cloudRadius;
            if (dx * dx + dy * dy > 1) {
                continue;
            }
            const double nz = std::sqrt(std::max(0.0, 1 - dx * dx - dy * dy));
            // Adding theta ties the clouds to the turning planet; at theta 0 the middle of the
            // disc is u = 0.5.
            double u = fraction((f.theta + std::atan2(dx, nz)) / (2 * pi) + 0.5);
            u = std::isfinite(u) ? u : 0;
            const double v = std::acos(std::clamp(dy, -1.0, 1.0)) / pi;
            const double p = cloudPattern(u, v, f);
            // The sun is already in view coordinates, so a plain dot product with the surface
            // normal suffices; the side facing away gets 0.
            const double lambda = std::max(0.0, f.sun[0] * dx + f.sun[1] * dy + f.sun[2] * nz);
            const double brightness = 0.74 + 0.25 * lambda - 0.12 * f.storm;
            const double w = clamped(0.35 * lambda);
            RGB color;
            for (int c = 0; c < 3; ++c) {
                color[c] = clouds[c] * brightness * (1 + (f.sunTint[c] - 1) * w);
            }
            blend(x, y, color, f.cloud * p * 0.73, rgbx);
            // Laid after the cloud so it veils it too. The weight grows from 0.14 at the centre to
            // 0.47 at the bottom rim.
            blend(x, y, haze, f.haze * (0.14 * clamped(-dy) + 0.19 * (1 - nz) + 0.14), rgbx);
        }
    }
}

} // namespace velmora::MenuPlanetCardFrame
