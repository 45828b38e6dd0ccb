/*
 * Grows trees and shrubs out of two primitives, squashed spheres and tapering tubes, and appends
 * them to one shared vertex and index list. Shapes are computed in a local frame, and vertex moves
 * each point to the world through origin, right, up and forward, so a caller sets those before
 * asking for a plant. The seed is an angle that turns the whole arrangement, so equal arguments
 * give equal plants.
 */
#include "velmora/world/planet/DazirFloraBuilder.hpp"

#include <cmath>
#include <numbers>

namespace velmora::DazirContinents {

using kit::Float3;

namespace {
constexpr float pi = std::numbers::pi_v<float>;
}

void FloraBuilder::vertex(Float3 p, Float3 n, Float3 colour)
{
    DazirVertex v;
    v.position = kit::Float4(origin + right * p.x + up * p.y + forward * p.z, 1);
    v.normal = kit::Float4(kit::normalize(right * n.x + up * n.y + forward * n.z), 0);
    v.color = kit::Float4(colour, 0.96f);
    v.properties = kit::Float4(3, -0.2f, 0, 0);
    // The anchor is the plant's origin, not the point itself, so all vertices of one plant share
    // it.
    v.anchor = kit::Float4(origin, 1);
    vertices.push_back(v);
}

void FloraBuilder::ellipsoid(Float3 c, Float3 s, Float3 colour, int segments, int rings)
{
    const auto base = static_cast<std::uint32_t>(vertices.size());
    for (int r = 0; r <= rings; ++r) {
        const float phi = pi * r / rings;
        // The column at q == segments repeats the first one, which lets the index maths run
        // without wrapping. With 12 segments and 6 rings that makes 13 * 7 = 91 vertices.
        for (int q = 0; q <= segments; ++q) {
            const float theta = 2 * pi * q / segments;
            // Swells or pinches the surface by at most 4.5%. sin(2 * phi) fades it out at the
            // poles and the equator, 3 * theta closes it at the seam, and c.x shifts the pattern
            // so that neighbouring lumps differ.
            const float wobble = 1 + 0.045f * std::sin(2 * phi) * std::sin(91 * c.x + 3 * theta);
            const Float3 point = c + Float3{s.x * std::sin(phi) * std::cos(theta), s.y * std::cos(phi),
                                            s.z * std::sin(phi) * std::sin(theta)} *
                                         wobble;
            // Dividing by the radii gives the normal of the smooth ellipsoid, without the wobble.
            // No radius may be 0.
            const Float3 normal =
                kit::normalize(Float3{std::sin(phi) * std::cos(theta) / s.x, std::cos(phi) / s.y,
                                      std::sin(phi) * std::sin(theta) / s.z});
            // Brightness falls from 1 at the top to 0.93 at the equator and stays there below.
            vertex(point, normal, colour * (0.93f + 0.07f * std::max(std::cos(phi), 0.0f)));
        }
    }
    const auto stride = static_cast<std::uint32_t>(segments + 1);
    for (int r = 0; r < rings; ++r) {
        for (int q = 0; q < segments; ++q) {
            const std::uint32_t a =
                base + static_cast<std::uint32_t>(r) * stride + static_cast<std::uint32_t>(q);
            const std::uint32_t b = a + stride;
            // In the first and last bands one edge of the quad shrinks to the pole, so the
            // triangle on that edge is left out.
            if (r != 0) {
                indices.insert(indices.end(), {a, a + 1, b});
            }
            if (r != rings - 1) {
                indices.insert(indices.end(), {a + 1, b + 1, b});
            }
        }
    }
}

void FloraBuilder::branch(Float3 a, Float3 b, float r0, float r1, Float3 colour)
{
    const Float3 axis = kit::normalize(b - a);
    // A near-vertical axis would make the cross product with y almost vanish, so x stands in. a
    // and b must differ for the axis to have a direction.
    const Float3 ref = std::fabs(axis.y) > 0.9f ? Float3{1, 0, 0} : Float3{0, 1, 0};
    const Float3 side = kit::normalize(kit::cross(ref, axis));
    const Float3 other = kit::cross(axis, side);
    const auto base = static_cast<std::uint32_t>(vertices.size());
    for (const auto& [centre, radius] : {std::pair{a, r0}, std::pair{b, r1}}) {
        for (int q = 0; q <= 6; ++q) {
            const float theta = 2 * pi * q / 7;
            const Float3 d = side * std::cos(theta) + other * std::sin(theta);
            vertex(centre + d * radius, d, colour);
        }
    }
    for (std::uint32_t q = 0; q <= 6; ++q) {
        const std::uint32_t i0 = base + q;
        // The tube has no repeated seam column, so side 6 wraps back to vertex 0.
        const std::uint32_t i1 = base + (q + 1) % 7;
        indices.insert(indices.end(), {i0, i1, i0 + 7, i1, i1 + 7, i0 + 7});
    }
}

void FloraBuilder::tree(float H, float sigma, bool savanna)
{
    const Float3 M{0.08f * H * std::sin(sigma), 0.59f * H, 0.06f * H * std::cos(sigma)};
    // The trunk bends here. At 0.27 of the height it has taken only 0.23 and 0.3 of the top's
    // sideways lean, less than a straight trunk would (0.27 / 0.59, about 0.46).
    const Float3 L{0.23f * M.x, 0.27f * H, 0.3f * M.z};
    const Float3 bark{0.26f, 0.22f, 0.14f};
    branch({0, -0.00045f, 0}, L, 0.054f * H, 0.04f * H, bark);
    branch(L, M, 0.04f * H, 0.025f * H, bark);
    const Float3 g = savanna ? Float3{0.34f, 0.43f, 0.18f} : Float3{0.23f, 0.39f, 0.19f};
    // Half the height of a crown lump as a share of H: savanna crowns are flatter.
    const float f = savanna ? 0.12f : 0.19f;
    for (int i = 0; i < 4; ++i) {
        // Steps of the golden angle, about 137.5 degrees, spread the four limbs without lining
        // them up.
        const float alpha = sigma + 2.399963f * i;
        const float reach = savanna ? H * 0.30f : H * (0.17f + 0.09f * std::sin(2 * alpha));
        const Float3 T{M.x + reach * std::sin(alpha), H * (0.79f + 0.07f * std::cos(alpha)),
                       M.z + reach * std::cos(alpha)};
        // Limbs start at 0.72, 0.79, 0.86 and 0.93 of the way from the ground to the trunk's top,
        // then rise through the elbow K to the crown at T.
        const Float3 B = M * (0.72f + 0.07f * i);
        const Float3 K = B + (T - B) * 0.53f + Float3{0, 0.045f * H, 0};
        branch(B, K, 0.018f * H, 0.01f * H, bark);
        branch(K, T, 0.01f * H, 0.003f * H, bark);
        ellipsoid(T, {0.2f * H, f * H, 0.19f * H}, g * (0.91f + 0.05f * i), 12, 6);
        ellipsoid(
            T + Float3{0.14f * H * std::sin(alpha + 0.8f), 0.055f * H, 0.14f * H * std::cos(alpha + 0.8f)},
            {0.132f * H, 0.66f * f * H, 0.1254f * H}, g * (1 + 0.025f * i), 9, 5);
        if (!savanna && i == 2) {
            ellipsoid(T + Float3{0.1f * H, 0.11f * H, -0.1f * H}, {0.134f * H, 0.67f * f * H, 0.1273f * H},
                      g * 1.06f, 7, 4);
        }
    }
}

void FloraBuilder::shrub(float s, float sigma, bool flowering)
{
    for (int j = 0; j < 3; ++j) {
        const float beta = sigma + 2.399963f * j;
        // The lowest clump spans -0.01 s to 0.75 s, so it dips just into the ground and shows no
        // gap.
        const Float3 centre{0.32f * s * std::sin(beta), (0.37f + 0.11f * j) * s, 0.32f * s * std::cos(beta)};
        ellipsoid(centre, {0.38f * s, 0.38f * s, 0.35f * s},
                  Float3{0.29f, 0.42f, 0.20f} * (0.92f + 0.06f * j), 6, 3);
        if (j == 1 && flowering) {
            // The blossom's top is 0.45 s above the clump's centre, so it stands 0.07 s clear of
            // the leaves.
            ellipsoid(centre + Float3{0, 0.33f * s, 0}, {0.12f * s, 0.12f * s, 0.12f * s},
                      {0.78f, 0.64f, 0.37f}, 5, 3);
        }
    }
}

} // namespace velmora::DazirContinents
