#pragma once

#include "kit/simd/Simd.hpp"
#include "velmora/world/core/DazirMatrix.hpp"
#include "velmora/world/core/DazirUniforms.hpp"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <numbers>
#include <optional>
#include <vector>

// How smooth the planet's rim reads in a window picture (8-bit RGBA, rows top to bottom). The sphere's true
// outline comes from the frame's camera: the circle where the rays from the eye graze the sea, projected into
// the picture. Walking it, each point's profile across the outline (sea, then the atmosphere's bright rim
// glow, then space) gives where the drawn edge lies: halfway up from the sea to the glow's peak. A rim drawn
// in steps along the pixel grid puts that edge now before, now past the outline, a jitter of about half a
// drawn pixel; a smooth rim keeps it on a smooth curve.
namespace testing_support::rim {

struct Walk {
    std::size_t points = 0; // outline points walked
    std::size_t edges = 0;  // of them, where the sea met the sky (not land, a boat or a cloud)
    double meanOffset = 0;  // the drawn edge's mean distance outside the true outline (pixels)
    double jitter = 0; // its root mean square wander from its local mean (pixels), the worst tenth left out
};

inline double luminance(const std::vector<std::uint8_t>& rgba, std::uint32_t width, std::uint32_t height,
                        double x, double y)
{
    const double fx = std::clamp(x, 0.0, width - 1.001), fy = std::clamp(y, 0.0, height - 1.001);
    const auto x0 = static_cast<std::size_t>(fx), y0 = static_cast<std::size_t>(fy);
    const double ax = fx - static_cast<double>(x0), ay = fy - static_cast<double>(y0);
    const auto at = [&](std::size_t px, std::size_t py) {
        const std::uint8_t* p = &rgba[(py * width + px) * 4];
        return double(p[0]) + p[1] + p[2];
    };
    return (at(x0, y0) * (1 - ax) + at(x0 + 1, y0) * ax) * (1 - ay) +
           (at(x0, y0 + 1) * (1 - ax) + at(x0 + 1, y0 + 1) * ax) * ay;
}

// The true outline's points in picture pixels (pixel centres at half-integers).
inline std::vector<kit::Float2> outline(const velmora::DazirUniforms& u, std::uint32_t width,
                                        std::uint32_t height, std::size_t count)
{
    const kit::Float3 eye = u.camera.xyz();
    const float d2 = kit::dot(eye, eye);
    const kit::Float3 axis = eye / std::sqrt(d2);
    const kit::Float3 side = kit::normalize(
        kit::cross(axis, std::abs(axis.y) < 0.9f ? kit::Float3{0, 1, 0} : kit::Float3{1, 0, 0}));
    const kit::Float3 up = kit::cross(axis, side);
    const kit::Float3 centre = eye / d2;
    const float radius = std::sqrt(1 - 1 / d2);
    std::vector<kit::Float2> points;
    for (std::size_t i = 0; i < count; ++i) {
        const float a = 2 * std::numbers::pi_v<float> * static_cast<float>(i) / static_cast<float>(count);
        const kit::Float3 p = centre + (side * std::cos(a) + up * std::sin(a)) * radius;
        const kit::Float4 clip = velmora::DazirMatrix::transform(u.viewProjection, kit::Float4(p, 1));
        points.push_back({(clip.x / clip.w * 0.5f + 0.5f) * static_cast<float>(width),
                          (0.5f - clip.y / clip.w * 0.5f) * static_cast<float>(height)});
    }
    return points;
}

inline Walk walk(const std::vector<std::uint8_t>& rgba, std::uint32_t width, std::uint32_t height,
                 const velmora::DazirUniforms& u, std::size_t count = 1440)
{
    const std::vector<kit::Float2> rim = outline(u, width, height, count);
    kit::Float2 middle{0, 0};
    for (const kit::Float2 p : rim) {
        middle = middle + p / static_cast<float>(count);
    }
    constexpr double step = 0.25, reach = 6;
    std::vector<std::optional<double>> edges(count);
    for (std::size_t i = 0; i < count; ++i) {
        const kit::Float2 along = rim[(i + 1) % count] - rim[(i + count - 1) % count];
        kit::Float2 normal = kit::normalize(kit::Float2{along.y, -along.x});
        if (kit::dot(normal, rim[i] - middle) < 0) {
            normal = normal * -1.0f;
        }
        std::vector<double> profile;
        for (double t = -reach; t <= reach + 1e-9; t += step) {
            profile.push_back(
                luminance(rgba, width, height, rim[i].x + normal.x * t, rim[i].y + normal.y * t));
        }
        const auto index = [](double t) { return static_cast<std::size_t>(std::lround((t + reach) / step)); };
        double sea = 0;
        for (std::size_t k = index(-6); k <= index(-4.5); ++k) {
            sea += profile[k] / static_cast<double>(index(-4.5) - index(-6) + 1);
        }
        const auto peak = std::max_element(profile.begin() + index(-3), profile.begin() + index(3) + 1);
        if (*peak - sea < 60) {
            continue; // no bright rim over dark sea here: land, a boat or a cloud stands at the outline
        }
        const double half = (sea + *peak) / 2;
        for (std::size_t k = index(-4) + 1; profile.begin() + k <= peak; ++k) {
            if (profile[k - 1] < half && profile[k] >= half) {
                edges[i] = -reach + step * (static_cast<double>(k - 1) +
                                            (half - profile[k - 1]) / (profile[k] - profile[k - 1]));
                break;
            }
        }
    }
    Walk result;
    result.points = count;
    std::vector<double> wander;
    for (std::size_t i = 0; i < count; ++i) {
        if (!edges[i]) {
            continue;
        }
        ++result.edges;
        result.meanOffset += *edges[i];
        double sum = 0;
        int near = 0;
        for (int j = -8; j <= 8; ++j) {
            const auto k = static_cast<std::size_t>(static_cast<long>(i + count) + j) % count;
            if (const auto& e = edges[k]) {
                sum += *e;
                ++near;
            }
        }
        wander.push_back(std::abs(*edges[i] - sum / near));
    }
    if (result.edges == 0) {
        return result;
    }
    result.meanOffset /= static_cast<double>(result.edges);
    std::sort(wander.begin(), wander.end());
    wander.resize(wander.size() - wander.size() / 10);
    double squares = 0;
    for (const double w : wander) {
        squares += w * w;
    }
    result.jitter = std::sqrt(squares / static_cast<double>(wander.size()));
    return result;
}

} // namespace testing_support::rim
