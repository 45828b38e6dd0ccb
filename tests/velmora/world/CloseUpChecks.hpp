#pragma once

#include "kit/simd/Simd.hpp"
#include "velmora/world/core/DazirMatrix.hpp"
#include "velmora/world/core/DazirUniforms.hpp"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

// What a person sees of a close-up frame's display image (8-bit BGRA, rows top to bottom, as the drawable
// holds it): how much of it burns to pure white, whether the sun's disc is in view (the one thing allowed to
// burn), and the colour at a point.
namespace testing_support::closeup {

struct Rgb {
    int r = 0, g = 0, b = 0;
};

inline Rgb displayAt(const std::vector<std::uint8_t>& bgra, std::uint32_t width, int x, int y)
{
    const std::size_t i = (static_cast<std::size_t>(y) * width + static_cast<std::size_t>(x)) * 4;
    return {bgra[i + 2], bgra[i + 1], bgra[i]};
}

inline bool pureWhite(Rgb c)
{
    return c.r == 255 && c.g == 255 && c.b == 255;
}

// The share of the image whose three channels are all at 255.
inline double pureWhiteShare(const std::vector<std::uint8_t>& bgra, std::uint32_t width, std::uint32_t height)
{
    std::size_t white = 0;
    for (std::size_t i = 0; i < std::size_t{width} * height; ++i) {
        white += bgra[i * 4] == 255 && bgra[i * 4 + 1] == 255 && bgra[i * 4 + 2] == 255 ? 1 : 0;
    }
    return static_cast<double>(white) / static_cast<double>(std::size_t{width} * height);
}

// Whether the sun's direction projects inside the picture (its disc, a degree and a half wide, and its
// bloom then may burn white). The planet hiding it is not considered: a hidden sun only makes the check
// more lenient.
inline bool sunInView(const velmora::DazirUniforms& uniforms)
{
    const kit::Float3 sun = kit::normalize(uniforms.sun.xyz());
    const kit::Float4 clip =
        velmora::DazirMatrix::transform(uniforms.viewProjection, {sun.x, sun.y, sun.z, 0});
    if (!(clip.w > 0)) {
        return false;
    }
    const float x = clip.x / clip.w, y = clip.y / clip.w;
    return x > -1.05f && x < 1.05f && y > -1.05f && y < 1.05f;
}

// The median of the 3 × 3 block round a point, so one glint or rope pixel does not decide its colour.
inline Rgb medianAt(const std::vector<std::uint8_t>& bgra, std::uint32_t width, std::uint32_t height, int x,
                    int y)
{
    std::array<int, 9> r{}, g{}, b{};
    std::size_t n = 0;
    for (int dy = -1; dy <= 1; ++dy) {
        for (int dx = -1; dx <= 1; ++dx) {
            const Rgb c = displayAt(bgra, width, std::clamp(x + dx, 0, static_cast<int>(width) - 1),
                                    std::clamp(y + dy, 0, static_cast<int>(height) - 1));
            r[n] = c.r;
            g[n] = c.g;
            b[n] = c.b;
            ++n;
        }
    }
    for (auto* channel : {&r, &g, &b}) {
        std::nth_element(channel->begin(), channel->begin() + 4, channel->end());
    }
    return {r[4], g[4], b[4]};
}

// The sea glass of an echo float (beads (0.21, 0.5, 0.4), balls (0.10, 0.30, 0.22), the authored float's
// green glass): green above red, blue above red, and not burnt to white.
inline bool seaGlass(Rgb c)
{
    return !(c.r > 235 && c.g > 235 && c.b > 235) && c.g > c.r + 8 && c.b > c.r;
}

// The authored glass float seen whole: at its middle the lamp it carries, bright and warm (red above blue)
// but not burnt to pure white.
inline bool warmGlassLight(Rgb c)
{
    return !pureWhite(c) && c.r >= c.b + 6;
}

} // namespace testing_support::closeup
