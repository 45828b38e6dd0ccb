/*
 * Searches the home island for the cove's arrival curve and its slots, and packs both into one
 * layout table. makeKeepsakeLayout gathers what the curve must avoid, tries bearings around the
 * island until one gives a clear curve, and only then picks slots on land, because they are sorted
 * by distance from the landing found first. The searches step through fixed sequences and draw no
 * random numbers. Too little room for either part ends in an exception, not a partial table.
 */
#include "KeepsakeLayoutContent.hpp"

#include "ContentMath.hpp"
#include "WorldMeshContent.hpp"

#include "velmora/world/planet/DazirGeometry.hpp"
#include "velmora/world/catalog/DazirLandmarkPlacement.hpp"

#include <algorithm>
#include <cmath>
#include <numeric>
#include <stdexcept>

namespace dazir_content {

namespace {

using kit::Float3;
using velmora::DazirKeepsakeLayout;

constexpr float twoPi = 6.2831853f;
constexpr int bearings = 72;
constexpr float propClearance = 0.012f;   // beyond a slot's reach, from a prop's foot
constexpr float anchorClearance = 0.015f; // beyond a slot's reach, from a catalog asset on land
constexpr float slotLandHeight = 0.004f;  // a slot stands on ground at least this high

// The point at angular distance `angle` from `centre` towards `bearing` in the centre's surface frame.
Float3 around(Float3 centre, float angle, float bearing)
{
    // Bearing 0 runs along the tangent and a quarter turn along the bitangent. With a unit centre
    // the sine and cosine blend stays on the unit sphere, and the normalize takes out rounding.
    const auto frame = velmora::DazirGeometry::SurfaceFrame::at(centre);
    const Float3 towards = frame.tangent * std::cos(bearing) + frame.bitangent * std::sin(bearing);
    return kit::normalize(centre * std::cos(angle) + towards * std::sin(angle));
}

// What the arrival curve must miss, gathered once and reused for each bearing tried: single points
// for the echo places, boxes for the sea stacks.
struct Obstacles {
    std::vector<Float3> echo;
    std::vector<velmora::DazirCameraClearance::Bounds> stacks;
};

// Samples run at k / 128, so both ends of the curve are included. One sample over ground at or
// above -0.004, or nearer than 0.02 to an obstacle, rejects the whole curve.
bool curveIsClear(const DazirKeepsakeLayout& layout, const Obstacles& obstacles)
{
    for (int k = 0; k < coveCurveSamples; ++k) {
        const Float3 p = layout.path(static_cast<float>(k) / (coveCurveSamples - 1));
        if (groundWithContinents(p) >= coveWaterDepth) {
            return false;
        }
        for (const Float3& place : obstacles.echo) {
            if (kit::length(place - p) < coveCurveClearance) {
                return false;
            }
        }
        for (const auto& box : obstacles.stacks) {
            if (distanceToBox(p, box.lower, box.upper) < coveCurveClearance) {
                return false;
            }
        }
    }
    return true;
}

// The first bearing whose shore gives a curve in from the open sea that keeps clear of everything.
std::optional<DazirKeepsakeLayout::Table> arrival(Float3 centre, const Obstacles& obstacles)
{
    DazirKeepsakeLayout::Table table;
    for (int b = 0; b < bearings; ++b) {
        const float bearing = twoPi * static_cast<float>(b) / bearings;
        float shore = 0.02f;
        // Walks outward until the ground drops below the water depth. A shore at 0.3 puts the
        // landing at 0.306, the bend at 0.356, the offshore point at 0.446 and the cove at 0.15.
        // If no water turns up, the walk ends near 0.6 and the depth check on the curve decides.
        while (shore < 0.6f && groundWithContinents(around(centre, shore, bearing)) >= coveWaterDepth) {
            shore += 0.002f;
        }
        const float landingAngle = shore + 0.006f;
        table.landing = asList(around(centre, landingAngle, bearing));
        table.bend = asList(around(centre, landingAngle + 0.05f, bearing + 0.12f));
        table.offshore = asList(around(centre, landingAngle + 0.14f, bearing + 0.05f));
        table.cove = asList(around(centre, shore * 0.5f, bearing));
        // Slots are added only after an arrival is found, so make has to accept a table without
        // them here.
        const auto layout = DazirKeepsakeLayout::make(table);
        if (layout && curveIsClear(*layout, obstacles)) {
            return table;
        }
    }
    return std::nullopt;
}

// Candidate slots on a golden-angle spiral about the island's centre, kept where the land is high enough
// and nothing else stands.
std::vector<Float3> slotPoints(Float3 centre, std::span<const Float3> landAnchors)
{
    const std::vector<WorldProp> props = planWorldProps();
    std::vector<Float3> kept;
    constexpr int candidates = 6000;
    for (int i = 0; i < candidates; ++i) {
        // The square root spreads candidates evenly by area: the first lies about 0.002 from the
        // centre, the last just under 0.25.
        const float angle = 0.25f * std::sqrt((static_cast<float>(i) + 0.5f) / candidates);
        const Float3 d = around(centre, angle, 2.3999632f * static_cast<float>(i));
        const float h = groundWithContinents(d);
        // The negated test also skips a height that is not a number.
        if (!(h > slotLandHeight)) {
            continue;
        }
        // p is the foot on the ground, with the sea at radius 1, so the distances below are
        // straight chords that include height.
        const Float3 p = d * (1 + h);
        // A prop of size 0.02 needs 0.008 + 0.012 + 0.01 = 0.03 between its foot and the slot's.
        const bool nearProp = std::any_of(props.begin(), props.end(), [&](const WorldProp& prop) {
            return kit::length(prop.foot - p) < coveSlotReach + propClearance + 0.5f * prop.size;
        });
        const bool nearAnchor = std::any_of(landAnchors.begin(), landAnchors.end(), [&](Float3 a) {
            return kit::length(a - p) < coveSlotReach + anchorClearance;
        });
        // Two reaches plus a small gap, 0.017, keep slots from overlapping. Earlier candidates
        // win, so slots fill from the centre outward.
        const bool nearSlot = std::any_of(kept.begin(), kept.end(), [&](Float3 q) {
            return kit::length(q - p) < 2 * coveSlotReach + 0.001f;
        });
        if (!nearProp && !nearAnchor && !nearSlot) {
            kept.push_back(p);
        }
    }
    return kept;
}

} // namespace

float distanceToBox(Float3 p, Float3 lower, Float3 upper)
{
    // Each axis adds only the gap outside the box: with p.x at 0.5 and a box from 1 to 2, dx is
    // 0.5, and between the faces it is 0.
    const float dx = std::max({lower.x - p.x, 0.0f, p.x - upper.x});
    const float dy = std::max({lower.y - p.y, 0.0f, p.y - upper.y});
    const float dz = std::max({lower.z - p.z, 0.0f, p.z - upper.z});
    return std::sqrt(dx * dx + dy * dy + dz * dz);
}

std::vector<Float3> landAnchors(const velmora::CatalogManifest& manifest)
{
    std::vector<Float3> anchors;
    for (const auto& asset : manifest.assets) {
        // Assets in other zones, or without exactly three anchor numbers, are passed over without
        // an error.
        if (asset.zone == "land" && asset.anchor.size() == 3) {
            anchors.push_back({asset.anchor[0], asset.anchor[1], asset.anchor[2]});
        }
    }
    return anchors;
}

std::vector<Float3> echoPlaces(const velmora::DazirEchoLayout& echo)
{
    std::vector<Float3> places;
    places.reserve(echo.days().size() * velmora::DazirEchoLayout::placesPerDay);
    for (std::size_t day = 0; day < echo.days().size(); ++day) {
        for (int ordinal = 0; ordinal < velmora::DazirEchoLayout::placesPerDay; ++ordinal) {
            if (const auto placement = echo.placement({static_cast<std::int64_t>(day), ordinal, 0.5})) {
                places.push_back(placement->anchor);
            }
        }
    }
    return places;
}

DazirKeepsakeLayout::Table makeKeepsakeLayout(const velmora::DazirEchoLayout& echo,
                                              std::span<const Float3> landAnchors)
{
    namespace placement = velmora::DazirLandmarkPlacement;
    const Float3 centre = velmora::DazirGeometry::islands()[0].center;
    const Obstacles obstacles{echoPlaces(echo),
                              placement::obstacles(placement::instances(placement::sites()), 0)};
    auto table = arrival(centre, obstacles);
    if (!table) {
        throw std::runtime_error("no shore of the home island takes the keepsake cove's arrival");
    }
    std::vector<Float3> points = slotPoints(centre, landAnchors);
    if (points.size() < coveSlotMinimumCount) {
        throw std::runtime_error("the home island holds too few keepsake slots");
    }
    const Float3 landing{table->landing[0], table->landing[1], table->landing[2]};
    // A point's length carries its ground height, so it is normalized to compare direction alone
    // with the landing. Ties keep their spiral order.
    std::stable_sort(points.begin(), points.end(), [&](Float3 a, Float3 b) {
        return kit::length(kit::normalize(a) - landing) < kit::length(kit::normalize(b) - landing);
    });
    // A slot stores unit direction, distance from the planet's centre, reach and yaw. The yaw
    // advances by the golden angle and wraps at two pi, so successive slots face different ways:
    // slot 3 gets 7.200 - 6.283, about 0.917.
    for (std::size_t i = 0; i < points.size(); ++i) {
        const Float3 n = kit::normalize(points[i]);
        const float yaw = std::fmod(2.3999632f * static_cast<float>(i), twoPi);
        table->slots.push_back({n.x, n.y, n.z, kit::length(points[i]), coveSlotReach, yaw});
    }
    return *table;
}

} // namespace dazir_content
