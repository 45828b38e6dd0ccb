/*
 * Lays out the echo bay and finds a place for it at sea. The day rows are computed once, relative
 * to a home direction; candidate homes spread over the sphere are then tried in order, and the
 * first whose layout is accepted and hangs wholly over open water is returned. If none passes, it
 * throws. The search uses no randomness, so the same world and day count lead to the same bay.
 */
#include "EchoLayoutContent.hpp"

#include "ContentMath.hpp"
#include "WorldMeshContent.hpp"

#include "velmora/world/planet/DazirGeometry.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <stdexcept>

namespace dazir_content {

namespace {

using kit::Float3;
using velmora::DazirEchoLayout;

constexpr float slotSpacing = 0.0105f; // floats of one rope stay ≥ 0.0097 apart, jitter included
constexpr float rowGap = 0.0125f;      // rows stay ≥ 0.0109 apart, meander included
// Radii are angles in radians, seen from the planet's centre.
constexpr float firstRadius = 0.03f;
constexpr float meanderAmplitude = 0.0008f;
constexpr float meanderWavelength = 0.09f;

// The day rows: each row a ring around home, filled day by day with a gap before the ring closes.
std::vector<std::vector<float>> dayRows(int days)
{
    std::vector<std::vector<float>> rows;
    int row = 0;
    while (static_cast<int>(rows.size()) < days) {
        const float radius = firstRadius + rowGap * static_cast<float>(row);
        // The angle around home that covers slotSpacing on a ring of this radius: a ring at angle
        // r has radius sin(r) on the unit sphere.
        const float step = slotSpacing / std::sin(radius);
        // One day takes six steps, and the -1 leaves at least one day's arc open. Row 0 has step
        // 0.350, so 2.99 days would fit, floored to 2, and it holds 1; row 1 has step 0.247, 4.24
        // days, and holds 3.
        const int capacity = static_cast<int>(std::floor(2 * std::numbers::pi_v<float> / (6 * step))) - 1;
        for (int k = 0; k < capacity && static_cast<int>(rows.size()) < days; ++k) {
            // Row number, ring radius, the day's starting angle and the step between its places.
            rows.push_back({static_cast<float>(row), radius, 6 * step * static_cast<float>(k), step});
        }
        ++row;
    }
    return rows;
}

bool allOverOpenWater(const DazirEchoLayout& layout,
                      std::span<const velmora::DazirEcosystemMotion::Bounds> coasts)
{
    for (std::size_t day = 0; day < layout.days().size(); ++day) {
        for (int ordinal = 0; ordinal < 6; ++ordinal) {
            // Tries both ends and the middle of the jitter, 18 placements a day; a place the
            // layout cannot supply counts as a failure.
            for (const double jitter : {0.0, 0.5, 1.0}) {
                const auto placement = layout.placement({static_cast<std::int64_t>(day), ordinal, jitter});
                if (!placement || !hangsOverOpenWater(placement->anchor, coasts)) {
                    return false;
                }
            }
        }
    }
    return true;
}

} // namespace

DazirEchoLayout::Table makeEchoLayout(int days)
{
    DazirEchoLayout::Table table;
    table.slotSpacing = slotSpacing;
    table.meander = {meanderAmplitude, meanderWavelength};
    table.days = dayRows(days);
    const velmora::DazirMesh world = makeWorldMesh();
    const auto coasts = velmora::DazirEcosystemMotion::makeCoastalBounds(world.vertices, world.indices);
    constexpr int candidates = 400;
    for (int i = 0; i < candidates; ++i) {
        // Even steps in height cut the sphere into bands of equal area, and about 137.5 degrees of
        // turn between candidates keeps them from lining up. The half step avoids the poles
        // themselves.
        const float z = 1 - 2 * (static_cast<float>(i) + 0.5f) / candidates;
        const float r = std::sqrt(std::max(0.0f, 1 - z * z));
        const float theta = static_cast<float>(i) * 2.3999632f;
        const Float3 home = kit::normalize({r * std::cos(theta), z, r * std::sin(theta)});
        const auto frame = velmora::DazirGeometry::SurfaceFrame::at(home);
        table.home = asList(home);
        table.east = asList(frame.tangent);
        table.north = asList(frame.bitangent);
        // Both points are turned away from home by less than firstRadius, so they lie inside the
        // innermost row.
        const Float3 dock = kit::normalize(home * std::cos(0.018f) - frame.tangent * std::sin(0.018f));
        const Float3 bottle = kit::normalize(home * std::cos(0.012f) + frame.bitangent * std::sin(0.012f));
        table.dockEnd = asList(dock);
        table.bottle = asList(bottle);
        const auto layout = DazirEchoLayout::make(table);
        if (layout && allOverOpenWater(*layout, coasts)) {
            return table;
        }
    }
    throw std::runtime_error("no stretch of open sea holds the echo bay");
}

bool hangsOverOpenWater(Float3 anchor, std::span<const velmora::DazirEcosystemMotion::Bounds> coasts)
{
    const Float3 d = kit::normalize(anchor);
    if (groundWithContinents(d) > -0.012f) {
        return false;
    }
    return std::none_of(coasts.begin(), coasts.end(), [&](const velmora::DazirEcosystemMotion::Bounds& box) {
        // Compares the anchor as given, not the normalised d, so its height counts; a point on a
        // box face is inside.
        return anchor.x >= box.lower.x && anchor.x <= box.upper.x && anchor.y >= box.lower.y &&
               anchor.y <= box.upper.y && anchor.z >= box.lower.z && anchor.z <= box.upper.z;
    });
}

} // namespace dazir_content
