/*
 * Computes the model matrix, animation input and bounding sphere of every plant and butterfly for
 * one moment in time. The presentation yields patches, each naming a slot and a growth value; the
 * growth becomes a stage, and the stage scales the items of that slot. Butterflies come last and
 * use the plants of the presentation's current slot as perches. Nothing is remembered between
 * calls except the capacity of the caller's vectors, so the same inputs and time give the same
 * result.
 */
#include "velmora/world/growth/DazirGrowthPlacement.hpp"

#include "tessavin/world/WorldGrowth.hpp"

#include <algorithm>
#include <cmath>

namespace velmora::DazirGrowthPlacement {

namespace {

using kit::Float3;

// Plants below this share of their height are left out, which also keeps matrices with a zero
// scale from being made.
constexpr float smallestGrowth = 0.004f;

// Expects a unit vector. The reference axis changes near the y axis, where a cross product with y
// would shrink towards zero and could not be normalized. For up = (0, 1, 0) the reference is x,
// and the result is t = (0, 0, 1) and b = (1, 0, 0).
std::pair<Float3, Float3> tangents(Float3 up)
{
    const Float3 r = std::abs(up.y) > 0.96f ? Float3{1, 0, 0} : Float3{0, 1, 0};
    const Float3 t = kit::normalize(kit::cross(r, up));
    return {t, kit::normalize(kit::cross(up, t))};
}

kit::Float4x4 columns(Float3 a, Float3 b, Float3 c, Float3 origin)
{
    kit::Float4x4 m;
    m.columns[0] = {a.x, a.y, a.z, 0};
    m.columns[1] = {b.x, b.y, b.z, 0};
    m.columns[2] = {c.x, c.y, c.z, 0};
    m.columns[3] = {origin.x, origin.y, origin.z, 1};
    return m;
}

void placePatch(const Inputs& in, const tessavin::WorldGrowthPresentation::Patch& patch, float time,
                std::vector<DazirGrowthInstance>& out)
{
    const tessavin::WorldGrowthStage stage = tessavin::WorldGrowth::stage(patch.growth);
    const auto& items = in.layout->slots[static_cast<std::size_t>(patch.slot)].items;
    for (std::size_t j = 0; j < items.size(); ++j) {
        const DazirGrowthLayout::Item& item = items[j];
        // Two steps of indexing: the item holds a layout species, speciesMesh turns it into a
        // manifest species, and kinds and unitRadius are indexed by the latter.
        const int mesh = in.speciesMesh[static_cast<std::size_t>(item.species)];
        const bool tree = in.kinds[static_cast<std::size_t>(mesh)] == Kind::tree;
        const auto g = static_cast<float>(tree ? stage.trees : stage.flowers);
        if (g < smallestGrowth) {
            continue;
        }
        // For plants other than trees the amplitude falls as the bloom rises: a bloom of 0.25
        // leaves 0.75.
        const float amplitude = tree ? 1.0f : 1.0f - static_cast<float>(stage.bloom);
        const float h = item.height * g;
        const auto [a, b] = frame(item.up, item.heading);
        // A growing plant is proportionally narrower than a grown one.
        const float m = g >= 1 ? 1.0f : 0.75f + 0.25f * g;
        DazirGrowthInstance instance;
        instance.mesh = mesh;
        instance.model = columns(a * (h * m), b * (h * m), item.up * h, item.base);
        // The slot and item offsets keep neighbours from moving in step: item 3 of slot 2 runs 6.2
        // + 5.1 = 11.3 ahead of the time passed in.
        instance.motion = {time + 3.1f * static_cast<float>(patch.slot) + 1.7f * static_cast<float>(j), 0,
                           amplitude, 0};
        instance.center = item.base + item.up * (h / 2);
        // Scaled by the height, not by the narrower width, so a young plant's sphere is rather too
        // large than too small.
        instance.radius = h * in.unitRadius[static_cast<std::size_t>(mesh)];
        out.push_back(instance);
    }
}

} // namespace

Kind kind(const std::string& text)
{
    return text == "tree" ? Kind::tree : text == "butterfly" ? Kind::butterfly : Kind::flower;
}

// A heading of 0 returns the tangents unchanged; a quarter turn returns -b and t.
std::pair<Float3, Float3> frame(Float3 up, float heading)
{
    const auto [t, b] = tangents(up);
    const float c = std::cos(heading), s = std::sin(heading);
    return {t * c - b * s, t * s + b * c};
}

// The pose follows from the index and the time alone, so no flight state has to be kept. The
// points must not be empty, because their count is used as a divisor.
DazirGrowthInstance butterfly(int index, std::span<const Float3> points, int mesh, float unitRadius,
                              float presence, float time)
{
    const auto i = static_cast<float>(index);
    const auto count = static_cast<long long>(points.size());
    const auto point = [&](long long k) {
        // The second remainder brings negative hops back into range: with five points, k = -1
        // gives 4.
        const Float3 p = points[static_cast<std::size_t>(((k % count) + count) % count)];
        const auto [t, b] = tangents(kit::normalize(p));
        // The angle uses the unwrapped k, so a later visit to the same perch lands on another spot
        // around it. One hop's end is computed with the same k as the next hop's start, which
        // keeps the path unbroken.
        const float alpha = 2.1f * static_cast<float>(k) + 2.6f * i;
        return p + (t * std::cos(alpha) + b * std::sin(alpha)) * 0.0045f;
    };
    // A hop lasts 7.5 units of time, and the index shifts its start. Butterfly 0 at time 15 has
    // phi = 2.17: it is in hop 2, 0.17 of the way through, and still resting.
    const float phi = time / 7.5f + 0.53f * i + 0.17f;
    const float k = std::floor(phi);
    const auto hop = static_cast<long long>(k);
    const Float3 a = point(hop), b = point(hop + 1);
    const Float3 n = kit::normalize(a + b);
    const Float3 d = b - a;
    float heading = i;
    // When the two spots nearly coincide there is no direction to take a heading from, and the
    // index serves instead.
    if (kit::length(d) > 0.000001f) {
        const auto [t, bt] = tangents(n);
        heading = std::atan2(-kit::dot(d, t), kit::dot(d, bt));
    }
    // Rest at A for the first 35 % of each hop, then fly to B.
    const float f = std::clamp((phi - k - 0.35f) / 0.65f, 0.0f, 1.0f);
    // Eases in and out, so the flight starts and ends without a jerk. At 0.675 of a hop f is 0.5,
    // and so is e.
    const float e = f * f * (3 - 2 * f);
    // The terms are extra height while presence is low, a constant hover, an arc highest in
    // mid-flight and a small bobbing. At full presence and mid-flight this is 0.0035 + 0.006 =
    // 0.0095, give or take 0.0012.
    const float lift = (1 - presence) * 0.03f + 0.0035f + 0.006f * std::sin(3.1415925f * e) +
                       0.0012f * std::sin(3.7f * time + 1.9f * i);
    const Float3 x = a + d * e + n * lift;
    // The lower limit keeps the scale above zero, so the matrix stays invertible.
    const float s = 0.0095f * std::max(presence, 0.001f);
    const auto [c0, c1] = frame(n, heading);
    DazirGrowthInstance instance;
    instance.mesh = mesh;
    instance.model = columns(c0 * s, c1 * s, n * s, x);
    instance.motion = {time + 0.37f * i, 0, 1, 0};
    instance.center = x;
    instance.radius = unitRadius * s;
    return instance;
}

void instances(const Inputs& in, const tessavin::WorldGrowthPresentation& presentation, float time,
               Storage& storage, std::vector<DazirGrowthInstance>& out)
{
    out.clear();
    const auto slotCount = static_cast<int>(in.layout->slots.size());
    presentation.clusters(slotCount, storage.patches);
    for (const auto& patch : storage.patches) {
        placePatch(in, patch, time, out);
    }
    if (presentation.butterflies <= 0 || !presentation.slot || *presentation.slot >= slotCount ||
        in.butterflies.empty()) {
        return;
    }
    const auto& items = in.layout->slots[static_cast<std::size_t>(*presentation.slot)].items;
    // The layout refuses slots without items, so at least one perch results, as butterfly() needs.
    storage.perches.clear();
    for (const auto& item : items) {
        storage.perches.push_back(item.base + item.up * (0.9f * item.height)); // the full-grown height
    }
    // The stage decides how many butterflies there are, while the presentation's own value, passed
    // below as the presence, sets their size and height.
    const int n = tessavin::WorldGrowth::stage(presentation.growth).butterflies;
    for (int i = 0; i < n; ++i) {
        // The butterfly species take turns: with two of them, butterflies 0, 2 and 4 share the
        // first.
        const int mesh = in.butterflies[static_cast<std::size_t>(i) % in.butterflies.size()];
        out.push_back(butterfly(i, storage.perches, mesh, in.unitRadius[static_cast<std::size_t>(mesh)],
                                static_cast<float>(presentation.butterflies), time));
    }
}

} // namespace velmora::DazirGrowthPlacement
