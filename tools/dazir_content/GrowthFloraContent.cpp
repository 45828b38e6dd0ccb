/*
 * Makes the growth plants in two independent steps. makeGrowthFlora builds each species at two
 * levels of detail and packs the meshes into one pair of arrays, with the ranges noted in a
 * manifest. makeGrowthSlots chooses patches of land near the home island and fills them with
 * saplings and flowers. Both read the list in plans(), whose order decides the species numbers,
 * and the random numbers start from a fixed seed, so results repeat.
 */
#include "GrowthFloraContent.hpp"

#include "CatalogContent.hpp"
#include "CatalogMeshBuilder.hpp"
#include "ContentMath.hpp"
#include "WorldProp.hpp"
#include "velmora/world/planet/DazirGeometry.hpp"

#include <algorithm>
#include <cmath>
#include <functional>
#include <stdexcept>

namespace dazir_content {

namespace {

using kit::Float3;
using Look = CatalogMeshBuilder::Look;

// Ground height above the unit sphere, so the lowest plant stands 1.004 from the centre.
constexpr float growthLandHeight = 0.004f;
// A cosine: 0.8 accepts ground tilted by up to about 37 degrees.
constexpr float minimumUprightness = 0.8f; // the ground normal against the local vertical
constexpr float patchRadius = 0.0055f;     // a patch's plants stand this close to its centre
// More than twice patchRadius, so at this first spacing two patches' discs cannot overlap;
// makeGrowthSlots goes lower when land is short.
constexpr float patchSpacing = 0.0125f;    // between two patch centres
constexpr float plantSpacing = 0.0022f;    // between two plants of a patch

// Gives a still look; callers chain moving() onto it for the parts that sway or beat.
Look paint(Float3 colour, float roughness = 0.7f)
{
    Look look;
    look.colour = colour;
    look.material.x = roughness;
    return look;
}

// One entry of the species list. `kind` also steers makeGrowthSlots, which leaves out "butterfly".
struct SpeciesPlan {
    const char* id;
    const char* kind;
    std::function<void(CatalogMeshBuilder&)> build;
};

// Both shapes stand on z = 0 and reach one unit: the round crown tops out at 0.68 + 0.32, the
// highest conifer tier at 0.74 + 0.26.
void sapling(CatalogMeshBuilder& mesh, Float3 leaves, bool conifer)
{
    const Look bark = paint({0.36f, 0.25f, 0.16f}, 0.9f).moving(1, {0, 0, 0}, 1, 0.04f, 0.9f);
    // The crown sways about the same foot and at the same rate as the bark, but wider and with a
    // phase of 0.6, so the two are slightly out of step.
    const Look crown = paint(leaves, 0.8f).moving(1, {0, 0, 0}, 1, 0.05f, 0.9f, 0.6f);
    mesh.tube(bark, {0, 0, 0}, {0, 0, 0.5f}, 0.05f, 0.03f, 6);
    if (conifer) {
        for (int k = 0; k < 3; ++k) {
            // Tiers start at 0.30, 0.52 and 0.74 and are each 0.26 high, so each one ends 0.04
            // above the next one's base and no gap shows between them.
            const float z = 0.3f + 0.22f * static_cast<float>(k);
            const float r = 0.28f - 0.07f * static_cast<float>(k);
            const std::array<kit::Float2, 3> profile{{{r, z}, {r * 0.55f, z + 0.16f}, {0.01f, z + 0.26f}}};
            mesh.lathe(crown, {0, 0, 0}, {}, profile, 8, 3);
        }
    } else {
        mesh.ellipsoid(crown, {0, 0, 0.68f}, {0.3f, 0.3f, 0.32f}, {}, 8, 4);
        mesh.ellipsoid(crown, {0.12f, 0.05f, 0.52f}, {0.18f, 0.18f, 0.14f}, {}, 6, 3);
    }
}

// The stem ends where the flower's heart rises to one unit.
void flower(CatalogMeshBuilder& mesh, Float3 petals, int petalCount)
{
    constexpr float stemHeight = 0.91f;
    // Stem, petals and heart share pivot, amplitude, rate and phase. A difference in any of them
    // would let the bloom drift off its stem.
    const Look stem = paint({0.22f, 0.45f, 0.18f}).moving(1, {0, 0, 0}, 1, 0.06f, 1.3f);
    const Look bloom = paint(petals, 0.5f).moving(1, {0, 0, 0}, 1, 0.06f, 1.3f);
    const Look heart = paint({0.95f, 0.78f, 0.2f}, 0.5f).moving(1, {0, 0, 0}, 1, 0.06f, 1.3f);
    mesh.curve(stem, {0, 0, 0}, {0.05f, 0, stemHeight * 0.5f}, {0, 0, stemHeight}, 0.035f, 0.025f, 5, 3);
    mesh.ellipsoid(stem, {0.12f, 0, 0.22f}, {0.14f, 0.05f, 0.03f},
                   CatalogMeshBuilder::Axes{}.turned({0, 1, 0}, -0.5f), 6, 2);
    for (int p = 0; p < petalCount; ++p) {
        const float a = 2 * pi * static_cast<float>(p) / static_cast<float>(petalCount);
        const Float3 at{0.13f * std::cos(a), 0.13f * std::sin(a), stemHeight + 0.02f};
        // Turning each petal by its own angle points its long axis outwards. It spans 0.01 to 0.25
        // from the centre, and the heart, 0.06 wide, covers the inner tips.
        mesh.ellipsoid(bloom, at, {0.12f, 0.06f, 0.025f}, CatalogMeshBuilder::Axes{}.turned({0, 0, 1}, a), 6,
                       2);
    }
    mesh.ellipsoid(heart, {0, 0, stemHeight + 0.04f}, {0.06f, 0.06f, 0.05f}, {}, 6, 3);
}

void butterfly(CatalogMeshBuilder& mesh, Float3 wings)
{
    // The body lies along y and has no articulation, so it stays still while the wings beat.
    mesh.ellipsoid(paint({0.12f, 0.1f, 0.09f}), {0, 0, 0.06f}, {0.05f, 0.3f, 0.05f}, {}, 6, 3);
    for (const float side : {-1.0f, 1.0f}) {
        // Each wing beats about a pivot on its own side of the body.
        const Look wing = paint(wings, 0.5f).moving(5, {side * 0.05f, 0, 0.06f}, 1, 0.7f, 9.0f);
        // The forewing spans x from 0.05 to 0.71, so its root sits on the pivot and stays at the
        // body while the tip swings.
        mesh.ellipsoid(wing, {side * 0.38f, 0.06f, 0.07f}, {0.33f, 0.24f, 0.015f}, {}, 8, 2);
        mesh.ellipsoid(wing, {side * 0.26f, -0.22f, 0.07f}, {0.2f, 0.15f, 0.015f}, {}, 6, 2);
    }
}

// Built on the first call and kept for the run. The order is a rule, not a matter of taste:
// slotsAt takes the first two non-butterflies as saplings and the next three as flowers, so adding
// or moving a plant means changing those picks too.
const std::vector<SpeciesPlan>& plans()
{
    static const std::vector<SpeciesPlan> list = {
        {"round-sapling", "tree",
         [](CatalogMeshBuilder& m) {
             sapling(m, {0.24f, 0.5f, 0.2f}, false);
         }},
        {"spire-sapling", "tree",
         [](CatalogMeshBuilder& m) {
             sapling(m, {0.15f, 0.38f, 0.22f}, true);
         }},
        {"sun-daisy", "flower",
         [](CatalogMeshBuilder& m) {
             flower(m, {0.96f, 0.95f, 0.9f}, 8);
         }},
        {"sea-bell", "flower",
         [](CatalogMeshBuilder& m) {
             flower(m, {0.42f, 0.48f, 0.9f}, 5);
         }},
        {"ember-poppy", "flower",
         [](CatalogMeshBuilder& m) {
             flower(m, {0.92f, 0.3f, 0.18f}, 6);
         }},
        {"tide-blue", "butterfly",
         [](CatalogMeshBuilder& m) {
             butterfly(m, {0.25f, 0.5f, 0.95f});
         }},
        {"dune-amber", "butterfly",
         [](CatalogMeshBuilder& m) {
             butterfly(m, {0.95f, 0.62f, 0.18f});
         }},
    };
    return list;
}

// Adds one mesh to the end of the pack and returns where it lies there, with its bounding box.
velmora::GrowthFloraManifest::LOD append(velmora::CatalogPack& pack, const CatalogMeshBuilder& mesh)
{
    velmora::GrowthFloraManifest::LOD lod;
    // Must be read before the vertices are inserted. With 100 vertices already packed, the mesh's
    // index 3 becomes 103.
    const auto base = static_cast<std::uint32_t>(pack.vertices.size());
    lod.vertexOffset = base;
    lod.vertexCount = static_cast<std::int64_t>(mesh.vertices().size());
    lod.indexOffset = static_cast<std::int64_t>(pack.indices.size());
    lod.indexCount = static_cast<std::int64_t>(mesh.indices().size());
    // Start beyond any model's size, inside out, so the first vertex sets both corners.
    std::vector<double> low(3, 1e9), high(3, -1e9);
    for (const auto& v : mesh.vertices()) {
        const double xyz[3] = {v.position.x, v.position.y, v.position.z};
        for (int c = 0; c < 3; ++c) {
            low[c] = std::min(low[c], xyz[c]);
            high[c] = std::max(high[c], xyz[c]);
        }
    }
    lod.bounds = {low, high};
    pack.vertices.insert(pack.vertices.end(), mesh.vertices().begin(), mesh.vertices().end());
    for (const std::uint32_t index : mesh.indices()) {
        pack.indices.push_back(base + index); // the pack's indices are absolute
    }
    return lod;
}

// The ground point and its normal at a unit direction.
struct Ground {
    Float3 point;
    Float3 normal;
    float height = 0;
};

// Finds the normal from the ground itself: the cross product of two short spans across the point,
// one along each tangent direction.
Ground groundAt(Float3 direction)
{
    const Float3 d = kit::normalize(direction);
    const auto surface = [](Float3 u) {
        const Float3 n = kit::normalize(u);
        return n * (1 + worldGroundHeight(n));
    };
    // Near the y axis, within about 16 degrees, the cross product with y would shrink towards
    // zero, so x is used there.
    const Float3 r = std::abs(d.y) > 0.96f ? Float3{1, 0, 0} : Float3{0, 1, 0};
    const Float3 t = kit::normalize(kit::cross(r, d));
    const Float3 b = kit::cross(d, t);
    // Half the span of each difference. Features of the ground much smaller than this do not show
    // in the normal.
    constexpr float e = 0.0005f;
    Float3 n = kit::normalize(
        kit::cross(surface(d + t * e) - surface(d - t * e), surface(d + b * e) - surface(d - b * e)));
    // Keeps the normal on the outer side, which the uprightness test in slotsAt relies on.
    if (kit::dot(n, d) < 0) {
        n = n * -1.0f;
    }
    return {surface(d), n, worldGroundHeight(d)};
}

// Foot directions of the world props and catalog assets, on the unit sphere so clearOf can compare
// them whatever their height. It builds the whole catalog to read the anchors, so makeGrowthSlots
// calls it once.
std::vector<Float3> obstacles()
{
    std::vector<Float3> feet;
    for (const WorldProp& prop : planWorldProps()) {
        feet.push_back(kit::normalize(prop.foot));
    }
    for (const auto& asset : makeCatalog().manifest.assets) {
        // Assets without a three-number anchor have no foot to avoid.
        if (asset.anchor.size() == 3) {
            feet.push_back(kit::normalize(Float3{asset.anchor[0], asset.anchor[1], asset.anchor[2]}));
        }
    }
    return feet;
}

// Measures straight-line distance between unit directions, nearly the angle at these small sizes.
// An empty list is clear, and so is a point exactly `distance` away.
bool clearOf(Float3 d, const std::vector<Float3>& feet, float distance)
{
    return std::none_of(feet.begin(), feet.end(), [&](Float3 f) { return kit::length(f - d) < distance; });
}

// A small deterministic generator (the same numbers on every machine).
struct Sequence {
    std::uint32_t state;
    float next()
    {
        // Relies on unsigned arithmetic wrapping at 32 bits, which the language defines.
        state = state * 1664525u + 1013904223u;
        // Keeps the upper 24 bits, which a float holds exactly, so the result is at least 0 and
        // below 1. Callers depend on that: next() * 2 cast to an index is 0 or 1, not 2.
        return static_cast<float>(state >> 8) / 16777216.0f;
    }
};

// Nine numbers in a fixed order: species, point, normal, heading in radians, height.
std::vector<double> itemNumbers(int species, const Ground& g, float heading, float height)
{
    return {static_cast<double>(species),
            g.point.x,
            g.point.y,
            g.point.z,
            g.normal.x,
            g.normal.y,
            g.normal.z,
            heading,
            height};
}

} // namespace

GrowthFlora makeGrowthFlora()
{
    GrowthFlora flora;
    for (const SpeciesPlan& plan : plans()) {
        velmora::GrowthFloraManifest::Species species{plan.id, plan.kind, {}};
        // The fine level goes first, so lods[0] is the detailed mesh and lods[1] the coarse one.
        for (const auto detail : {CatalogMeshBuilder::Detail::fine, CatalogMeshBuilder::Detail::coarse}) {
            CatalogMeshBuilder mesh(detail);
            plan.build(mesh);
            species.lods.push_back(append(flora.pack, mesh));
        }
        flora.manifest.species.push_back(std::move(species));
    }
    flora.manifest.vertices = static_cast<std::int64_t>(flora.pack.vertices.size());
    // Counts both levels of detail of all species together.
    flora.manifest.triangles = static_cast<std::int64_t>(flora.pack.indices.size() / 3);
    return flora;
}

namespace {

// The slots found with patch centres `spacing` apart; fewer than `slotCount` when the land runs out.
velmora::DazirGrowthLayout::Table::Zone slotsAt(float spacing, int slotCount, const std::vector<int>& plants,
                                                const std::vector<Float3>& land,
                                                const std::vector<Float3>& feet)
{
    const auto& islands = velmora::DazirGeometry::islands();
    std::vector<Float3> centres;
    // Seeded afresh on each call, so a result depends on this call's arguments and not on the
    // spacings tried before it.
    Sequence random{0x6A0D5u};
    velmora::DazirGrowthLayout::Table::Zone zone{"islands", {}};
    for (const Float3 centre : land) {
        if (static_cast<int>(zone.slots.size()) == slotCount) {
            break;
        }
        // Land comes sorted nearest home first, so patches are claimed greedily outwards;
        // `centres` holds accepted patches, not rejected ones.
        if (!clearOf(centre, centres, spacing)) {
            continue;
        }
        const auto frame = velmora::DazirGeometry::SurfaceFrame::at(centre);
        const int wanted = 3 + static_cast<int>(random.next() * 4); // 3 … 6
        velmora::DazirGrowthLayout::Table::Zone::Slot slot;
        std::vector<Float3> placed;
        // The attempts are capped because on a narrow or steep strip the wanted number may never
        // fit.
        for (int attempt = 0; attempt < 40 && static_cast<int>(slot.items.size()) < wanted; ++attempt) {
            const float a = 2 * pi * random.next();
            // The square root spreads plants evenly over the disc: a draw of 0.25 lands at half
            // the radius, which encloses a quarter of the area. Without it they would crowd the
            // centre.
            const float distance = patchRadius * std::sqrt(random.next());
            const Float3 d = kit::normalize(
                centre + (frame.tangent * std::cos(a) + frame.bitangent * std::sin(a)) * distance);
            const Ground g = groundAt(d);
            // Plants stand on land, not on slopes too steep to hold them, clear of props and of each other.
            if (g.height < growthLandHeight || kit::dot(g.normal, d) < minimumUprightness ||
                !clearOf(d, feet, growthPropClearance) || !clearOf(d, placed, plantSpacing)) {
                continue;
            }
            // The sapling goes to the first plant that passes the tests, not the first attempt, so
            // each kept patch has one even when early attempts fail.
            const bool first = slot.items.empty();
            // Each patch has one sapling, the rest flowers.
            const int species = first ? plants[static_cast<std::size_t>(random.next() * 2)]
                                      : plants[2 + static_cast<std::size_t>(random.next() * 3)];
            // Saplings get 0.009 to 0.013, flowers 0.0035 to 0.005. Adding, dropping or reordering
            // a draw here changes the plants that follow.
            const float height = first ? 0.009f + 0.004f * random.next() : 0.0035f + 0.0015f * random.next();
            slot.items.push_back(itemNumbers(species, g, 2 * pi * random.next(), height));
            placed.push_back(d);
        }
        // Too sparse to keep: the patch is dropped and its centre not recorded, so a neighbouring
        // candidate can still use the ground.
        if (static_cast<int>(slot.items.size()) < 3) {
            continue;
        }
        int island = 0;
        // Assigns the patch to the island whose centre is closest; on a tie the earlier island
        // stays.
        float nearest = 1e9f;
        for (std::size_t k = 0; k < islands.size(); ++k) {
            const float distance = kit::length(islands[k].center - centre);
            if (distance < nearest) {
                nearest = distance;
                island = static_cast<int>(k);
            }
        }
        slot.island = island;
        // Goes by the plants that found room, not by the number wanted: a patch that wanted 6 and
        // placed 4 is a grove.
        slot.kind = slot.items.size() >= 5 ? "meadow" : "grove";
        zone.slots.push_back(std::move(slot));
        centres.push_back(centre);
    }
    return zone;
}

} // namespace

// Gathers the land once, then looks for the widest patch spacing that yields exactly slotCount
// slots, and throws if none does.
velmora::DazirGrowthLayout::Table makeGrowthSlots(int slotCount)
{
    velmora::DazirGrowthLayout::Table table;
    std::vector<int> plants;
    for (const SpeciesPlan& plan : plans()) {
        if (std::string(plan.kind) != "butterfly") {
            // Records the position in table.species, which skips butterflies, so it matches the
            // species number written into the items.
            plants.push_back(static_cast<int>(table.species.size()));
            table.species.emplace_back(plan.id);
        }
    }
    const Float3 home = velmora::DazirGeometry::islands()[0].center;
    const std::vector<Float3> feet = obstacles();

    // Candidate patch centres on a fine even spread over the sphere, nearest the home island first.
    constexpr int candidates = 400'000;
    std::vector<Float3> land;
    for (int i = 0; i < candidates; ++i) {
        const float z = 1 - 2 * (static_cast<float>(i) + 0.5f) / candidates;
        const float r = std::sqrt(std::max(0.0f, 1 - z * z));
        const float theta = static_cast<float>(i) * 2.3999632f;
        const Float3 d{r * std::cos(theta), z, r * std::sin(theta)};
        // Centres must lie 0.002 higher than a plant needs, which leaves more room for the plants
        // around them. The height test comes first and spares most of the sphere's water the scan
        // over all feet.
        if (worldGroundHeight(d) >= growthLandHeight + 0.002f && clearOf(d, feet, growthPropClearance)) {
            land.push_back(d);
        }
    }
    // A stable sort keeps equally distant candidates in their original order, so the layout does
    // not depend on the sort's inner workings.
    std::stable_sort(land.begin(), land.end(),
                     [&](Float3 a, Float3 b) { return kit::length(a - home) < kit::length(b - home); });

    // The land is finite: patches stand closer together until the slots fit.
    for (const float spacing : {patchSpacing, 0.011f, 0.0095f, 0.008f, 0.007f, 0.006f, 0.005f}) {
        // Each spacing starts over with no patches; a zone that falls short is thrown away, not
        // topped up.
        auto zone = slotsAt(spacing, slotCount, plants, land, feet);
        if (static_cast<int>(zone.slots.size()) == slotCount) {
            table.zones.push_back(std::move(zone));
            return table;
        }
    }
    throw std::runtime_error("the islands do not hold " + std::to_string(slotCount) + " growth slots");
}

} // namespace dazir_content
