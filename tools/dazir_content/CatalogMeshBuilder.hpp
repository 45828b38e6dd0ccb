#pragma once

#include "CatalogAxes.hpp"

#include "velmora/world/catalog/CatalogVertex.hpp"

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace dazir_content {

// Builds one level of detail of a catalog model from a few closed solids. Every solid is a grid whose
// triangle count goes as sides × rings (a box as its face divisions squared), and the coarse level halves
// both, so a model's coarse level holds exactly a quarter of its fine level's triangles and keeps its
// silhouette. Normals are averaged over each solid's faces, so parts meet with a crease.
class CatalogMeshBuilder {
  public:
    enum class Detail { fine, coarse };

    // How one part looks and moves: its colour and pigment, its material and its articulation.
    struct Look {
        kit::Float3 colour{0.5f, 0.5f, 0.5f};
        float pigment = 1;
        kit::Float4 material{0.6f, 0, 0, 0}; // roughness, metalness, emission, transparency
        int code = 0;                        // articulation code
        kit::Float3 pivot;
        kit::Float4 parameters{1, 0, 0, 0}; // reach, amplitude, angular frequency, phase

        Look moving(int articulation, kit::Float3 at, float reach, float amplitude, float omega,
                    float phase = 0) const;
        Look glass(float transparency = 0.6f) const;
        Look lit(float emission) const;
        Look finish(float roughness, float metalness = 0) const;
    };

    using Axes = CatalogAxes;

    explicit CatalogMeshBuilder(Detail detail) : detail_(detail) {}

    // `sides` and `rings` below are the coarse level's counts; the fine level doubles them.
    void ellipsoid(const Look& look, kit::Float3 centre, kit::Float3 radii, const Axes& axes = {},
                   int sides = 8, int rings = 4);
    // A tapered round (or, with `flatness` below 1, oval) rod with flat ends.
    void tube(const Look& look, kit::Float3 from, kit::Float3 to, float fromRadius, float toRadius,
              int sides = 6, float flatness = 1);
    // A tapered rod along the quadratic curve from `from` past `bend` to `to`, closed at both ends; its
    // oval section is flattened along `flatAxis` (in asset space) by `flatness`.
    void curve(const Look& look, kit::Float3 from, kit::Float3 bend, kit::Float3 to, float fromRadius,
               float toRadius, int sides = 6, int rings = 4, float flatness = 1,
               kit::Float3 flatAxis = {0, 0, 1});
    // A solid of revolution about the axes' z through `base`: profile points (radius, height) from the
    // bottom to the top, resampled evenly along their length; the ends close on the axis.
    void lathe(const Look& look, kit::Float3 base, const Axes& axes, std::span<const kit::Float2> profile,
               int sides = 8, int rings = 4);
    void box(const Look& look, kit::Float3 centre, kit::Float3 half, const Axes& axes = {});
    // A six-sided solid from its corners: the bottom face's four (counter-clockwise seen from above),
    // then the top face's four above them.
    void block(const Look& look, const std::array<kit::Float3, 8>& corners);
    void torus(const Look& look, kit::Float3 centre, const Axes& axes, float major, float minor,
               int sides = 8, int rings = 4);
    // A small self-lit sphere; the brightest lamp of a model is where its light shines from.
    void lamp(kit::Float3 centre, float radius, float emission, kit::Float3 colour = {1.0f, 0.72f, 0.36f});

    Detail detail() const { return detail_; }
    const std::vector<velmora::CatalogVertex>& vertices() const { return vertices_; }
    const std::vector<std::uint32_t>& indices() const { return indices_; }
    int parts() const { return parts_; }
    const std::optional<kit::Float3>& glow() const { return glow_; }

    // Moves every vertex and pivot by `offset` (a grounded model is set with its lowest point on z = 0).
    void shift(kit::Float3 offset);

  private:
    int fine(int coarse) const { return detail_ == Detail::fine ? 2 * coarse : coarse; }
    std::uint32_t add(const Look& look, kit::Float3 position);
    // Closes rings of `sides` points each between two poles: 2 × sides × rings triangles.
    void closedSweep(const Look& look, kit::Float3 first, const std::vector<kit::Float3>& rings, int sides,
                     kit::Float3 last);
    void finishSolid(std::size_t firstVertex, std::size_t firstIndex);

    Detail detail_;
    std::vector<velmora::CatalogVertex> vertices_;
    std::vector<std::uint32_t> indices_;
    int parts_ = 0;
    std::optional<kit::Float3> glow_;
    float glowEmission_ = 0;
};

} // namespace dazir_content
