/*
 * Generates the triangle mesh of a coral reef on a planet's surface: a displaced seabed patch with
 * corals standing on it, plus three small separate mounds. Shapes are laid out in a flat local
 * frame, then projected onto the sphere and clamped to a narrow range of radii as vertices are
 * added. One height function both shapes the bed and gives the corals their foot heights, so the
 * two stay in step. Index ranges are worked out from the vertex count when a ring starts, so
 * vertices of one shape must be appended without a break. Random sizes and angles are drawn in
 * sequence from seeded streams, which makes the order of the draws part of the result.
 */
#include "velmora/world/planet/DazirGeometry.hpp"
#include "velmora/world/planet/DazirGeometry+Shared.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

namespace velmora::DazirGeometry {

using kit::Float2;
using kit::Float3;
using kit::Float4;

namespace {
// Picked by index modulo 4: the staghorns start at entry 0 and the bank's tables at entry 2, so
// the array must keep four entries.
constexpr Float3 palette[4] = {
    {0.18f, 0.44f, 0.36f}, {0.54f, 0.28f, 0.2f}, {0.36f, 0.26f, 0.48f}, {0.54f, 0.44f, 0.2f}};

float square(float v)
{
    return v * v;
}

// The two channels cut through the reef floor, as a weight of the given widths.
float channelWeight(float x, float z, float widthA, float widthB)
{
    // Each term is a Gaussian across a slanted line, 1 on the line and 1/e one width away. The
    // first line is x = -0.058 - 0.19z, the second x = 0.078 - 0.22z. Taking the larger rather
    // than the sum keeps the weight at or below 1, which callers rely on when they subtract a
    // share of it. makeReef repeats both line equations in its scatter loop, so change them
    // together.
    return std::max(std::exp(-square((x + 0.058f + 0.19f * z) / widthA)),
                    std::exp(-square((x - 0.078f + 0.22f * z) / widthB)));
}

float ridgeZ(float x)
{
    // The z of the ridge crest at a given x, between 0.006 and 0.07. The bed height and the coral
    // placement both call this, so corals follow the crest when it is moved.
    return 0.038f + 0.024f * std::cos(13 * x) + 0.008f * std::sin(39 * x);
}

// The reef patch under construction. Local points are (x, h, z): x and z along the reef frame's tangent and
// bitangent, h a radius from the planet's centre.
class ReefPatch {
  public:
    std::vector<DazirVertex> vertices;
    std::vector<std::uint32_t> indices;

    // The frame is taken from centre_, which therefore has to be set first. The reserved sizes
    // affect reallocation and nothing else; the vectors may outgrow them.
    ReefPatch() : centre_(reefCenter())
    {
        const SurfaceFrame frame = SurfaceFrame::at(centre_);
        tA_ = frame.tangent;
        tB_ = frame.bitangent;
        vertices.reserve(48'000);
        indices.reserve(180'000);
    }

    // x and z are offsets on the plane touching the sphere at centre_, not arc lengths: x = 0.195
    // lands about 0.193 radians away. This relies on centre_ having unit length.
    Float3 radial(float x, float z) const { return kit::normalize(centre_ + tA_ * x + tB_ * z); }

    // The axes at a local point: along tA, up, along tB.
    SurfaceFrame axesAt(float x, float z) const
    {
        // Removes from tA_ its part along the local up direction, so the three axes stay
        // perpendicular away from the centre of the patch, where tA_ itself is no longer tangent
        // to the sphere.
        const Float3 d = radial(x, z);
        const Float3 a = kit::normalize(tA_ - d * kit::dot(tA_, d));
        return {a, d, kit::cross(a, d)};
    }

    Float3 position(Float3 local) const
    {
        // Geometry outside these radii is flattened onto the limit rather than rejected. Tall
        // shapes shrink themselves beforehand so that their tops are not squashed here.
        return radial(local.x, local.z) * std::clamp(local.y, 0.95f, 0.9955f);
    }

    std::uint32_t add(Float3 local, Float3 localNormal, Float4 color, float detail)
    {
        // Read before the push, so it is the index of the new vertex. The normal comes in local
        // axes and is turned by the axes at this vertex's own x and z, not those of the patch
        // centre.
        const auto index = static_cast<std::uint32_t>(vertices.size());
        const Float3 normal = axesAt(local.x, local.z).apply(localNormal);
        vertices.push_back({Float4(position(local), 1), Float4(normal, 0), color, Float4(11, 0, 0, detail),
                            Float4(centre_, 1)});
        return index;
    }

    std::uint32_t addCoral(Float3 local, Float3 localNormal, Float3 color)
    {
        return add(local, localNormal, Float4(color, 1), 1);
    }

    // Drops slivers too small to see; faces every other triangle the way its corners' normals point.
    void triangle(std::uint32_t a, std::uint32_t b, std::uint32_t c)
    {
        const Float3 pa = vertices[a].position.xyz();
        const Float3 g = kit::cross(vertices[b].position.xyz() - pa, vertices[c].position.xyz() - pa);
        // g is twice the triangle's area, so the limit on its squared length corresponds to an
        // area of 5e-11. Rings collapsed to a point rely on this test: half of the triangles
        // around them have no area.
        if (kit::lengthSquared(g) <= 1e-20f) {
            return;
        }
        const Float3 n = vertices[a].normal.xyz() + vertices[b].normal.xyz() + vertices[c].normal.xyz();
        // Because the normals decide the winding, callers may pass corners in either order, but
        // the vertices must already carry normals that point to the visible side.
        if (kit::dot(g, n) >= 0) {
            indices.insert(indices.end(), {a, b, c});
        } else {
            indices.insert(indices.end(), {a, c, b});
        }
    }

    // Triangles between two rings of `count` vertices each, starting at `inner` and `outer`.
    void band(std::uint32_t inner, std::uint32_t outer, std::uint32_t count)
    {
        // The modulo closes the ring: with 120 vertices, j = 119 connects vertex 119 back to
        // vertex 0. Both rings need the same count and the same starting angle, or the strip
        // twists.
        for (std::uint32_t j = 0; j < count; ++j) {
            const std::uint32_t a = inner + j;
            const std::uint32_t b = inner + (j + 1) % count;
            const std::uint32_t a2 = outer + j;
            const std::uint32_t b2 = outer + (j + 1) % count;
            triangle(a, b, a2);
            triangle(b, b2, a2);
        }
    }

    // Lays 49 rings of 120 vertices from the centre outwards. It has to run on an empty patch,
    // because the bands at the end count their indices from 0.
    void bed()
    {
        const Float2 extent = reefExtent();
        for (int r = 0; r <= 48; ++r) {
            const float f = static_cast<float>(r) / 48;
            for (int j = 0; j < 120; ++j) {
                const float phi = 2 * pi * static_cast<float>(j) / 120;
                // Whole-number multiples of phi make the outline meet itself after a full turn.
                // The factor can exceed 1, so the outer ring may pass the ellipse; reefBedRadius
                // accepts such points.
                const float wobble = 1 + 0.09f * std::sin(3 * phi + 0.7f) + 0.055f * std::sin(7 * phi) +
                                     0.03f * std::cos(11 * phi + 0.6f);
                const float x = extent.x * std::cos(phi) * f * wobble;
                const float z = extent.y * std::sin(phi) * f * wobble;
                const float radius = reefBedRadius({x, z});
                // Slope of the bed by central difference: samples 0.0003 to either side, divided
                // by the 0.0006 between them. The normal is then the up axis minus the slope along
                // each tangent axis.
                const float sx =
                    (reefBedRadius({x + 0.0003f, z}) - reefBedRadius({x - 0.0003f, z})) / 0.0006f;
                const float sz =
                    (reefBedRadius({x, z + 0.0003f}) - reefBedRadius({x, z - 0.0003f})) / 0.0006f;
                const SurfaceFrame axes = axesAt(x, z);
                const Float3 normal = kit::normalize(axes.normal - axes.tangent * sx - axes.bitangent * sz);
                // Runs from 0 at radius 0.959 to 1 at about 0.971, so low ground takes the pale
                // colour and the ridges the dark one.
                const float rock = std::clamp((radius - 0.959f) * 83, 0.0f, 1.0f);
                // 1 up to f = 0.78, then down to 0 at the outer ring. The smoothstep in the alpha
                // below rounds off both ends of that fade.
                const float edge = std::clamp((1 - f) / 0.22f, 0.0f, 1.0f);
                // 0 out to f = 0.38 and 1 at the rim, so channels thin the alpha towards the
                // outside but not in the middle. At f = 0.69 on a channel line it is 0.5, which
                // scales the alpha by 1 - 0.68 * 0.5 = 0.66.
                const float inner = std::max((f - 0.38f) / 0.62f, 0.0f);
                // Slightly wider than the widths used in reefBedRadius, so the fade reaches past
                // the carved groove on both sides.
                const float channel = channelWeight(x, z, 0.016f, 0.017f);
                const float speckle = (0.95f + 0.05f * std::sin(531 * x + std::cos(403 * z))) *
                                      (0.96f + 0.04f * std::sin(111 * x + std::sin(91 * z)));
                const Float4 color((0.37f - 0.27f * rock) * speckle, (0.36f - 0.155f * rock) * speckle,
                                   (0.285f - 0.1f * rock) * speckle,
                                   edge * edge * (3 - 2 * edge) * (0.58f + 0.42f * rock) *
                                       (1 - 0.68f * inner * channel));
                // Pushed directly instead of through add, since this normal is already in world
                // axes and add would turn it a second time. The last component of the fourth
                // vector is 0 here and 1 for coral.
                vertices.push_back({Float4(radial(x, z) * std::clamp(radius, 0.95f, 0.9955f), 1),
                                    Float4(normal, 0), color, Float4(11, 0, 0, 0), Float4(centre_, 1)});
            }
        }
        for (std::uint32_t r = 0; r < 48; ++r) {
            band(120 * r, 120 * (r + 1), 120);
        }
    }

    // Sweeps a ring of vertices along a polyline and closes the far end; the near end stays open.
    // Needs at least two points, one radius per point, and no coinciding neighbours, since
    // directions are normalised differences and the tint divides by n - 1.
    void tube(std::span<const Float3> points, std::span<const float> radii, Float3 color, int sides)
    {
        const std::size_t n = points.size();
        const auto count = static_cast<std::uint32_t>(sides);
        Float3 previousNormal;
        std::uint32_t lastRing = 0;
        for (std::size_t i = 0; i < n; ++i) {
            const std::size_t prev = i == 0 ? 0 : i - 1;
            const std::size_t next = std::min(i + 1, n - 1);
            // The direction at an inner point spans both neighbours, which lets the ring sit
            // halfway through a bend. At the ends it spans the single adjoining segment.
            const Float3 t = kit::normalize(points[next] - points[prev]);
            Float3 ringNormal;
            if (i == 0) {
                // Crossing with the up axis would give almost nothing for a tube that is nearly
                // vertical, so such tubes start from the x axis.
                const Float3 reference = std::abs(t.y) > 0.96f ? Float3{1, 0, 0} : Float3{0, 1, 0};
                ringNormal = kit::normalize(kit::cross(reference, t));
            } else {
                // Carries the previous ring's normal over and flattens it into the new ring's
                // plane. Vertex j therefore stays on the same side along the whole tube, and the
                // bands do not twist.
                ringNormal = kit::normalize(previousNormal - t * kit::dot(previousNormal, t));
            }
            previousNormal = ringNormal;
            const Float3 ringBinormal = kit::cross(ringNormal, t);
            // Change of radius per unit of length, used to tilt the normals of a tapering tube. In
            // an unscaled staghorn trunk the first ring gets -0.0005 / 0.0051, about -0.098, which
            // leans its normals slightly towards the tip.
            const float slope =
                (radii[next] - radii[prev]) / std::max(kit::length(points[next] - points[prev]), 1e-5f);
            // The sixth power keeps the pale tint near the end. With four points it is 0.42 on the
            // last ring but only about 0.04 on the one before.
            const float tint = 0.42f * std::pow(static_cast<float>(i) / static_cast<float>(n - 1), 6.0f);
            const Float3 ringColor = color + (Float3{0.81f, 0.82f, 0.64f} - color) * tint;
            lastRing = static_cast<std::uint32_t>(vertices.size());
            for (std::uint32_t j = 0; j < count; ++j) {
                const float theta = 2 * pi * static_cast<float>(j) / static_cast<float>(count);
                const Float3 q = ringNormal * std::cos(theta) + ringBinormal * std::sin(theta);
                addCoral(points[i] + q * radii[i], kit::normalize(q - t * slope), ringColor);
            }
            if (i > 0) {
                // Valid because the previous ring was appended immediately before this one; no
                // other vertex may be added between them.
                band(lastRing - count, lastRing, count);
            }
        }
        // The cap gets a centre vertex of its own whose normal runs along the tube. Its ring
        // corners are shared with the side wall.
        const Float3 tipDirection = kit::normalize(points[n - 1] - points[n - 2]);
        const std::uint32_t tip = addCoral(points[n - 1], tipDirection, color * 1.08f);
        for (std::uint32_t j = 0; j < count; ++j) {
            triangle(tip, lastRing + j, lastRing + (j + 1) % count);
        }
    }

    void staghorn(Float3 base, float scale, Float3 color, float phase)
    {
        // Shrinks the coral where the water column is short. Its highest branch ends 0.02 * s
        // above the base, so dividing by 0.023 leaves room for the tip below radius 0.994. A base
        // at 0.980 limits s to about 0.61. The base must lie below 0.994, or s stops being
        // positive.
        const float s = std::min(scale, (0.994f - base.y) / 0.023f);
        auto at = [&](float x, float h, float z) { return base + Float3{x, h, z} * s; };
        const Float3 trunk[] = {at(0, 0, 0), at(-0.001f, 0.005f, 0), at(0.001f, 0.011f, 0.001f),
                                at(0.001f, 0.016f, 0.002f)};
        const float trunkRadii[] = {0.002f * s, 0.0015f * s, 0.001f * s, 0.00045f * s};
        tube(trunk, trunkRadii, color, 7);
        for (int k = 0; k < 6; ++k) {
            // 2.399 radians is about 137.5 degrees, the golden angle, so successive branches do
            // not line up above one another.
            const float angle = phase + 2.399f * static_cast<float>(k);
            const float c = std::cos(angle);
            const float sn = std::sin(angle);
            // Start height cycles through three values and reach through two, so the six branches
            // get the six different combinations.
            const int tier = k % 3;
            const float reach = 0.009f + 0.003f * static_cast<float>(k % 2);
            const float h0 = 0.004f + 0.002f * static_cast<float>(tier);
            const Float3 branch[] = {at(0, h0, 0), at(0.006f * c, h0 + 0.004f, 0.006f * sn),
                                     at(reach * c, h0 + 0.01f, reach * sn),
                                     at(reach * c, h0 + 0.012f, reach * sn)};
            const float branchRadii[] = {0.0014f * s, 0.001f * s, 0.0007f * s, 0.0003f * s};
            tube(branch, branchRadii, color * (0.92f + 0.05f * static_cast<float>(tier)), 6);
            const float twigRadii[] = {0.0008f * s, 0.0006f * s, 0.00024f * s};
            // Both twigs leave the branch at its second point and end 0.009 outward from the
            // trunk, 0.005 to one side and 0.011 above h0. The second mirrors the first across the
            // branch; everything is in units of s.
            const Float3 first[] = {branch[1],
                                    at(0.006f * c + 0.002f * sn, h0 + 0.005f, 0.006f * sn - 0.002f * c),
                                    at(0.006f * c + 0.002f * sn + 0.003f * sn + 0.003f * c, h0 + 0.011f,
                                       0.006f * sn - 0.002f * c + 0.003f * sn - 0.003f * c)};
            tube(first, twigRadii, color, 6);
            const Float3 second[] = {branch[1],
                                     at(0.006f * c - 0.002f * sn, h0 + 0.005f, 0.006f * sn + 0.002f * c),
                                     at(0.006f * c - 0.002f * sn + 0.003f * c - 0.003f * sn, h0 + 0.011f,
                                        0.006f * sn + 0.002f * c + 0.003f * sn + 0.003f * c)};
            tube(second, twigRadii, color, 6);
        }
    }

    void table(Float3 base, float radius, int layers, Float3 color, float phase)
    {
        for (int l = 0; l < layers; ++l) {
            const auto fl = static_cast<float>(l);
            // Every further plate is 22 percent of the base radius smaller, sits 0.0036 higher and
            // shifts sideways. The plate radius stays positive up to five layers.
            const float plate = radius * (1 - 0.22f * fl);
            const Float3 c = base + Float3{0.0023f * fl, 0.0036f * fl + 0.002f, 0.001f * fl};
            // All stalks start at the foot of the coral, so an upper plate's stalk runs up past
            // the plates below it.
            const Float3 stalk[] = {base, c};
            const float stalkRadii[] = {0.0018f, 0.0012f};
            tube(stalk, stalkRadii, color * 0.6f, 8);
            // The sheets and the rim strip both take their outline from this function. The
            // whole-number multiples of theta close it after a full turn.
            auto wobble = [&](float theta) {
                return 1 + 0.1f * std::sin(phase + 5 * theta) + 0.045f * std::sin(11 * theta - phase);
            };
            // The upper face has five bands; the underside has two, is darker and hangs lower by
            // drop. The sign points the normals up or down, which also sets the winding through
            // triangle.
            struct Sheet {
                int rings;
                float sign, shade, drop;
            };
            for (const Sheet sheet : {Sheet{5, 1, 1, 0}, Sheet{2, -1, 0.62f, 0.00065f}}) {
                const auto first = static_cast<std::uint32_t>(vertices.size());
                for (int ring = 0; ring <= sheet.rings; ++ring) {
                    const float f = static_cast<float>(ring) / static_cast<float>(sheet.rings);
                    const Float3 tinted =
                        (color + (Float3{0.86f, 0.83f, 0.63f} - color) * (0.32f * std::pow(f, 8.0f))) *
                        sheet.shade;
                    for (int j = 0; j < 32; ++j) {
                        const float theta = 2 * pi * static_cast<float>(j) / 32;
                        const float w = wobble(theta);
                        // A shallow bowl that rises by 0.0012 at the edge, plus a ripple that
                        // grows with the cube of f and so leaves the middle smooth. At f = 0 all
                        // 32 vertices coincide, and triangle drops the empty half of the first
                        // band.
                        const Float3 point{c.x + f * std::cos(theta) * plate * w,
                                           c.y + 0.0012f * f * f +
                                               0.001f * f * f * f * std::sin(phase + 7 * theta) - sheet.drop,
                                           c.z + f * std::sin(theta) * plate * w};
                        const Float3 normal = kit::normalize(
                            {-0.18f * f * std::cos(theta), sheet.sign, -0.18f * f * std::sin(theta)});
                        addCoral(point, normal, tinted);
                    }
                }
                for (int ring = 0; ring < sheet.rings; ++ring) {
                    band(first + 32 * static_cast<std::uint32_t>(ring),
                         first + 32 * static_cast<std::uint32_t>(ring + 1), 32);
                }
            }
            // The edge gets separate vertices with outward normals, so its shading does not blend
            // into the faces. Their heights repeat the sheet formula at f = 1, and 0.00065 equals
            // the underside's drop; change these together or gaps open.
            const auto rim = static_cast<std::uint32_t>(vertices.size());
            for (int j = 0; j < 32; ++j) {
                const float theta = 2 * pi * static_cast<float>(j) / 32;
                const float w = wobble(theta);
                const float x = c.x + std::cos(theta) * plate * w;
                const float z = c.z + std::sin(theta) * plate * w;
                const float top = c.y + 0.0012f + 0.001f * std::sin(phase + 7 * theta);
                const Float3 outward{std::cos(theta), 0, std::sin(theta)};
                addCoral({x, top, z}, outward, color * 1.1f);
                addCoral({x, top - 0.00065f, z}, outward, color * 1.1f);
            }
            for (std::uint32_t j = 0; j < 32; ++j) {
                // The rim vertices alternate between top and bottom, so the next column is two
                // indices away and a + 1 is the vertex below a.
                const std::uint32_t a = rim + 2 * j;
                const std::uint32_t b = rim + 2 * ((j + 1) % 32);
                triangle(a, b, a + 1);
                triangle(b, b + 1, a + 1);
            }
        }
    }

    void brain(Float3 base, float size, Float3 color, float phase)
    {
        // The resolution follows the size: a 0.004 coral has 7 rings of 24 vertices, a 0.0095 one
        // has 13 rings of 40.
        const int rows = size < 0.006f ? 6 : (size < 0.009f ? 10 : 12);
        const int columns = size < 0.006f ? 24 : (size < 0.009f ? 32 : 40);
        auto radiusAt = [&](float u, float v) {
            // Ranges from 0 in a groove to 1 on a crest, which scales the radius from 0.84 to 1.
            // The nested sines bend the grooves into meanders, and the power of 0.7 lifts the
            // middle values, making the grooves narrower than the crests.
            const float groove =
                0.5f + 0.5f * std::cos(9 * v + 2.5f * std::sin(9 * u + std::sin(3 * v + phase)) +
                                       1.2f * std::sin(5 * v - 13 * u));
            return size * (0.84f + 0.16f * std::pow(groove, 0.7f)) *
                   (1 + 0.06f * std::sin(5 * v + phase) * std::sin(u));
        };
        auto dome = [&](float u, float v) {
            return Float3{std::sin(u) * std::cos(v), 0.72f * std::cos(u), 0.87f * std::sin(u) * std::sin(v)} *
                   radiusAt(u, v);
        };
        const auto first = static_cast<std::uint32_t>(vertices.size());
        for (int i = 0; i <= rows; ++i) {
            // Goes a little past a quarter turn, so the open lower edge ends slightly below the
            // base point instead of level with it.
            const float u = 0.51f * pi * static_cast<float>(i) / static_cast<float>(rows);
            for (int j = 0; j < columns; ++j) {
                const float v = 2 * pi * static_cast<float>(j) / static_cast<float>(columns);
                const Float3 d = dome(u, v);
                const Float3 alongU = dome(u + 0.001f, v) - dome(std::max(u - 0.001f, 0.0f), v);
                const Float3 alongV = dome(u, v + 0.001f) - dome(u, v - 0.001f);
                Float3 normal = kit::cross(alongU, alongV);
                if (kit::lengthSquared(normal) < 1e-16f) {
                    normal = {0, 1, 0};
                }
                if (kit::dot(normal, d) < 0) {
                    normal = -normal;
                }
                // Ties brightness to the radius, so grooves come out darker: 0.84 of the size
                // gives a factor of 0.968, against 1 at full size.
                addCoral(base + d, kit::normalize(normal), color * (0.8f + 0.2f * radiusAt(u, v) / size));
            }
        }
        const auto c = static_cast<std::uint32_t>(columns);
        for (std::uint32_t i = 0; i < static_cast<std::uint32_t>(rows); ++i) {
            band(first + i * c, first + (i + 1) * c, c);
        }
    }

    void fan(Float3 base, float height, Float3 color, float phase)
    {
        // Keeps the top below radius 0.993: the middle rib reaches exactly h above the base. A
        // foot at 0.980 allows at most 0.013. The base must be lower than that limit.
        const float h = std::min(height, 0.993f - base.y);
        const float across = std::cos(phase);
        const float along = std::sin(phase);
        // Maps an angle from the vertical and a fraction of the way out to a point on the fan. The
        // phase sets the compass heading of its plane, and wave pushes points out of that plane.
        // At f = 0 everything collapses to the base, so the ribs share one foot.
        auto point = [&](float alpha, float f) {
            const float reach = h * std::sin(alpha) * f;
            const float wave = 0.0018f * f * std::sin(alpha + 4 * f);
            return Float3{base.x + reach * across - wave * along,
                          base.y + h * f * (0.58f + 0.42f * std::cos(alpha)),
                          base.z + reach * along + wave * across};
        };
        // Spreads the 13 ribs evenly from -1.1 to 1.1 radians, with rib 6 upright.
        auto ribAngle = [](int k) { return (static_cast<float>(k) / 12 - 0.5f) * 2.2f; };
        for (int k = 0; k <= 12; ++k) {
            const float alpha = ribAngle(k);
            const Float3 rib[] = {point(alpha, 0), point(alpha, 0.3f), point(alpha, 0.6f),
                                  point(alpha, 0.82f), point(alpha, 1)};
            const float radii[] = {0.00085f, 0.0006f, 0.00042f, 0.00028f, 0.00015f};
            tube(rib, radii, color, 5);
        }
        for (int k = 0; k < 12; ++k) {
            const float a0 = ribAngle(k);
            const float a1 = ribAngle(k + 1);
            // Three cross links per gap between ribs, with the middle point pushed outward by
            // 0.035 so that they bow.
            for (const float f : {0.48f, 0.67f, 0.86f}) {
                const Float3 link[] = {point(a0, f), point((a0 + a1) / 2, f + 0.035f), point(a1, f)};
                const float radii[] = {0.00023f, 0.0002f, 0.00023f};
                tube(link, radii, color * 1.1f, 4);
            }
        }
    }

    void sponge(Float3 base, float scale, Float3 color, float phase)
    {
        // Pairs of height fraction and radius tracing one wall: four rows up the outside, over the
        // lip at 1.02, then down the inside to 0.48. The test i < 4 below depends on this split.
        static constexpr float rows[7][2] = {{0, 0.0018f},    {0.35f, 0.0021f}, {0.75f, 0.003f},
                                             {1.0f, 0.0035f}, {1.02f, 0.0027f}, {0.72f, 0.0017f},
                                             {0.48f, 0.0008f}};
        for (int t = 0; t < 3; ++t) {
            const float height = scale * (0.01f + 0.002f * static_cast<float>(t));
            const float lean = phase + 2.1f * static_cast<float>(t);
            const auto first = static_cast<std::uint32_t>(vertices.size());
            for (int i = 0; i < 7; ++i) {
                const float fraction = rows[i][0];
                // Starts the tube 0.003 * scale away from the base point and leans it outward by a
                // fifth of its height. For the first tube at scale 0.85 the offset goes from
                // 0.00255 at the foot to 0.00425 at full height.
                const float shift = scale * 0.003f + 0.2f * height * fraction;
                const float cx = base.x + std::cos(lean) * shift;
                const float cz = base.z + std::sin(lean) * shift;
                const bool outer = i < 4;
                for (int j = 0; j < 14; ++j) {
                    const float theta = 2 * pi * static_cast<float>(j) / 14;
                    const float radius = scale * rows[i][1] * (1 + 0.05f * std::sin(phase + 5 * theta));
                    // Inside the opening the normals point at the tube's axis and the colour drops
                    // to 0.42 of its value.
                    const float side = outer ? 1.0f : -1.0f;
                    const Float3 normal =
                        kit::normalize({side * std::cos(theta), 0.05f, side * std::sin(theta)});
                    addCoral({cx + radius * std::cos(theta), base.y + height * fraction,
                              cz + radius * std::sin(theta)},
                             normal, outer ? color : color * 0.42f);
                }
            }
            for (std::uint32_t i = 0; i < 6; ++i) {
                band(first + 14 * i, first + 14 * (i + 1), 14);
            }
        }
    }

    // The returned height is a radius from the planet's centre, which is what the coral methods
    // expect in base.y. It samples the bed function directly, not the triangles made from it.
    Float3 onFloor(float x, float z) const { return {x, reefBedRadius({x, z}) + 0.00015f, z}; }

  private:
    Float3 centre_;
    Float3 tA_;
    Float3 tB_;
};

// One satellite mound under construction. Local points are (x, y, z): x and z along the mound frame's tangent
// and bitangent, y a height above the mound's base radius.
class Mound {
  public:
    // Appends to the caller's vectors by reference, so several mounds can share one mesh and the
    // vectors must outlive the object. The base radius goes up with k: 0.967, 0.968, 0.969.
    Mound(std::vector<DazirVertex>& vertices, std::vector<std::uint32_t>& indices, Float3 direction, int k)
        : vertices_(vertices), indices_(indices), k_(k), centre_(kit::normalize(direction)),
          base_(0.967f + 0.001f * static_cast<float>(k))
    {
        const SurfaceFrame frame = SurfaceFrame::at(centre_);
        tC_ = frame.tangent;
        bC_ = frame.bitangent;
    }

    Float3 position(Float3 p) const
    {
        return kit::normalize(centre_ + tC_ * p.x + bC_ * p.z) * std::clamp(base_ + p.y, 0.965f, 0.9948f);
    }
    // Turns a direction, not a point. It uses the axes at the mound's centre everywhere, unlike
    // ReefPatch, which works them out again at each vertex.
    Float3 toWorld(Float3 m) const { return kit::normalize(tC_ * m.x + centre_ * m.y + bC_ * m.z); }

    // Unlike ReefPatch::add, this expects a normal that is already in world axes; local ones have
    // to go through toWorld first.
    std::uint32_t add(Float3 local, Float3 worldNormal, Float4 color)
    {
        const auto index = static_cast<std::uint32_t>(vertices_.size());
        vertices_.push_back({Float4(position(local), 1), Float4(worldNormal, 0), color, Float4(11, 0, 0, 0),
                             Float4(centre_, 1)});
        return index;
    }

    void triangle(std::uint32_t a, std::uint32_t b, std::uint32_t c)
    {
        const Float3 pa = vertices_[a].position.xyz();
        const Float3 g = kit::cross(vertices_[b].position.xyz() - pa, vertices_[c].position.xyz() - pa);
        const Float3 n = vertices_[a].normal.xyz() + vertices_[b].normal.xyz() + vertices_[c].normal.xyz();
        // Chooses the winding from the normals as ReefPatch does, but keeps triangles without
        // area. That is why rings has to leave out the empty ones itself.
        if (kit::dot(g, n) >= 0) {
            indices_.insert(indices_.end(), {a, b, c});
        } else {
            indices_.insert(indices_.end(), {a, c, b});
        }
    }

    // Bands between rings of `count`; the innermost band's first triangle is left out, its two outer corners
    // being the same centre point.
    void rings(std::uint32_t first, int ringCount, std::uint32_t count)
    {
        // ringCount is the number of vertex rings, one more than the number of bands. Ring 0 must
        // be collapsed to a single point, since the skipped triangles would otherwise leave holes.
        for (std::uint32_t i = 0; i + 1 < static_cast<std::uint32_t>(ringCount); ++i) {
            for (std::uint32_t j = 0; j < count; ++j) {
                const std::uint32_t a = first + i * count + j;
                const std::uint32_t a2 = first + i * count + (j + 1) % count;
                if (i > 0) {
                    triangle(a, a2, a + count);
                }
                triangle(a2, a2 + count, a + count);
            }
        }
    }

    void disc()
    {
        const auto first = static_cast<std::uint32_t>(vertices_.size());
        for (int i = 0; i <= 5; ++i) {
            const float s = static_cast<float>(i) / 5;
            for (int j = 0; j < 36; ++j) {
                const float theta = 2 * pi * static_cast<float>(j) / 36;
                // Adding k_ to the phase gives the mounds different outlines.
                const float r = 0.065f * (1 + 0.12f * std::sin(3 * theta + static_cast<float>(k_)) +
                                          0.055f * std::sin(7 * theta));
                const float x = s * std::cos(theta) * r;
                const float z = 0.78f * s * std::sin(theta) * r;
                // Falls from 0.0029 at the centre to 0.0002 at the edge, plus bumps that grow with
                // s and are therefore absent in the middle.
                const float y =
                    0.0027f * (1 - s * s) + 0.0002f + 0.0007f * s * std::sin(240 * x) * std::sin(185 * z);
                const float q = 0.85f + 0.15f * s * std::sin(5 * theta);
                // Alpha is 0.55 at the centre and 0 at the edge; at s = 0.8 it is about 0.21. The
                // max keeps the base of the fractional power from going below zero.
                add({x, y, z}, centre_,
                    Float4(0.25f * q, 0.3f * q, 0.24f * q, 0.55f * std::pow(std::max(1 - s, 0.0f), 0.6f)));
            }
        }
        rings(first, 6, 36);
    }

    // Takes its points and radii by value because it extends both with a rounded end. Needs at
    // least two points and a radius for each.
    void tube(std::vector<Float3> points, std::vector<float> radii, Float3 color, int sides)
    {
        const std::size_t n = points.size();
        // Direction and radius of the end are read before anything is appended. Since n is not
        // updated, both new rings are measured from the original last point: one 0.75r beyond it
        // with radius 0.62r, one r beyond it with radius 0.12r.
        const Float3 end = kit::normalize(points[n - 1] - points[n - 2]);
        const float r = radii[n - 1];
        points.push_back(points[n - 1] + end * (0.75f * r));
        radii.push_back(0.62f * r);
        points.push_back(points[n - 1] + end * r);
        radii.push_back(0.12f * r);
        const std::size_t count = points.size();
        const auto ring = static_cast<std::uint32_t>(sides);
        const auto first = static_cast<std::uint32_t>(vertices_.size());
        for (std::size_t i = 0; i < count; ++i) {
            const std::size_t prev = i == 0 ? 0 : i - 1;
            const std::size_t next = std::min(i + 1, count - 1);
            const Float3 t = kit::normalize(points[next] - points[prev]);
            const float slope =
                (radii[next] - radii[prev]) / std::max(kit::length(points[next] - points[prev]), 0.0001f);
            const Float3 reference = std::abs(t.y) > 0.96f ? Float3{1, 0, 0} : Float3{0, 1, 0};
            const Float3 normal = kit::normalize(kit::cross(reference, t));
            const Float3 binormal = kit::cross(normal, t);
            for (std::uint32_t j = 0; j < ring; ++j) {
                const float theta = 2 * pi * static_cast<float>(j) / static_cast<float>(ring);
                const Float3 q = normal * std::cos(theta) + binormal * std::sin(theta);
                add(points[i] + q * radii[i], toWorld(kit::normalize(q - t * slope)),
                    Float4(color * (0.91f + 0.045f * static_cast<float>(j % 3)), 1));
            }
        }
        for (std::uint32_t i = 0; i + 1 < count; ++i) {
            for (std::uint32_t j = 0; j < ring; ++j) {
                const std::uint32_t a = first + i * ring + j;
                const std::uint32_t a2 = first + i * ring + (j + 1) % ring;
                triangle(a, a2, a + ring);
                triangle(a2, a2 + ring, a + ring);
            }
        }
        const std::uint32_t last = first + static_cast<std::uint32_t>(count - 1) * ring;
        // Closes the small hole that the last ring leaves, at the same point the ring is centred
        // on.
        const std::uint32_t tip = add(points[count - 1], toWorld(end), Float4(color, 1));
        for (std::uint32_t j = 0; j < ring; ++j) {
            triangle(tip, last + j, last + (j + 1) % ring);
        }
    }

    void branchingCoral(Float2 at, Float3 color, ProceduralStream& stream)
    {
        // Turns a draw between 0 and 1 into an angle between -1 and 1 radian. This is the one draw
        // per coral, so further draws here would change the corals made after it.
        const float jitter = 2 * stream.next() - 1;
        const float x0 = at.x;
        const float z0 = at.y;
        const std::vector<Float3> trunk = {{x0, 0.002f, z0},
                                           {x0 + 0.0015f, 0.008f, z0},
                                           {x0 - 0.002f, 0.014f, z0 + 0.002f},
                                           {x0 + 0.001f, 0.02f, z0 + 0.003f}};
        tube(trunk, {0.0028f, 0.0023f, 0.0017f, 0.001f}, color, 8);
        for (int i = 0; i < 4; ++i) {
            const float a = jitter + 1.57f * static_cast<float>(i);
            const float c = std::cos(a);
            const float s = std::sin(a);
            // Alternates between the second and third trunk points. Even branches start at height
            // 0.008 and reach 0.009; odd ones start at 0.014 and reach 0.013.
            const Float3 start = trunk[static_cast<std::size_t>(i % 2 + 1)];
            const float reach = 0.009f + 0.004f * static_cast<float>(i % 2);
            tube({start, start + Float3{0.007f * c, 0.004f, 0.007f * s},
                  start + Float3{reach * c, 0.009f, reach * s}},
                 {0.0018f, 0.0013f, 0.0007f}, color, 7);
            // Leaves the branch close to its middle point and grows at right angles to it, ending
            // 0.009 above its own start.
            const Float3 twig = start + Float3{0.006f * c, 0.0035f, 0.006f * s};
            tube({twig, twig + Float3{-0.003f * s, 0.004f, 0.003f * c},
                  twig + Float3{-0.005f * s, 0.009f, 0.005f * c}},
                 {0.00115f, 0.0008f, 0.00055f}, color * 1.12f, 6);
        }
    }

    void fan()
    {
        // Uses neither k_ nor the stream, so the fan has the same local shape on all mounds.
        const Float3 foot{0.024f, 0.002f, 0.027f};
        auto angle = [](int i) { return (static_cast<float>(i) / 10 - 0.5f) * 1.92f; };
        for (int i = 0; i <= 10; ++i) {
            const float a = angle(i);
            const Float3 tip{0.024f + 0.02f * std::sin(a), 0.002f + 0.02f * std::cos(a),
                             0.027f + 0.002f * std::sin(2 * a)};
            const Float3 inner{0.024f + 0.38f * 0.02f * std::sin(a), 0.0124f, 0.028f};
            tube({foot, inner, inner + (tip - inner) * 0.6f + Float3{0, 0.001f, 0}, tip},
                 {0.0012f, 0.00065f, 0.00048f, 0.0003f}, {0.46f, 0.2f, 0.29f}, 6);
            // The last rib has no neighbour to link to. In the link's end point, 0.74 is 0.38 +
            // 0.62 * 0.58, which matches in x the point 58 percent along the next rib.
            if (i < 10) {
                const float b = angle(i + 1);
                tube({inner + (tip - inner) * 0.58f,
                      {0.024f + 0.74f * 0.02f * std::sin(b), 0.002f + 0.79f * 0.02f * std::cos(b), 0.0285f}},
                     {0.00042f, 0.00034f}, {0.506f, 0.22f, 0.319f}, 5);
            }
        }
    }

    void plates()
    {
        struct Plate {
            float radius;
            Float3 color;
        };
        static constexpr Plate table[2] = {{0.019f, {0.14f, 0.39f, 0.33f}}, {0.014f, {0.37f, 0.41f, 0.21f}}};
        for (int p = 0; p < 2; ++p) {
            const auto fp = static_cast<float>(p);
            // The second plate is shifted by 0.015 and raised by 0.004, so it partly overlaps the
            // first from above.
            const float x = -0.026f + 0.015f * fp;
            const float y = 0.003f + 0.004f * fp;
            for (const bool top : {true, false}) {
                const float sign = top ? 1.0f : -1.0f;
                const float drop = top ? 0.0f : 0.0006f;
                const auto first = static_cast<std::uint32_t>(vertices_.size());
                for (int ring = 0; ring <= 4; ++ring) {
                    const float f = static_cast<float>(ring) / 4;
                    const Float3 shade = table[p].color * (top ? 0.92f + 0.16f * f : 0.63f);
                    for (int j = 0; j < 28; ++j) {
                        const float theta = 2 * pi * static_cast<float>(j) / 28;
                        const float w = 1 + 0.12f * std::sin(5 * theta + fp) + 0.06f * std::cos(9 * theta);
                        const float r = table[p].radius;
                        const Float3 point{
                            x + f * std::cos(theta) * r * w,
                            y + 0.0025f * f * f +
                                0.0012f * f * f * f * std::sin(6 * theta + static_cast<float>(k_)) - drop,
                            -0.02f + 0.85f * f * std::sin(theta) * r * w};
                        // Built from the mound's world axes directly, so it goes to add without
                        // toWorld. The upper face leans inward with f, in keeping with the rise
                        // towards the edge.
                        const Float3 normal =
                            kit::normalize(centre_ * sign - tC_ * (0.24f * f * std::cos(theta)) -
                                           bC_ * (0.24f * f * std::sin(theta)));
                        add(point, normal, Float4(shade, 1));
                    }
                }
                rings(first, 5, 28);
            }
        }
    }

  private:
    std::vector<DazirVertex>& vertices_;
    std::vector<std::uint32_t>& indices_;
    int k_;
    Float3 centre_;
    float base_;
    Float3 tC_;
    Float3 bC_;
};

} // namespace

Float3 reefCenter()
{
    // Computed on the first call and kept. The unit length matters, since local x and z are
    // offsets relative to it.
    static const Float3 centre = kit::normalize({-0.15f, -0.14f, 1.0f});
    return centre;
}

Float2 reefExtent()
{
    // Half-widths along x and z. reefBedRadius has the same two numbers written out, so a change
    // here has to be made there as well.
    return {0.195f, 0.125f};
}

float reefBedRadius(Float2 p)
{
    const float x = p.x;
    const float z = p.y;
    // 0 at the centre and 1 on the ellipse. m turns this into 1 at the centre and 0 on and beyond
    // the edge, so points outside the ellipse are valid and get the base level plus any ripple.
    const float e = std::sqrt(square(x / 0.195f) + square(z / 0.125f));
    const float m = std::max(1 - e * e, 0.0f);
    const float ridge = std::exp(-square((z - ridgeZ(x)) / 0.022f));
    const float bank = std::exp(-square((z + 0.043f + 0.012f * std::sin(-24 * x)) / 0.019f));
    const float channel = channelWeight(x, z, 0.013f, 0.014f);
    const float ripple = std::sin(192 * z) * std::sin(247 * x + std::sin(133 * z)) * 0.0007f * ridge;
    // The ridge and bank keep full height while m is at least 1/3 and fade out beyond that; a
    // channel removes up to 88 percent of them. At (0, 0) both are nearly absent and the result is
    // about 0.959. The sum cannot pass 0.98, well within the clamp in ReefPatch.
    return ripple + 0.008f * m + 0.951f +
           (1 - 0.88f * channel) * (0.006f * bank + 0.014f * ridge) * std::min(3 * m, 1.0f);
}

DazirMesh makeReef()
{
    ReefPatch patch;
    // Must come before any coral, because the bed's indices assume that its vertices start at 0.
    patch.bed();
    ProceduralStream stream(ProceduralStream::reefSeed);

    // The wide gaps from -0.105 to -0.025 and from 0.041 to 0.115 leave out the places where the
    // two channels cross the ridge.
    static constexpr float ridge[8] = {-0.159f, -0.133f, -0.105f, -0.025f, 0.009f, 0.041f, 0.115f, 0.143f};
    for (int i = 0; i < 8; ++i) {
        const float x = ridge[i];
        const float z0 = ridgeZ(x);
        const auto fi = static_cast<float>(i);
        // Each call takes at most one draw, so the unspecified order in which C++ evaluates
        // arguments cannot change the outcome. Reordering the calls themselves does change the
        // sizes.
        patch.staghorn(patch.onFloor(x, z0), 0.75f + 0.28f * stream.next(), palette[i % 4], 1.92f * fi);
        patch.table(patch.onFloor(x - 0.006f, z0 - 0.023f), 0.009f + 0.005f * stream.next(), 2,
                    {0.14f, 0.38f, 0.3f}, fi);
        patch.brain(patch.onFloor(x + 0.007f, z0 + 0.017f), 0.006f + 0.004f * stream.next(),
                    {0.5f, 0.39f, 0.2f}, fi);
        // Even positions use a fourth draw for the fan and odd ones use none for the sponge, so
        // this test also affects the sizes that follow.
        if (i % 2 == 0) {
            patch.fan(patch.onFloor(x - 0.007f, z0 + 0.013f), 0.014f + 0.006f * stream.next(),
                      {0.54f, 0.21f, 0.29f}, 0.78f * fi);
        } else {
            patch.sponge(patch.onFloor(x + 0.013f, z0 - 0.014f), 0.85f, {0.39f, 0.23f, 0.52f}, fi);
        }
    }

    static constexpr float bank[7] = {-0.143f, -0.109f, -0.024f, 0.016f, 0.051f, 0.111f, 0.144f};
    for (int i = 0; i < 7; ++i) {
        const float x = bank[i];
        // Follows the bank crest in reefBedRadius, offset by 0.003: there the sine has the
        // opposite sign on both sides, which comes to z = -0.043 + 0.012 * sin(24x).
        const float z1 = -0.046f + 0.012f * std::sin(24 * x);
        const auto fi = static_cast<float>(i);
        patch.table(patch.onFloor(x, z1), 0.011f + 0.005f * stream.next(), i % 3 == 0 ? 3 : 2,
                    palette[(i + 2) % 4], fi + 1.2f);
        patch.brain(patch.onFloor(x - 0.01f, z1 - 0.014f), 0.006f + 0.001f * static_cast<float>(i % 3),
                    {0.23f, 0.42f, 0.32f}, 1.6f * fi);
        if (i % 2 == 0) {
            patch.fan(patch.onFloor(x + 0.012f, z1 + 0.005f), 0.014f, {0.38f, 0.22f, 0.47f}, 0.8f * fi);
        }
    }

    for (int i = 0; i < 14; ++i) {
        // Drawn in separate statements so that x is always taken before z. Fourteen is the number
        // of attempts; those that land in a channel place nothing.
        const float x = -0.16f + 0.32f * stream.next();
        const float z = -0.084f + 0.17f * stream.next();
        if (std::abs(x + 0.058f + 0.19f * z) < 0.02f || std::abs(x - 0.078f + 0.22f * z) < 0.021f) {
            continue; // in a channel: no coral, and no size draw
        }
        // Sizes below 0.006 make these the coarsest brain corals, with 6 bands of 24 columns.
        patch.brain(patch.onFloor(x, z), 0.003f + 0.0018f * stream.next(), {0.37f, 0.48f, 0.37f},
                    0.82f * static_cast<float>(i));
    }

    const DazirMesh mounds = makeSatelliteReefs();
    // Read before the insert: the mounds' indices count from their own first vertex and have to be
    // moved up by the number of vertices already here.
    const auto offset = static_cast<std::uint32_t>(patch.vertices.size());
    patch.vertices.insert(patch.vertices.end(), mounds.vertices.begin(), mounds.vertices.end());
    for (const std::uint32_t index : mounds.indices) {
        patch.indices.push_back(index + offset);
    }
    return {std::move(patch.vertices), std::move(patch.indices)};
}

DazirMesh makeSatelliteReefs()
{
    DazirMesh mesh;
    // Separate from the main reef's stream, so changing the draws there leaves the mounds alone.
    // The three mounds share it, two draws per mound, and so depend on their order.
    ProceduralStream stream(ProceduralStream::moundSeed);
    static constexpr Float3 centres[3] = {
        {-0.46f, 0.025f, 0.885f}, {-0.38f, -0.2f, 0.91f}, {0.32f, 0.18f, 0.92f}};
    for (int k = 0; k < 3; ++k) {
        // Mounds append one after another to the same mesh. Their shapes take the current vertex
        // count as the starting index, so no offset is needed here.
        Mound mound(mesh.vertices, mesh.indices, centres[k], k);
        mound.disc();
        mound.branchingCoral({-0.021f, 0.008f}, {0.49f, 0.23f, 0.16f}, stream);
        mound.branchingCoral({0.018f, -0.026f}, {0.29f, 0.23f, 0.42f}, stream);
        mound.fan();
        mound.plates();
    }
    return mesh;
}

} // namespace velmora::DazirGeometry
