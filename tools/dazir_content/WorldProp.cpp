/*
 * Decides where the world's props stand and builds their triangles. Planning draws from one seeded
 * stream, tests candidate directions against the ground height and the props already placed, and
 * yields a flat list of records. Building then takes one record at a time, picks the shape by its
 * kind and stamps the same anchor and motion on all its vertices. Directions are unit vectors from
 * the planet's centre and heights are fractions of its radius, with sea level at 0. The planning
 * steps run in a fixed order, since later ones depend on the draws and placements of earlier ones.
 */
#include "WorldProp.hpp"

#include "ContentMath.hpp"
#include "MeshWinding.hpp"

#include "velmora/world/planet/DazirContinents.hpp"
#include "velmora/world/planet/IslandVolcanoGeometry.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <stdexcept>

namespace dazir_content {

namespace {

using kit::Float3;
using kit::Float4;
using velmora::DazirGeometry::Builder;
using velmora::DazirGeometry::ProceduralStream;
using velmora::DazirGeometry::SurfaceFrame;

constexpr std::uint64_t propSeed = 0x5EA1F00D;
constexpr float isletHeightPeak = 0.07f;
// Props keep this far (radians) from the vent, well outside the cone in which the volcano's crater is sought.
constexpr float ventClearance = 0.12f;
// Boats and fish circle up to 0.064 from their anchor; the whole circle stays over water this deep.
constexpr float routeReach = 0.075f;

// Compares cosines instead of angles: a larger dot product means a smaller angle. The direction
// has to be a unit vector for this to hold.
bool nearVent(Float3 d)
{
    return kit::dot(d, velmora::IslandVolcanoGeometry::ventDirection()) > std::cos(ventClearance);
}

// Measures the straight distance between unit directions. Feet are normalised first, so a
// difference in ground height does not count; an empty list leaves every place clear.
bool clearOf(Float3 d, const std::vector<WorldProp>& props, float gap)
{
    return std::none_of(props.begin(), props.end(), [&](const WorldProp& other) {
        return kit::length(kit::normalize(other.foot) - d) < gap;
    });
}

// True when the circle a floating prop travels stays over water deeper than 0.012 everywhere.
bool seaworthy(Float3 d)
{
    const SurfaceFrame frame = SurfaceFrame::at(d);
    if (worldGroundHeight(d) > -0.012f) {
        return false;
    }
    // Tests 24 points, 15 degrees apart, on an ellipse that reaches 0.075 along the tangent and
    // 0.0495 along the bitangent.
    for (int k = 0; k < 24; ++k) {
        const float a = 2 * pi * static_cast<float>(k) / 24;
        const Float3 p = kit::normalize(
            d + (frame.tangent * std::cos(a) + frame.bitangent * 0.66f * std::sin(a)) * routeReach);
        if (worldGroundHeight(p) > -0.012f) {
            return false;
        }
    }
    return true;
}

// Steps off in the tangent plane and projects back to the sphere. The distance is close to an
// angle in radians only while it is small: 0.25 gives about 0.245.
Float3 aroundCentre(Float3 centre, float angle, float distance)
{
    const SurfaceFrame frame = SurfaceFrame::at(centre);
    return kit::normalize(centre +
                          (frame.tangent * std::cos(angle) + frame.bitangent * std::sin(angle)) * distance);
}

Float3 onGround(Float3 d)
{
    return d * (1 + worldGroundHeight(d));
}

// A piece of land to furnish. The counts are targets, and placing may stop short of them when
// attempts run out.
struct Site {
    Float3 centre;
    float width;
    int rocks;
    int plants;
};

std::vector<Site> landSites()
{
    std::vector<Site> sites;
    for (const auto& island : velmora::DazirGeometry::islands()) {
        const bool small = island.width < 0.15f;
        sites.push_back({island.center, island.width, small ? 3 : 5, small ? 6 : 14});
    }
    // The islet goes last, after the islands in table order. The floating planner picks sites by
    // index and relies on the number of entries.
    sites.push_back({isletCenter(), isletWidth, 2, 3});
    return sites;
}

void planRuins(std::vector<WorldProp>& props, ProceduralStream& stream)
{
    const auto& table = velmora::DazirGeometry::islands();
    // These are indices into the island table, which must hold at least seven entries. The index
    // is also kept as the ruin's seed.
    for (const std::size_t k : {1u, 2u, 4u, 5u, 6u}) {
        const Float3 d = aroundCentre(table[k].center, 2 * pi * stream.next(), 0.25f * table[k].width);
        const float scale = table[k].width < 0.15f ? 0.45f : 0.55f;
        props.push_back({WorldProp::Kind::ruin, onGround(d), {}, scale, 0, 0, static_cast<std::uint32_t>(k)});
    }
}

void planLights(std::vector<WorldProp>& props)
{
    // The tower stands straight under its lantern.
    const Float3 lantern = velmora::DazirGeometry::lanternPosition();
    // The foot lies on the ray from the planet's centre to the lantern, so the line between them
    // is vertical. Its length becomes the prop's size.
    const Float3 foot = onGround(kit::normalize(lantern));
    props.push_back({WorldProp::Kind::lighthouse, foot, lantern, kit::length(lantern - foot), 0, 0, 0});
    for (const Float3& lamp : lampPoints) {
        const Float3 d = kit::normalize(lamp);
        const Float3 lampFoot = onGround(d);
        props.push_back({WorldProp::Kind::lamp, lampFoot, lamp, kit::length(lamp - lampFoot), 0, 0, 0});
    }
}

void planGround(std::vector<WorldProp>& props, ProceduralStream& stream)
{
    // One counter runs through the rocks and plants of all sites. It grows only when a prop is
    // accepted, and the plant builder uses it to choose between reeds and a tree.
    std::uint32_t seed = 0;
    for (const Site& site : landSites()) {
        for (int rocks = 0, attempt = 0; rocks < site.rocks && attempt < 60; ++attempt) {
            const Float3 d = aroundCentre(site.centre, 2 * pi * stream.next(),
                                          (0.3f + 0.55f * stream.next()) * site.width);
            const float h = worldGroundHeight(d);
            // The size is drawn before the tests, so a rejected attempt uses as many draws as an
            // accepted one. Moving it below them would shift every later placement.
            const float size = 0.006f + 0.01f * stream.next();
            // Rocks stay on low ground, between 0.001 and 0.06. The list already holds the lights
            // and ruins, so the gap applies to those as well.
            if (h < 0.001f || h > 0.06f || nearVent(d) || !clearOf(d, props, 0.02f)) {
                continue;
            }
            props.push_back({WorldProp::Kind::rock, onGround(d), {}, size, 0, 0, ++seed});
            ++rocks;
        }
        for (int plants = 0, attempt = 0; plants < site.plants && attempt < 120; ++attempt) {
            const Float3 d = aroundCentre(site.centre, 2 * pi * stream.next(),
                                          (0.05f + 0.65f * stream.next()) * site.width);
            // Growth ranges from 0.03 to 0.83 and is handed to the shape builder with the plant's
            // parts.
            const float growth = 0.03f + 0.8f * stream.next();
            const float size = 0.022f + 0.04f * stream.next();
            if (worldGroundHeight(d) < 0.006f || nearVent(d) || !clearOf(d, props, 0.014f)) {
                continue;
            }
            props.push_back({WorldProp::Kind::plant, onGround(d), {}, size, growth, 0, ++seed});
            ++plants;
        }
    }
}

// Floating props near the islands (where the camera looks) whose circles overlap no other floating prop's.
void planFloating(std::vector<WorldProp>& props, ProceduralStream& stream)
{
    // Six boats, two each of motion kinds 2, 3 and 4, come before six fish of kind 5. Fish
    // therefore have to fit around the boats.
    static constexpr int kinds[] = {2, 3, 4, 2, 3, 4, 5, 5, 5, 5, 5, 5};
    // Kept apart from the land props so that the wide spacing below applies only between floating
    // ones.
    std::vector<WorldProp> floating;
    const std::vector<Site> sites = landSites();
    for (const int kind : kinds) {
        bool placed = false;
        for (int attempt = 0; attempt < 4000 && !placed; ++attempt) {
            // The factor turns a draw below 1 into an index from 0 to 7, which fits seven islands
            // and the islet. A change in the number of sites needs a new factor.
            const Site& site = sites[static_cast<std::size_t>(stream.next() * 7.99f)];
            const Float3 d =
                aroundCentre(site.centre, 2 * pi * stream.next(), (1.1f + 0.8f * stream.next()) * site.width);
            // The gap of 2.2 reaches is 0.165, a little more than the 0.15 that two routes take up
            // when they reach towards each other.
            if (!seaworthy(d) || !clearOf(d, floating, 2.2f * routeReach)) {
                continue;
            }
            // For a boat this is a length set by its kind: 0.028, 0.032 or 0.036. For a fish it is
            // a scale from 0.8 to 1, and only fish use a draw here.
            const float size =
                kind == 5 ? 0.8f + 0.2f * stream.next() : 0.02f + 0.004f * static_cast<float>(kind);
            floating.push_back({kind == 5 ? WorldProp::Kind::fish : WorldProp::Kind::boat,
                                kind == 5 ? d * 1.0002f : d,
                                {},
                                size,
                                0,
                                kind,
                                static_cast<std::uint32_t>(floating.size())});
            placed = true;
        }
        if (!placed) {
            // Rocks and plants may come up short, but a missing floating prop stops the whole
            // plan.
            throw std::runtime_error("no open water for a floating prop");
        }
    }
    props.insert(props.end(), floating.begin(), floating.end());
}

// --- Geometry ---

void addBoulder(Builder& builder, const WorldProp& prop)
{
    const Float3 up = kit::normalize(prop.foot);
    const SurfaceFrame frame = SurfaceFrame::at(up);
    // The middle is raised by 0.3 of the size while the half height is 0.6, so the boulder reaches
    // 0.9 above its foot and 0.3 into the ground.
    const Float3 centre = prop.foot + up * (0.3f * prop.size);
    // Each boulder has a stream of its own, so its shape depends only on its seed and not on what
    // was built before it. Width, depth, colour and then the jitters take the draws in that order.
    ProceduralStream shape(0xB0D1DE4ull + prop.seed);
    const float wide = prop.size * (0.8f + 0.3f * shape.next());
    const float deep = prop.size * (0.7f + 0.3f * shape.next());
    constexpr int rings = 4, segments = 7;
    const Float3 colour = Float3{0.34f, 0.33f, 0.3f} * (0.85f + 0.3f * shape.next());
    auto vertex = [&](Float3 local) {
        const Float3 offset = frame.apply({local.x * wide, local.y * 0.6f * prop.size, local.z * deep});
        // The normal comes from the direction before the three axes are scaled, so it is that of a
        // rounder stone than the one drawn.
        builder.vertices.push_back({Float4(centre + offset, 1), Float4(kit::normalize(frame.apply(local)), 0),
                                    Float4(colour, 1), Float4(2, 0, 0, 0), Float4(prop.foot, 1)});
    };
    const auto top = static_cast<std::uint32_t>(builder.vertices.size());
    vertex({0, 1, 0});
    for (int r = 1; r < rings; ++r) {
        const float phi = pi * static_cast<float>(r) / rings;
        for (int s = 0; s < segments; ++s) {
            const float theta = 2 * pi * static_cast<float>(s) / segments;
            // Moves each ring vertex in or out, to between 0.8 and 1.15 of its distance. The two
            // poles keep theirs, which holds the height steady.
            const float jitter = 0.8f + 0.35f * shape.next();
            vertex(Float3{std::sin(phi) * std::cos(theta), std::cos(phi), std::sin(phi) * std::sin(theta)} *
                   jitter);
        }
    }
    const auto bottom = static_cast<std::uint32_t>(builder.vertices.size());
    vertex({0, -1, 0});
    auto at = [&](int ring, int s) {
        // Rings are numbered from 1 because the top pole comes first. With three rings of seven
        // and two poles a boulder has 23 vertices.
        return top + 1 + static_cast<std::uint32_t>((ring - 1) * segments + (s % segments));
    };
    for (int s = 0; s < segments; ++s) {
        // Triangles are turned away from the boulder's own middle. Measured from the planet's
        // centre, those on its underside would be flipped inwards.
        appendFacingAway(builder, top, at(1, s), at(1, s + 1), centre);
        appendFacingAway(builder, bottom, at(rings - 1, s + 1), at(rings - 1, s), centre);
        for (int r = 1; r + 1 < rings; ++r) {
            appendFacingAway(builder, at(r, s), at(r + 1, s), at(r, s + 1), centre);
            appendFacingAway(builder, at(r, s + 1), at(r + 1, s), at(r + 1, s + 1), centre);
        }
    }
}

void addLighthouse(Builder& builder, const WorldProp& prop)
{
    const Float3 up = kit::normalize(prop.top - prop.foot);
    // The tower starts slightly below the ground so that no gap shows where the ground slopes away
    // from its foot.
    const Float3 base = prop.foot - up * 0.006f;
    const Float3 under = prop.top - up * 0.02f;
    const float length = kit::length(under - base);
    auto along = [&](float f) { return base + up * (f * length); };
    builder.addTaper(base, under, 0.021f, 0.015f, {0.82f, 0.8f, 0.74f}, 2, 0, prop.foot);
    // The band follows the tower's taper: the wall's radius is 0.021 - 0.45 * 0.006 = 0.0183 at
    // its lower edge, and 0.0174 at the upper one, where the band has 0.0177.
    builder.addTaper(along(0.45f), along(0.6f), 0.0183f, 0.0177f, {0.55f, 0.2f, 0.16f}, 2, 0, prop.foot);
    builder.addTaper(under, prop.top - up * 0.016f, 0.024f, 0.024f, {0.2f, 0.22f, 0.22f}, 7, 0, prop.foot);
    builder.addBox(prop.top, {0.024f, 0.024f, 0.024f}, SurfaceFrame::at(up), {0.88f, 0.51f, 0.2f}, 5, 0,
                   prop.foot);
    builder.addTaper(prop.top + up * 0.012f, prop.top + up * 0.034f, 0.02f, 0.002f, {0.2f, 0.22f, 0.22f}, 7,
                     0, prop.foot);
}

void addLamp(Builder& builder, const WorldProp& prop)
{
    const Float3 up = kit::normalize(prop.top);
    Float3 postFoot = prop.foot - up * 0.002f;
    // The foot's distance from the planet's centre tells sea from land. A foot on the sea floor at
    // 0.976 gets a rock from 0.974 up to 1.005, and the post then starts on top of it.
    if (kit::length(prop.foot) < 1.004f) {
        // Out at sea the lamp stands on a rock of its own that breaks the surface.
        const Float3 rockTop = up * 1.005f;
        builder.addTaper(postFoot, rockTop, 0.009f, 0.006f, {0.34f, 0.33f, 0.3f}, 2, 0, prop.foot);
        postFoot = rockTop;
    }
    builder.addTaper(postFoot, prop.top - up * 0.006f, 0.0018f, 0.0014f, {0.3f, 0.24f, 0.17f}, 6, 0,
                     prop.foot);
    builder.addBox(prop.top, {0.01f, 0.012f, 0.01f}, SurfaceFrame::at(up), {1, 0.69f, 0.27f}, 5, 0,
                   prop.foot);
    builder.addTaper(prop.top + up * 0.006f, prop.top + up * 0.011f, 0.008f, 0.001f, {0.2f, 0.22f, 0.22f}, 7,
                     0, prop.foot);
}

void addPlant(Builder& builder, const WorldProp& prop)
{
    const Float3 up = kit::normalize(prop.foot);
    const SurfaceFrame frame = SurfaceFrame::at(up);
    ProceduralStream shape(0x7EE5ull + prop.seed);
    const float h = prop.size;
    // Every third seed gives reeds. They return early, so the trunk and crown below belong to the
    // other two thirds.
    if (prop.seed % 3 == 0) { // a clump of reeds
        const Float3 colour{0.5f, 0.72f, 0.61f};
        for (int k = 0; k < 3; ++k) {
            const float angle = 2 * pi * (static_cast<float>(k) / 3 + 0.2f * shape.next());
            const Float3 lean = frame.tangent * std::cos(angle) + frame.bitangent * std::sin(angle);
            // Each reed leans outwards, its tip 0.7 of the height up and 0.2 to the side.
            builder.addTaper(prop.foot - up * 0.001f, prop.foot + up * (0.7f * h) + lean * (0.2f * h),
                             0.0025f, 0.0008f, colour, 3, prop.growth, prop.foot);
        }
        return;
    }
    builder.addTaper(prop.foot - up * 0.001f, prop.foot + up * h, 0.075f * h, 0.025f * h,
                     {0.26f, 0.22f, 0.14f}, 3, prop.growth, prop.foot);
    const Float3 crown{0.23f + 0.2f * shape.next(), 0.39f + 0.2f * shape.next(),
                       0.19f + 0.12f * shape.next()};
    // The crown starts at 0.83 of the height, below the tip of the trunk, so its parts overlap the
    // wood.
    const Float3 top = prop.foot + up * (0.83f * h);
    for (int j = 0; j < 5; ++j) {
        // Five cones stand 72 degrees apart, and each may turn by up to 0.7 radians more. That is
        // less than one step, so they keep their order around the trunk.
        const float angle = 2 * pi * static_cast<float>(j) / 5 + 0.7f * shape.next();
        const Float3 reach = frame.tangent * std::cos(angle) + frame.bitangent * std::sin(angle);
        builder.addTaper(top, top + up * (0.12f * h) + reach * (0.68f * h), 0.19f * h, 0, crown, 3,
                         prop.growth, prop.foot);
    }
}

// A boat at sea level, its bow along the anchor frame's local +z (−y of the floating motion's frame).
void addBoat(Builder& builder, const WorldProp& prop)
{
    const Float3 up = kit::normalize(prop.foot);
    const SurfaceFrame frame = SurfaceFrame::at(up);
    const float l = prop.size;
    // Boat parts are placed in the anchor's frame, with y up and z along the hull; most measures
    // scale with the length l.
    auto at = [&](Float3 local) { return prop.foot + frame.apply(local); };
    const Float3 hull = prop.motionKind == 2 ? Float3{0.5f, 0.3f, 0.18f} : Float3{0.29f, 0.33f, 0.31f};
    builder.addBox(at({0, 0.0015f, 0}), {0.3f * l, 0.007f, l}, frame, hull, 4, 0, prop.foot);
    builder.addBox(at({0, 0.002f, 0.55f * l}), {0.16f * l, 0.006f, 0.16f * l}, frame, hull, 4, 0, prop.foot);
    const Float3 deck = at({0, 0.005f, 0});
    // The motion kind also selects what stands on the deck: a mast with a sail for 2, a long cabin
    // for 3, and a smaller block for the rest.
    if (prop.motionKind == 2) {
        builder.addTaper(deck, deck + up * (0.9f * l), 0.0011f, 0.0007f, {0.3f, 0.24f, 0.17f}, 6, 0,
                         prop.foot);
        builder.addBox(at({0, 0.005f + 0.45f * l, -0.1f * l}), {0.0008f, 0.7f * l, 0.4f * l}, frame,
                       {0.86f, 0.83f, 0.76f}, 8, 0, prop.foot);
    } else if (prop.motionKind == 3) {
        builder.addBox(at({0, 0.011f, -0.15f * l}), {0.2f * l, 0.012f, 0.3f * l}, frame,
                       {0.44f, 0.31f, 0.23f}, 6, 0, prop.foot);
    } else {
        builder.addBox(at({0, 0.009f, 0.05f * l}), {0.22f * l, 0.008f, 0.22f * l}, frame,
                       {0.6f, 0.64f, 0.66f}, 7, 0, prop.foot);
    }
}

} // namespace

Float3 isletCenter()
{
    return kit::normalize({-0.822169423f, 0.188510895f, 0.537123024f});
}

float isletHeight(Float3 d)
{
    const float x = kit::length(d - isletCenter()) / isletWidth;
    return isletHeightPeak * std::exp(-2.8f * x * x) - 0.024f;
}

float worldGroundHeight(Float3 d)
{
    // The higher of the two wins, so the islet's far level also acts as a floor: the result never
    // drops below -0.024.
    return std::max(velmora::DazirGeometry::islandHeight(d), isletHeight(d));
}

float groundWithContinents(Float3 d)
{
    // Takes in the continents as well, which the height used for the authored ground and the props
    // leaves out.
    return std::max(worldGroundHeight(d), velmora::DazirContinents::layoutHeight(d));
}

std::vector<WorldProp> planWorldProps()
{
    std::vector<WorldProp> props;
    ProceduralStream stream(propSeed);
    // The lights have fixed places and use no draws. They come first so that rocks and plants keep
    // clear of them.
    planLights(props);
    planRuins(props, stream);
    planGround(props, stream);
    planFloating(props, stream);
    return props;
}

void addWorldProp(Builder& builder, const WorldProp& prop)
{
    // Marks where this prop's vertices begin, so the loop at the end leaves everything built
    // earlier untouched.
    const std::size_t first = builder.vertices.size();
    switch (prop.kind) {
    case WorldProp::Kind::rock:
        addBoulder(builder, prop);
        break;
    case WorldProp::Kind::ruin:
        builder.addRuin(prop.foot, SurfaceFrame::at(kit::normalize(prop.foot)), prop.size, prop.foot);
        break;
    case WorldProp::Kind::lighthouse:
        addLighthouse(builder, prop);
        break;
    case WorldProp::Kind::lamp:
        addLamp(builder, prop);
        break;
    case WorldProp::Kind::plant:
        addPlant(builder, prop);
        break;
    case WorldProp::Kind::boat:
        addBoat(builder, prop);
        break;
    case WorldProp::Kind::fish:
        builder.addSurfaceFish(kit::normalize(prop.foot), prop.size);
        break;
    }
    // One anchor at the foot for the whole prop; floating props carry their motion kind. The authored mesh
    // holds the solid materials only, so the fish swim in the metallic one.
    for (std::size_t i = first; i < builder.vertices.size(); ++i) {
        auto& v = builder.vertices[i];
        v.anchor = Float4(prop.foot, 1);
        // Overwrites whatever the shape builders stored here; props on land carry 0.
        v.properties.z = static_cast<float>(prop.motionKind);
        if (prop.kind == WorldProp::Kind::fish) {
            v.properties.x = 7;
        }
    }
}

} // namespace dazir_content
