/*
 * Fills the caller's array with the cloud cells of one frame, computed afresh from the inputs.
 * Each cell gets two repeatable seeds, a drifting direction, a presence that depends on coverage,
 * and a shape set by its kind. The seeds are the same on every call, so a cell keeps its character
 * from frame to frame while the evolution clock moves it.
 */
#include "velmora/world/planet/DazirCloudCells.hpp"

#include "kit/foundation/Numeric.hpp"
#include "kit/simd/Simd.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace velmora::DazirCloudCells {

namespace {

constexpr std::size_t firstHighCell = 18;

bool isStormCell(std::size_t i)
{
    // Picks cells 0, 5, 10 and 15; the high cells from 18 on are never storm cells.
    return i == 0 || (i < firstHighCell && i % 5 == 0);
}

// Where cell i sits before drift: the storm direction for cell 0, else a Fibonacci-sphere point nudged
// sideways as the clouds evolve.
kit::Float3 cellDirection(std::size_t i, float seedU, float evolution)
{
    if (i == 0) {
        return kit::normalize(kit::Float3{-0.48f, 0.38f, 0.78f});
    }
    // Spreads y evenly between the poles: cell 1 lies at 0.875 and cell 23 at about −0.958. The
    // angle below is the golden angle in radians.
    const float y = 1 - (2 * static_cast<float>(i) + 1) / static_cast<float>(count);
    const float r = std::sqrt(1 - y * y);
    const float angle = 2.39996f * static_cast<float>(i);
    const kit::Float3 p{std::cos(angle) * r, y, std::sin(angle) * r};
    // Close to a pole the y axis is nearly parallel to p and their cross product would shrink
    // towards zero, so the x axis is used there. Among these cells that applies to cell 23 alone.
    const kit::Float3 up = std::abs(y) > 0.95f ? kit::Float3{1, 0, 0} : kit::Float3{0, 1, 0};
    const kit::Float3 tangent = kit::normalize(kit::cross(up, p));
    return kit::normalize(p +
                          tangent * (0.055f * std::sin(19 * seedU + evolution * (0.15f * seedU + 0.16f))));
}

} // namespace

void build(const Inputs& inputs, List& cells)
{
    const float amount = std::clamp(inputs.amount, 0.25f, 1.75f);
    const float size = std::clamp(inputs.size, 0.55f, 1.6f);
    const float evolution = inputs.climateEvolution * std::max(inputs.evolution, 0.0f);
    const float coverage = inputs.coverage;
    const float storm = inputs.storm;
    // Both counters restart on each call and step once per cell, so inserting or skipping a step
    // would reseed all later cells.
    std::uint32_t counterU = 7185;
    std::uint32_t counterV = 53130;
    for (std::size_t i = 0; i < count; ++i) {
        const float seedU = static_cast<float>(counterU) / 65535.0f;
        const float seedV = static_cast<float>(counterV) / 65535.0f;
        counterU = (counterU + 31153) % 65536;
        counterV = (counterV + 31153) % 65536;
        const bool high = i >= firstHighCell;
        const float kind = high ? 1.0f : isStormCell(i) ? 2.0f : 0.0f;

        const kit::Float3 direction = cellDirection(i, seedU, evolution);
        const float wobble = std::sin(27 * seedU + evolution * (0.25f * seedU + 0.4f));
        // A larger seed needs more cloud before its cell appears. A low cell with seedU 0.5 starts
        // at a coverage times amount of 0.36 and is full at 0.65. High cells start from 0.2, so
        // some show under a clear sky.
        float presence =
            high ? kit::smoothstep<float>(seedU - 0.24f, seedU + 0.20f, 0.2f + 0.7f * coverage * amount)
                 : kit::smoothstep<float>(seedU - 0.14f, seedU + 0.15f, coverage * amount);
        if (i == 0) {
            // The storm cell appears with the storm even when coverage alone would leave it out.
            presence = std::max(presence, storm);
        }
        const float sizeWobble = 0.9f + 0.17f * std::sin(12 * seedV + evolution * (0.15f * seedU + 0.26f));
        const float base = (0.08f + 0.09f * seedV) * size * sizeWobble * (1 + 0.65f * coverage * coverage);

        kit::Float3 shape;
        float lift = 0;
        float density = 0;
        if (high) {
            shape = {1.75f * base, 0.012f * size, 0.75f * base};
            lift = 0.13f;
            density = 0.36f;
        } else {
            shape = {base, (0.038f + 0.029f * seedU) * size, (0.7f + 0.28f * seedU) * base};
            if (kind > 1.5f) {
                shape.y *= 1 + 0.65f * storm;
            }
            lift = 0.027f * seedV;
            density = 0.86f + 0.4f * coverage;
        }
        const kit::Float3 centre = direction * (1 + inputs.altitude + lift);
        const float bound = std::sqrt((1.4f * shape.x) * (1.4f * shape.x) + shape.z * shape.z +
                                      (1.7f * shape.y) * (1.7f * shape.y));
        DazirCloudCell& cell = cells[i];
        // The wobble factor runs from 0.2 to 1, so a present cell thins out but never vanishes by
        // it.
        cell.centerDensity = {centre.x, centre.y, centre.z, density * (0.6f + 0.4f * wobble) * presence};
        cell.shape = {shape.x, shape.y, shape.z, kind};
        cell.detail = {seedU, evolution * (0.19f * seedU + 0.2f), bound, high ? 0.62f : 0.27f};
    }
}

} // namespace velmora::DazirCloudCells
