#pragma once

#include <array>
#include <cstdint>
#include <numbers>
#include <utility>
#include <vector>

namespace keepsake_models {

using Vec3 = std::array<float, 3>;
using Colour = std::array<float, 4>;

inline constexpr float pi = std::numbers::pi_v<float>;

// One coloured part of a model: flat-shaded triangles.
struct MeshPart {
    Colour colour{};
    std::vector<float> positions; // x, y, z per vertex
    std::vector<float> normals;
    std::vector<std::uint16_t> indices;
};

// Builds small models from boxes, surfaces of revolution and extruded outlines. Every coordinate is
// rounded to a 1/4096 grid so the bytes do not depend on the last bit of a sine.
class MeshBuilder {
  public:
    // An axis-aligned box.
    MeshBuilder& box(Vec3 centre, Vec3 size, Colour colour);
    // A box turned about the y axis by `yaw` radians, then about the z axis by `roll` radians.
    MeshBuilder& turnedBox(Vec3 centre, Vec3 size, float yaw, float roll, Colour colour);
    // A surface of revolution about the vertical axis through `base`: `profile` holds (radius, height)
    // pairs from bottom to top; a radius of 0 closes the surface there.
    MeshBuilder& lathe(Vec3 base, const std::vector<std::pair<float, float>>& profile, int segments,
                       Colour colour);
    // An outline in the x-y plane (star-shaped around its first point's centroid), extruded along z
    // from `base`.z to `base`.z + depth, with both caps.
    MeshBuilder& extrusion(Vec3 base, const std::vector<std::pair<float, float>>& outline, float depth,
                           Colour colour);

    const std::vector<MeshPart>& parts() const { return parts_; }

  private:
    MeshPart& part(Colour colour);
    void triangle(MeshPart& part, Vec3 a, Vec3 b, Vec3 c);
    void quad(MeshPart& part, Vec3 a, Vec3 b, Vec3 c, Vec3 d);

    std::vector<MeshPart> parts_;
};

} // namespace keepsake_models
