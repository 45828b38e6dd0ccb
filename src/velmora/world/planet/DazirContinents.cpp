/*
 * Defines the continents' shape as a function of direction, with no mesh involved. tangentPoint()
 * projects a direction onto a continent's tangent plane, field() turns that point into height and
 * basin depth, and direction() leads back to the sphere. field() measures the distance to the
 * coast, adds a beach and the masked relief of the continent's kind, then carves the lake basins.
 * layoutHeight() takes the highest result over the continents, and analyticHeight() puts the
 * on/off switch in front of it.
 */
#include "velmora/world/planet/DazirContinents.hpp"

#include "kit/foundation/Numeric.hpp"

#include <cmath>

namespace velmora::DazirContinents {

namespace {

using DazirContinentLayout::Kind;
using kit::Float2;
using kit::Float3;

float positive(float value)
{
    return value > 0 ? value : 0; // not a number counts as 0
}

// A maximum with a rounded seam. Once a and b differ by k or more it returns the larger one
// exactly; where they are equal it adds k / 4, so 0.05 and 0.05 with k = 0.04 give 0.06. k must
// not be zero.
float smax(float a, float b, float k)
{
    const float h = kit::clamp01<float>(0.5f + 0.5f * (a - b) / k);
    return b + (a - b) * h + k * h * (1 - h);
}

float volcanoRelief(Float2 p, float H)
{
    const Float2 v = p - kiboSummit;
    const float r = kit::length(v) / 1.02f;
    // A broad cone plus a steep inner one reach 1.04 H at the summit; the crater takes 0.06 H off
    // there, leaving about 0.98 H, and the rim rises around r = 0.064.
    const float cone =
        H * (0.4f * std::pow(positive(1 - r), 1.45f) + 0.64f * std::pow(positive(1 - r / 0.42f), 1.05f));
    const float crater = -0.06f * H * (1 - kit::smoothstep((r - 0.022f) / 0.038f));
    const float rimOffset = (r - 0.064f) / 0.016f;
    const float rim = 0.025f * H * std::exp(-(rimOffset * rimOffset));
    const float base = cone + crater + rim;
    const float theta = std::atan2(v.y, v.x);
    // Whole-number multiples of theta keep the gullies continuous where atan2 jumps from π to -π.
    // Their fade starts at r = 0.1, which leaves crater and rim uncut.
    const float g = 0.5f + 0.5f * std::sin(13 * theta + 2.2f * std::sin(3 * theta + 0.7f));
    const float main = base * (1 - 0.075f * g * kit::smoothstep((r - 0.1f) / 0.35f) *
                                       (1 - kit::smoothstep((r - 0.62f) / 0.36f)));
    const Float2 w = p + Float2{0.58f, -0.34f};
    const float thetaW = std::atan2(w.y, w.x);
    const float shoulder = 0.5f * H * std::pow(positive(1 - kit::length(w) / 0.32f), 1.25f) *
                           (0.88f + 0.12f * std::sin(6 * thetaW + 0.4f));
    const Float2 z = p - Float2{0.56f, 0.32f};
    const float plateau = 0.2f * H * (1 - kit::smoothstep((kit::length(z) / 0.36f - 0.45f) / 0.55f));
    float relief = smax(smax(main, shoulder, 0.05f * H), plateau, 0.04f * H);
    relief += 0.0022f * std::sin(8.7f * p.x + 1.1f) * std::cos(7.3f * p.y - 0.4f) +
              0.0011f * std::sin(19 * p.x - 13 * p.y) + 0.004f;
    return relief;
}

float massif(Float2 p, Float2 centre, Float2 scale, float amplitude)
{
    const Float2 q{(p.x - centre.x) / scale.x, (p.y - centre.y) / scale.y};
    // An elliptical bell: at one `scale` from the centre about a fifth of the amplitude remains.
    return amplitude * std::exp(-1.6f * kit::dot(q, q));
}

float highlandRelief(Float2 p, float H)
{
    const float main = massif(p, {-0.12f, 0}, {1.12f, 0.82f}, 0.36f);
    const float west = massif(p, {-0.43f, -0.12f}, {0.38f, 0.55f}, 0.59f);
    const float northEast = massif(p, {0.44f, 0.39f}, {0.44f, 0.33f}, 0.39f);
    const float ridgeOffset = (p.y + 0.1f + 0.19f * std::sin(-3.8f * p.x)) / 0.19f;
    const float spread = p.x / 0.87f;
    const float ridge =
        0.16f * std::exp(-(ridgeOffset * ridgeOffset)) * std::exp(-(spread * spread * spread * spread));
    const Float2 o = p - Float2{0.1f, 0.05f};
    // The length of (0.85, 0.55), as 0.7225 + 0.3025 = 1.025; dividing by it makes both valley
    // axes unit vectors.
    const float norm = std::sqrt(1.025f);
    const float along = kit::dot(o, Float2{0.85f, 0.55f} / norm);
    const float across = kit::dot(o, Float2{-0.55f, 0.85f} / norm);
    const float valleyOffset = (across + 0.07f * std::sin(-5 * along)) / 0.115f;
    // The valley starts at the centre of the first highland basin and opens in one direction only,
    // reaching full depth at along = 0.42. It scales the massifs down by at most 52 percent, so it
    // cannot cut below them.
    const float valley = std::exp(-(valleyOffset * valleyOffset)) * kit::smoothstep((along - 0.04f) / 0.38f);
    return H * (main + west + northEast + ridge) * (1 - 0.52f * valley) +
           0.0018f * std::sin(12 * p.x + 3 * p.y) * std::cos(11 * p.y - 2 * p.x) + 0.004f;
}

// Centres and radii are in relief coordinates, tangent units divided by halfDepth. Depths are
// planet radii, since field() subtracts them straight from the height.
const std::vector<Basin> highlandBasins = {{{0.10f, 0.05f}, 0.15f, 0.0075f},
                                           {{-0.45f, 0.30f}, 0.10f, 0.006f},
                                           {{0.52f, -0.22f}, 0.11f, 0.006f},
                                           {{-0.18f, -0.50f}, 0.085f, 0.005f}};
const std::vector<Basin> volcanoBasins = {{{-0.62f, -0.42f}, 0.085f, 0.004f},
                                          {{0.78f, -0.40f}, 0.075f, 0.0035f},
                                          {{-0.15f, 0.72f}, 0.07f, 0.0035f}};

} // namespace

std::string_view toString(Biome biome)
{
    // Indexed by the enum's value, so the names must keep the order of Biome.
    constexpr std::array<std::string_view, 7> names = {"beach",  "savanna",   "forest",   "moorland",
                                                       "alpine", "grassland", "lakeshore"};
    return names[static_cast<std::size_t>(biome)];
}

std::optional<Biome> parseBiome(std::string_view text)
{
    for (const Biome biome : allBiomes) {
        if (toString(biome) == text) {
            return biome;
        }
    }
    return std::nullopt;
}

const std::vector<Continent>& continents()
{
    static const std::vector<Continent> list = [] {
        std::vector<Continent> built;
        for (std::size_t i = 0; i < DazirContinentLayout::entries.size(); ++i) {
            const auto& entry = DazirContinentLayout::entries[i];
            const auto [x, z] = entry.axes();
            // The index is the position in the layout table, which terrain().heights relies on.
            // Centre and axes are stored so that sampling does not repeat their trigonometry.
            built.push_back({entry, static_cast<int>(i), entry.center(), x, z});
        }
        return built;
    }();
    return list;
}

std::vector<Basin> basins(Kind kind)
{
    return kind == Kind::highland ? highlandBasins : volcanoBasins;
}

std::optional<Float2> tangentPoint(const Continent& c, Float3 d)
{
    const float along = kit::dot(d, c.center);
    // Accepts directions within 60 degrees of the centre, provided d has unit length. The negated
    // test also turns away NaN, and it keeps the divisor below well above zero.
    if (!(along > 0.5f)) {
        return std::nullopt;
    }
    return Float2{kit::dot(d, c.x) / along, kit::dot(d, c.z) / along};
}

Float3 direction(const Continent& c, Float2 t)
{
    return kit::normalize(c.center + c.x * t.x + c.z * t.y);
}

Field field(const Continent& c, Float2 t)
{
    const auto& entry = c.entry;
    const Float2 q{t.x / entry.halfWidth, t.y / entry.halfDepth};
    // d is 0 at the centre and 1 on the coast. The coast radius stays above 0.49 even in the bay,
    // so the division holds.
    const float d = kit::length(q) / DazirContinentLayout::edge(std::atan2(q.y, q.x), entry.coastPhase);
    if (d >= 1) {
        const float s = kit::clamp01<float>((d - 1) / 0.28f);
        // The sea floor falls to about -0.032 at d = 1.28, then sinks slowly, never below
        // noContinent. At d = 1.14, s is 0.5 and the height about -0.0162.
        return {std::max(-0.032f * kit::smoothstepUnclamped<float>(s) - 0.0015f * (d - 1), noContinent), 0};
    }
    const float beach = 0.0045f * kit::smoothstep((1 - d) / 0.18f);
    const float mask = 1 - kit::smoothstep((d - 0.48f) / 0.52f);
    // Both axes are divided by halfDepth, unlike q, so relief shapes are not stretched along the
    // wider axis.
    const Float2 p = t / entry.halfDepth;
    const float relief =
        entry.kind == Kind::highland ? highlandRelief(p, entry.height) : volcanoRelief(p, entry.height);
    // The mask fades the relief out from d = 0.48 to the coast. At d = 0.74 it is 0.5, so a relief
    // of 0.04 gives 0.0045 + 0.02 = 0.0245.
    float h = beach + mask * positive(relief);
    float basinValue = 0;
    for (const Basin& basin : entry.kind == Kind::highland ? highlandBasins : volcanoBasins) {
        const Float2 delta = p - basin.center;
        const float alpha = std::atan2(delta.y, delta.x);
        const float wobble = 1 + 0.2f * std::sin(9 * basin.center.x + 3 * alpha) +
                             0.1f * std::cos(5 * alpha - 7 * basin.center.y);
        // The wobble stays between 0.7 and 1.3, which bends the shoreline without letting the
        // divisor reach zero.
        const float u = kit::length(delta) / (basin.radius * wobble);
        if (u < 1) {
            const float w = 1 - u * u;
            h -= mask * w * basin.depth;
            basinValue = std::max(basinValue, mask * w);
        }
    }
    // The floor keeps ground inside the coast above sea level, however deep a basin cuts.
    return {std::max(h, 0.0004f), basinValue};
}

float analyticHeight(Float3 d)
{
    return isEnabled() ? layoutHeight(d) : noContinent;
}

float layoutHeight(Float3 d)
{
    const Float3 n = kit::normalize(d);
    float best = noContinent;
    for (const Continent& c : continents()) {
        const auto t = tangentPoint(c, n);
        if (!t) {
            continue;
        }
        // Beyond this box, a fifth wider than the mesh grid, the ground is already more than 0.032
        // under the sea, so field() is skipped and noContinent stands.
        if (std::fabs(t->x) < c.entry.halfWidth * gridHalfExtent * 1.2f &&
            std::fabs(t->y) < c.entry.halfDepth * gridHalfExtent * 1.2f) {
            best = std::max(best, field(c, *t).height);
        }
    }
    return best;
}

} // namespace velmora::DazirContinents
