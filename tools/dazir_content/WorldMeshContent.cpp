/*
 * Assembles the authored world as one triangle mesh on a unit sphere, where radius 1 is sea level,
 * and turns such a mesh into file bytes. Island and islet ground, the volcano and the planned
 * props all append to the same builder, which gives up the finished mesh at the end. Ground
 * heights come from the same function that the prop planner uses, so props stand on the surface
 * drawn here. Encoding is a separate step that reads only the finished mesh.
 */
#include "WorldMeshContent.hpp"

#include "MeshWinding.hpp"

#include "velmora/world/planet/DazirGeometry.hpp"
#include "velmora/world/planet/IslandVolcanoGeometry.hpp"

#include <cmath>
#include <cstring>
#include <numbers>

namespace dazir_content {

namespace {

using kit::Float3;
using kit::Float4;
using velmora::DazirVertex;
using velmora::DazirGeometry::Builder;
using velmora::DazirGeometry::SurfaceFrame;

constexpr int gridCells = 48;

// Picks a colour from the height above sea level, in planet radii. Ground under the water also
// takes the first colour, and a height of 0.05 takes the second.
Float3 groundColour(float h)
{
    if (h < 0.004f) {
        return {0.62f, 0.57f, 0.43f}; // sand
    }
    if (h < 0.09f) {
        return {0.28f, 0.42f, 0.22f};
    }
    return {0.42f, 0.40f, 0.36f};
}

// One island's ground: a grid over its tangent plane lifted by the height law, kept where it reaches near
// the surface.
void addIslandGround(Builder& builder, Float3 centre, float width)
{
    const Float3 c = kit::normalize(centre);
    const SurfaceFrame frame = SurfaceFrame::at(c);
    // The grid reaches 1.25 widths to each side of the centre, so a cell is about 0.052 widths
    // across.
    const float half = 1.25f * width;
    auto direction = [&](int i, int j) {
        const float x = -half + 2 * half * static_cast<float>(i) / gridCells;
        const float y = -half + 2 * half * static_cast<float>(j) / gridCells;
        return kit::normalize(c + frame.tangent * x + frame.bitangent * y);
    };
    auto ground = [](Float3 d) { return d * (1 + worldGroundHeight(d)); };
    // Grid corners get a vertex only when a kept cell first asks for one; the all-ones value marks
    // a corner without one. Neighbouring cells then share vertices, and dropped cells leave no
    // stray ones behind.
    std::vector<std::uint32_t> map(std::size_t(gridCells + 1) * (gridCells + 1), 0xFFFFFFFFu);
    auto vertexAt = [&](int i, int j) {
        auto& slot = map[std::size_t(j) * (gridCells + 1) + i];
        if (slot == 0xFFFFFFFFu) {
            const Float3 d = direction(i, j);
            const float h = worldGroundHeight(d);
            const SurfaceFrame local = SurfaceFrame::at(d);
            // The slope is measured on the height law itself, 0.002 to either side, and not on the
            // grid, so shading does not depend on the cell size.
            const Float3 east = ground(kit::normalize(d + local.tangent * 0.002f)) -
                                ground(kit::normalize(d - local.tangent * 0.002f));
            const Float3 north = ground(kit::normalize(d + local.bitangent * 0.002f)) -
                                 ground(kit::normalize(d - local.bitangent * 0.002f));
            Float3 normal = kit::normalize(kit::cross(north, east));
            // The sign of the cross product depends on the frame's handedness, so the normal is
            // turned outwards explicitly.
            if (kit::dot(normal, d) < 0) {
                normal = -normal;
            }
            slot = static_cast<std::uint32_t>(builder.vertices.size());
            builder.vertices.push_back({Float4(d * (1 + h), 1), Float4(normal, 0), Float4(groundColour(h), 1),
                                        Float4(1, 0, 0, 0), Float4(d, 1)});
        }
        return slot;
    };
    for (int j = 0; j < gridCells; ++j) {
        for (int i = 0; i < gridCells; ++i) {
            const float highest = std::max(
                std::max(worldGroundHeight(direction(i, j)), worldGroundHeight(direction(i + 1, j))),
                std::max(worldGroundHeight(direction(i, j + 1)), worldGroundHeight(direction(i + 1, j + 1))));
            // A cell goes only when all four corners lie deeper than 0.012. Ground therefore
            // continues a little below the water and its cut edge stays submerged.
            if (highest < -0.012f) {
                continue;
            }
            const std::uint32_t a = vertexAt(i, j), b = vertexAt(i + 1, j), cc = vertexAt(i, j + 1),
                                d = vertexAt(i + 1, j + 1);
            // Both triangles share the diagonal from b to cc. The vertices must already exist,
            // because the winding test reads their positions.
            appendFacingAway(builder, a, b, cc);
            appendFacingAway(builder, b, d, cc);
        }
    }
}

// A cone of rock about the vent direction with a flat crater floor at 1.035 (wide enough for the lava pool)
// falling to the sea floor.
void addVolcano(Builder& builder)
{
    const Float3 v = velmora::IslandVolcanoGeometry::ventDirection();
    const SurfaceFrame frame = SurfaceFrame::at(v);
    constexpr int rings = 10, segments = 36;
    auto radiusAt = [](float angle) {
        if (angle <= 0.014f) {
            return 1.035f;
        }
        // Outside the crater the radius falls in a straight line over 0.05 radians. The third
        // ring, at angle 0.0192, is 10.4% of the way down, at about 1.0298; the last, at 0.064,
        // reaches 0.985.
        const float fall = std::min((angle - 0.014f) / 0.05f, 1.0f);
        return 1.035f - (1.035f - 0.985f) * fall;
    };
    const auto base = static_cast<std::uint32_t>(builder.vertices.size());
    for (int r = 0; r <= rings; ++r) {
        const float angle = 0.064f * static_cast<float>(r) / rings;
        // On ring 0 all 36 vertices fall on the vent direction, so one triangle of each pair next
        // to it has no area.
        for (int s = 0; s < segments; ++s) {
            const float theta = 2 * std::numbers::pi_v<float> * static_cast<float>(s) / segments;
            const Float3 d = kit::normalize(
                v * std::cos(angle) +
                (frame.tangent * std::cos(theta) + frame.bitangent * std::sin(theta)) * std::sin(angle));
            builder.vertices.push_back({Float4(d * radiusAt(angle), 1), Float4(d, 0),
                                        Float4(0.33f, 0.3f, 0.29f, 1), Float4(2, 0, 0, 0), Float4(d, 1)});
        }
    }
    for (int r = 0; r < rings; ++r) {
        for (int s = 0; s < segments; ++s) {
            const auto a = base + static_cast<std::uint32_t>(r * segments + s);
            const auto b = base + static_cast<std::uint32_t>(r * segments + (s + 1) % segments);
            const auto c = a + segments, d = b + segments;
            appendFacingAway(builder, a, c, b);
            appendFacingAway(builder, b, c, d);
        }
    }
}

} // namespace

velmora::DazirMesh makeWorldMesh()
{
    Builder builder;
    for (const auto& island : velmora::DazirGeometry::islands()) {
        addIslandGround(builder, island.center, island.width);
    }
    addIslandGround(builder, isletCenter(), isletWidth);
    addVolcano(builder);
    for (const WorldProp& prop : planWorldProps()) {
        addWorldProp(builder, prop);
    }
    return builder.take();
}

std::vector<std::uint8_t> encodeWorldMesh(const velmora::DazirMesh& mesh)
{
    std::vector<std::uint8_t> out = {'V', 'M', 'O', 'C', 'E', 'A', 'N', '1'};
    auto put32 = [&](std::uint32_t value) {
        // Header numbers are written low byte first, so 1 becomes 01 00 00 00.
        for (int shift = 0; shift < 32; shift += 8) {
            out.push_back(static_cast<std::uint8_t>(value >> shift));
        }
    };
    put32(1);
    put32(static_cast<std::uint32_t>(mesh.vertices.size()));
    put32(static_cast<std::uint32_t>(mesh.indices.size()));
    // The stride must equal the size of DazirVertex, which the copy below uses. A change to the
    // vertex layout has to change this number too.
    put32(80);
    const auto* vertices = reinterpret_cast<const std::uint8_t*>(mesh.vertices.data());
    out.insert(out.end(), vertices, vertices + mesh.vertices.size() * sizeof(DazirVertex));
    const auto* indices = reinterpret_cast<const std::uint8_t*>(mesh.indices.data());
    out.insert(out.end(), indices, indices + mesh.indices.size() * 4);
    return out;
}

} // namespace dazir_content
