#pragma once

#include "kit/simd/Simd.hpp"
#include "velmora/world/core/DazirMesh.hpp"

#include <array>
#include <cstdint>
#include <optional>
#include <span>

namespace velmora {
class DazirAssetLoader;
}

// The planet's static meshes, built once per process on the CPU (the shared GPU resources upload them as they
// stand), and the analytic ground height that other parts sample. Planet space: the centre is the origin, sea
// level the unit sphere, +y the north pole; heights are radial offsets in planet radii.
namespace velmora::DazirGeometry {

// A right-handed basis on the sphere: local (x, y, z) maps to tangent·x + normal·y + bitangent·z, local +y
// pointing away from the planet.
struct SurfaceFrame {
    kit::Float3 tangent;
    kit::Float3 normal;
    kit::Float3 bitangent;

    // The frame at a unit normal n: reference axis x when |n.y| > 0.96, else y.
    static SurfaceFrame at(kit::Float3 n);
    kit::Float3 apply(kit::Float3 local) const
    {
        return tangent * local.x + normal * local.y + bitangent * local.z;
    }
};

// The weathered stone of ruins.
inline constexpr kit::Float3 ruinStone{0.55f, 0.57f, 0.51f};

// One ring of a marine loft: local centre offset and the radii along the loft's two axes.
struct LoftSection {
    kit::Float3 offset;
    float radiusA = 0;
    float radiusB = 0;
};

// Collects one indexed mesh from shape primitives; every vertex is written once, in final form.
class Builder {
  public:
    std::vector<DazirVertex> vertices;
    std::vector<std::uint32_t> indices;

    // A box of full extents `size` (along the frame's tangent, normal, bitangent) about `center`,
    // flat-shaded, counter-clockwise seen from outside. No anchor: the box centre. 24 vertices, 36 indices.
    void addBox(kit::Float3 center, kit::Float3 size, const SurfaceFrame& frame, kit::Float3 color,
                float material, float threshold, std::optional<kit::Float3> anchor);
    // The ruin of a small temple standing on `surface`: plinth, two pillars, a lintel and two fallen blocks,
    // sized by `scale`, in stone material 2. 144 vertices, 216 indices.
    void addRuin(kit::Float3 surface, const SurfaceFrame& frame, float scale,
                 std::optional<kit::Float3> anchor);
    // A five-sided frustum without caps from the circle of `radius` about `from` to the circle of `topRadius`
    // about `to`; each side's flat normal leans 0.3 towards `to`. Its triangles run clockwise seen from
    // outside. 20 vertices, 30 indices.
    void addTaper(kit::Float3 from, kit::Float3 to, float radius, float topRadius, kit::Float3 color,
                  float material, float threshold, kit::Float3 anchor);
    // A closed tube through the sections, `sides` vertices a ring, with a flat cap at each end; the underside
    // takes the belly colour. Every triangle faces the way its first vertex's normal points. Needs at least
    // two sections and one side (std::invalid_argument otherwise).
    // Vertices: sections·sides + 2·(sides + 1); indices: (sections − 1)·sides·6 + 2·sides·3.
    void addMarineLoft(const SurfaceFrame& frame, kit::Float3 center, std::span<const LoftSection> sections,
                       kit::Float3 axisA, kit::Float3 axisB, int sides, kit::Float3 color, kit::Float3 belly,
                       float material, float phase, float scale, kit::Float3 anchor, float motion);

    // A dolphin (material 9) just under the surface at the unit direction `normal`.
    void addDolphin(kit::Float3 normal, float phase, float scale);
    // A surface fish (material 10) at the unit direction `normal`.
    void addSurfaceFish(kit::Float3 normal, float scale);

    DazirMesh take() { return {std::move(vertices), std::move(indices)}; }

  private:
    std::uint32_t nextIndex() const;
};

// The seeded stream of the procedural builders: state = state × 0x27BB2EE687B0B0FD + 0xB504F32D, each draw
// the 24 bits below the top 8 of the new state, scaled to [0, 1].
class ProceduralStream {
  public:
    static constexpr std::uint64_t fallbackWorldSeed = 0x0BEA71F1;
    static constexpr std::uint64_t reefSeed = 0xBA441E42;
    static constexpr std::uint64_t moundSeed = 0xC04A1B3D;

    explicit ProceduralStream(std::uint64_t seed) : state_(seed) {}
    float next()
    {
        state_ = state_ * 0x27BB2EE687B0B0FDull + 0xB504F32Dull;
        return static_cast<float>((state_ >> 32) & 0xFFFFFF) / 16777215.0f;
    }

  private:
    std::uint64_t state_;
};

// --- The planet ---

struct Island {
    kit::Float3 center; // unit direction
    float width;        // chord distance at which the bump has fallen to exp(−2.8) of its peak
    float height;       // peak height
};

// The seven base islands, island 0 carrying the lighthouse; centres normalised.
const std::array<Island, 7>& islands();

// Ground height at a unit direction (not normalised inside): the islands' field, never below −0.024 (each
// island's bump sits 0.024 below sea level), or the continents where they are higher.
float terrainHeight(kit::Float3 direction);
// The seven islands' field alone, without the continents: what the authored world mesh is made from, the
// same wherever it is built whatever the continent setting.
float islandHeight(kit::Float3 direction);

kit::Float3 lighthouseNormal();
// The lantern's centre and the renderer's lantern light (not on the unit sphere).
kit::Float3 lanternPosition();

struct World {
    std::vector<DazirVertex> vertices;
    std::vector<std::uint32_t> indices;
    // The first indices that draw the water sphere; 0 for the procedural planet, whose ground is its sea.
    std::size_t waterIndexCount = 0;
};

inline constexpr std::uint32_t waterVertexCount = 257 * 513;             // 131,841
inline constexpr std::uint32_t waterIndexCount = 256 * 512 * 6;          // 786,432
inline constexpr std::uint32_t fallbackSphereVertexCount = 145 * 289;    // 41,905
inline constexpr std::uint32_t fallbackSphereIndexCount = 144 * 288 * 6; // 248,832

// The planet mesh: the water sphere, then the authored islands from the world mesh file, the procedural
// animals and the continents. When the file cannot be had, logs why and returns the procedural planet.
World makeWorld(DazirAssetLoader& loader);
// The same around an authored mesh already read.
World makeWorld(const DazirMesh& authored);
// The wholly procedural planet: ground sphere, ruins, lighthouse, boats, trees and reeds.
DazirMesh makeFallbackWorld();
// Three dolphins and eight surface fish.
DazirMesh makeProceduralLife();

// --- The reef ---

kit::Float3 reefCenter();
kit::Float2 reefExtent();
// The reef floor's radius at local (x, z) of the reef frame.
float reefBedRadius(kit::Float2 p);
// The reef patch on the sea floor with its corals, then the three satellite mounds.
DazirMesh makeReef();
DazirMesh makeSatelliteReefs();

} // namespace velmora::DazirGeometry
