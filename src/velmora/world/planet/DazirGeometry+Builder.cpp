/*
 * Appends boxes, ruins, tapers and lofted sea-creature parts to one growing vertex and index list.
 * Shapes are described in local axes and turned onto the planet by a SurfaceFrame, or built
 * directly between two world points. Each method takes the current vertex count as its base before
 * pushing, and its indices count from there, so vertices must be pushed in exactly the order the
 * indices assume.
 */
#include "velmora/world/planet/DazirGeometry.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>
#include <stdexcept>

namespace velmora::DazirGeometry {

using kit::Float3;
using kit::Float4;

SurfaceFrame SurfaceFrame::at(Float3 n)
{
    // Within about 16 degrees of the y axis the cross product with y gets too short to trust, so x
    // takes over. n must be of unit length for this test and for the frame to hold.
    const Float3 reference = std::abs(n.y) > 0.96f ? Float3{1, 0, 0} : Float3{0, 1, 0};
    const Float3 tangent = kit::normalize(kit::cross(reference, n));
    return {tangent, n, kit::cross(tangent, n)};
}

std::uint32_t Builder::nextIndex() const
{
    // Throws instead of letting the cast wrap round and point new triangles at old vertices.
    if (vertices.size() >= std::numeric_limits<std::uint32_t>::max()) {
        throw std::length_error("a planet mesh outgrew 32-bit indices");
    }
    return static_cast<std::uint32_t>(vertices.size());
}

void Builder::addBox(Float3 center, Float3 size, const SurfaceFrame& frame, Float3 color, float material,
                     float threshold, std::optional<Float3> anchor)
{
    static constexpr Float3 corners[8] = {{-1, -1, -1}, {1, -1, -1}, {1, 1, -1}, {-1, 1, -1},
                                          {-1, -1, 1},  {1, -1, 1},  {1, 1, 1},  {-1, 1, 1}};
    struct Face {
        Float3 normal;
        int corners[4];
    };
    // Corners run counter-clockwise as seen from outside. Faces don't share vertices, which keeps
    // the edges hard: 24 vertices and 36 indices a box.
    static constexpr Face faces[6] = {{{0, 0, -1}, {0, 3, 2, 1}}, {{0, 0, 1}, {4, 5, 6, 7}},
                                      {{-1, 0, 0}, {0, 4, 7, 3}}, {{1, 0, 0}, {1, 2, 6, 5}},
                                      {{0, 1, 0}, {3, 7, 6, 2}},  {{0, -1, 0}, {0, 1, 5, 4}}};
    // Without an anchor the box uses its own centre.
    const Float4 anchorLane(anchor.value_or(center), 1);
    for (const Face& face : faces) {
        const Float3 normal = frame.apply(face.normal);
        const std::uint32_t base = nextIndex();
        for (int c : face.corners) {
            // The corners are at plus or minus 1, so the half makes size the full edge length:
            // 0.14 reaches 0.07 either way.
            vertices.push_back({Float4(center + frame.apply(size * corners[c] * 0.5f), 1), Float4(normal, 0),
                                Float4(color, 1), Float4(material, threshold, 0, 0), anchorLane});
        }
        indices.insert(indices.end(), {base, base + 1, base + 2, base, base + 2, base + 3});
    }
}

void Builder::addRuin(Float3 surface, const SurfaceFrame& frame, float scale, std::optional<Float3> anchor)
{
    struct Piece {
        Float3 offset;
        Float3 size;
    };
    // Offsets are block centres, with y pointing away from the ground. The plinth spans -0.004 to
    // 0.014, so it is sunk a little. The lintel covers x from -0.062 to 0.028 and rests over the
    // tall pillar alone, as the short one starts at 0.0395 and ends lower, at 0.089.
    static constexpr Piece blocks[] = {
        {{0, 0.005f, 0}, {0.14f, 0.018f, 0.1f}},               // plinth
        {{-0.052f, 0.063f, 0}, {0.018f, 0.115f, 0.024f}},      // tall pillar
        {{0.05f, 0.048f, 0}, {0.021f, 0.082f, 0.026f}},        // short pillar
        {{-0.017f, 0.115f, 0}, {0.09f, 0.018f, 0.03f}},        // lintel
        {{0.06f, 0.009f, -0.054f}, {0.035f, 0.014f, 0.021f}},  // fallen block
        {{-0.048f, 0.026f, -0.06f}, {0.043f, 0.028f, 0.022f}}, // rubble block
    };
    for (const Piece& piece : blocks) {
        // Passing the optional on unset lets each block anchor at its own centre; a given anchor
        // ties the whole ruin together.
        addBox(surface + frame.apply(piece.offset * scale), piece.size * scale, frame, ruinStone, 2, 0,
               anchor);
    }
}

void Builder::addTaper(Float3 from, Float3 to, float radius, float topRadius, Float3 color, float material,
                       float threshold, Float3 anchor)
{
    const Float3 d = kit::normalize(to - from);
    const Float3 reference = std::abs(d.y) > 0.96f ? Float3{1, 0, 0} : Float3{0, 1, 0};
    const Float3 t = kit::normalize(kit::cross(reference, d));
    const Float3 u = kit::cross(t, d);
    const float step = 2 * std::numbers::pi_v<float> / 5;
    // Five separate flat sides with four vertices each, and no caps at either end. from and to
    // must differ.
    for (int k = 1; k <= 5; ++k) {
        const float a0 = step * static_cast<float>(k - 1);
        const float a1 = step * static_cast<float>(k);
        const Float3 r0 = t * std::cos(a0) + u * std::sin(a0);
        const Float3 r1 = t * std::cos(a1) + u * std::sin(a1);
        // The normal points out from the middle of the side and leans about 10 degrees towards the
        // far end, whatever the two radii are.
        const Float4 normal(kit::normalize(r0 + r1 + d * 0.3f), 0);
        const std::uint32_t base = nextIndex();
        for (const Float3 p :
             {from + r0 * radius, from + r1 * radius, to + r1 * topRadius, to + r0 * topRadius}) {
            vertices.push_back({Float4(p, 1), normal, Float4(color, 1), Float4(material, threshold, 0, 0),
                                Float4(anchor, 1)});
        }
        indices.insert(indices.end(), {base, base + 1, base + 2, base, base + 2, base + 3});
    }
}

void Builder::addMarineLoft(const SurfaceFrame& frame, Float3 center, std::span<const LoftSection> sections,
                            Float3 axisA, Float3 axisB, int sides, Float3 color, Float3 belly, float material,
                            float phase, float scale, Float3 anchor, float motion)
{
    // Slopes and caps below read a neighbouring section, so a single section can't work.
    if (sections.size() < 2 || sides < 1) {
        throw std::invalid_argument("a marine loft needs two sections and one side");
    }
    const std::size_t count = sections.size();
    const auto n = static_cast<std::uint32_t>(sides);
    const Float4 properties(material, phase, motion, scale);
    const Float4 anchorLane(anchor, 1);
    // Vertex j of section s lies at base + s * n + j. A loft of 16 sections and 18 sides has 288
    // such vertices, and the two caps add 19 each, for 326.
    const std::uint32_t base = nextIndex();

    for (std::size_t s = 0; s < count; ++s) {
        const LoftSection& section = sections[s];
        // The slope at a section spans both its neighbours; at the two ends the section stands in
        // for the missing one.
        const LoftSection& previous = sections[s == 0 ? 0 : s - 1];
        const LoftSection& next = sections[std::min(s + 1, count - 1)];
        const Float3 spine = next.offset - previous.offset;
        const float dA = next.radiusA - previous.radiusA;
        const float dB = next.radiusB - previous.radiusB;
        // The floor keeps the divisions below finite where a section tapers to nothing.
        const float cA = std::max(section.radiusA, 1e-5f);
        const float cB = std::max(section.radiusB, 1e-5f);
        for (std::uint32_t j = 0; j < n; ++j) {
            const float theta = 2 * std::numbers::pi_v<float> * static_cast<float>(j) / static_cast<float>(n);
            const float c = std::cos(theta);
            const float sn = std::sin(theta);
            const Float3 local =
                section.offset + axisA * (section.radiusA * c) + axisB * (section.radiusB * sn);
            const Float3 around = -(axisA * (section.radiusA * sn)) + axisB * (section.radiusB * c);
            const Float3 along = spine + axisA * (dA * c) + axisB * (dB * sn);
            const Float3 ellipse = axisA * (c / cA) + axisB * (sn / cB);
            // The normal is the cross product of two surface directions, round the ring and along
            // the body, so it follows the taper as well as the ring's outline.
            Float3 normal = kit::cross(around, along);
            // Where the ring or the slope collapses, the cross product has no usable direction and
            // the ellipse's own normal replaces it.
            if (kit::lengthSquared(normal) < 1e-12f) {
                normal = ellipse;
            }
            // The sign of the cross product depends on the axes and on which way the sections run.
            // The ellipse normal points outward, so it settles the side.
            if (kit::dot(ellipse, normal) < 0) {
                normal = -normal;
            }
            normal = kit::normalize(normal);
            // The belly colour follows the local normal, before the frame turns it, so it marks
            // the creature's own underside. A y of -0.1 gives none, -0.5 gives 0.6, and about
            // -0.77 or less gives all of it.
            const float f = std::clamp((-0.1f - normal.y) * 1.5f, 0.0f, 1.0f);
            vertices.push_back({Float4(center + frame.apply(local * scale), 1),
                                Float4(frame.apply(normal), 0), Float4(color * (1 - f) + belly * f, 1),
                                properties, anchorLane});
        }
    }
    for (std::uint32_t s = 0; s + 1 < count; ++s) {
        for (std::uint32_t j = 0; j < n; ++j) {
            const std::uint32_t a = base + s * n + j;
            const std::uint32_t b = base + s * n + (j + 1) % n;
            const std::uint32_t c = a + n;
            const std::uint32_t d = b + n;
            const Float3 pa = vertices[a].position.xyz();
            const Float3 g = kit::cross(vertices[b].position.xyz() - pa, vertices[c].position.xyz() - pa);
            // Mirrored parts reverse the winding, so it is picked for each quad by comparing its
            // first triangle with the outward normal.
            if (kit::dot(g, vertices[a].normal.xyz()) > 0) {
                indices.insert(indices.end(), {a, b, c, b, d, c});
            } else {
                indices.insert(indices.end(), {a, c, b, b, c, d});
            }
        }
    }

    const Float3 k = kit::normalize(kit::cross(axisA, axisB));
    for (const bool first : {true, false}) {
        const std::size_t end = first ? 0 : count - 1;
        const std::size_t neighbour = first ? 1 : count - 2;
        const Float3 outward = sections[end].offset - sections[neighbour].offset;
        // The cap faces away from the neighbouring section, whichever way the axes are handed.
        const Float3 capNormal = frame.apply(kit::dot(k, outward) >= 0 ? k : -k);
        const std::uint32_t centre = nextIndex();
        vertices.push_back({Float4(center + frame.apply(sections[end].offset * scale), 1),
                            Float4(capNormal, 0), Float4(color, 1), properties, anchorLane});
        const std::uint32_t ring = base + static_cast<std::uint32_t>(end) * n;
        for (std::uint32_t j = 0; j < n; ++j) {
            // The ring is copied because the cap needs a flat normal while the side keeps its
            // smooth one. The copy keeps its skin and belly colour.
            DazirVertex copy = vertices[ring + j];
            copy.normal = Float4(capNormal, 0);
            vertices.push_back(copy);
        }
        const Float3 p0 = vertices[centre].position.xyz();
        for (std::uint32_t j = 0; j < n; ++j) {
            const std::uint32_t pj = centre + 1 + j;
            const std::uint32_t pk = centre + 1 + (j + 1) % n;
            const Float3 g = kit::cross(vertices[pj].position.xyz() - p0, vertices[pk].position.xyz() - p0);
            if (kit::dot(g, capNormal) > 0) {
                indices.insert(indices.end(), {centre, pj, pk});
            } else {
                indices.insert(indices.end(), {centre, pk, pj});
            }
        }
    }
}

} // namespace velmora::DazirGeometry
