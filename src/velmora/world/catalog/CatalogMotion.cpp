/*
 * Computes a catalog asset's model matrix from its anchor, its number and the current times, with
 * no state kept between calls. The pose starts at the anchor's direction and radius, and the
 * branch for the asset's zone then changes position, up vector, heading and pitch. Surface assets
 * also sample the swell function around themselves to get their height and tilt. At the end, the
 * up vector and an east direction are made into a perpendicular basis, scaled, and written as
 * matrix columns.
 */
#include "velmora/world/catalog/CatalogMotion.hpp"

#include "velmora/world/core/DazirTangentFrame.hpp"

#include <cmath>
#include <numbers>

namespace velmora::CatalogMotion {

namespace {

using kit::Float3;

// Entry i of these three arrays belongs to entry i of waterDirections. The sign of a speed decides
// which way that swell travels.
constexpr std::array<float, 3> frequencies = {48, 73, 119};
constexpr std::array<float, 3> amplitudes = {0.00175f, 0.00115f, 0.00064f};
constexpr std::array<float, 3> speeds = {0.73f, -0.87f, 1.12f};

// Turns a vector about the planet's +Y axis (right-handed).
Float3 turnAboutY(Float3 v, float angle)
{
    const float c = std::cos(angle), s = std::sin(angle);
    return {c * v.x + s * v.z, v.y, -s * v.x + c * v.z};
}

void setColumn(kit::Float4x4& m, int c, Float3 v, float w)
{
    m.columns[c] = {v.x, v.y, v.z, w};
}

} // namespace

Water water(Float3 p, float w)
{
    Water result;
    for (std::size_t i = 0; i < 3; ++i) {
        const Float3 d = waterDirections[i];
        const Float3 k = d * frequencies[i];
        // The cross product gives a unit vector perpendicular to d, so the warp bends the crests
        // sideways along their length.
        const Float3 m = kit::normalize(kit::cross(d, Float3{-0.42f, 0.48f, 0.86f}));
        const float warp = 13 * kit::dot(p, m) + 1.71f * static_cast<float>(i);
        const float phase = kit::dot(p, k) + w * speeds[i] + 0.65f * std::sin(warp);
        // Chain rule on the phase: 8.45 is 0.65 times the warp's factor 13. In the gradient below,
        // 0.32 is likewise twice the 0.16 of the second harmonic. Changing a height constant means
        // changing its partner here, or the tilt no longer fits the surface.
        const Float3 phaseGradient = k + m * (8.45f * std::cos(warp));
        result.height += amplitudes[i] * (std::sin(phase) + 0.16f * std::sin(2 * phase)) * 0.92f;
        result.gradient +=
            phaseGradient * (amplitudes[i] * (std::cos(phase) + 0.32f * std::cos(2 * phase)) * 0.92f);
    }
    // Removes the part along p, leaving a tangential gradient; this holds only when p is a unit
    // vector.
    result.gradient -= p * kit::dot(result.gradient, p);
    return result;
}

CatalogPose pose(const CatalogAsset& asset, float T, float W, float Z)
{
    const Float3 anchor{asset.anchor[0], asset.anchor[1], asset.anchor[2]};
    const Float3 n = kit::normalize(anchor);
    float L = kit::length(anchor);
    const float S = asset.scale;
    const auto N = asset.number;
    const DazirTangentFrame frame = DazirTangentFrame::at(n);
    Float3 e = frame.east;
    const Float3 b = frame.north;
    float phi = static_cast<float>(N) * 2.399f;
    Float3 p = n;
    Float3 up = n;
    float psi = asset.heading;
    float tau = 0;
    Float3 surfacePosition = n;
    const bool surface = asset.zone == "surface";
    if (surface) {
        phi += asset.heading * 0.63f;
        const bool sailing = N == 10 || N == 11;
        const float a = phi + T * (sailing ? 0.1f : 0.023f);
        const float epsilon = sailing ? 0.035f : 0.009f;
        p = kit::normalize(n + e * (epsilon * std::cos(a)) + b * (0.66f * epsilon * std::sin(a)));
        // Sailing assets face along their ellipse: the arguments are the east and north parts of
        // the path's derivative. At a = 0 the path heads north, psi is 0, and the model's y axis
        // points north.
        psi = sailing ? std::atan2(-std::sin(a), 0.66f * std::cos(a))
                      : asset.heading + 0.12f * std::sin(0.12f * T + phi);
        const float delta = (N == 12 ? 0.45f : 0.2f) * S;
        Water sum;
        // Averaging four points around the asset, at a distance that grows with its scale, keeps
        // it from following ripples smaller than itself.
        for (const Float3 offset : {e * delta, e * -delta, b * delta, b * -delta}) {
            const Water sample = water(kit::normalize(p + offset), W);
            sum.height += sample.height;
            sum.gradient += sample.gradient;
        }
        const float meanHeight = sum.height / 4;
        const Float3 meanGradient = sum.gradient / 4;
        // Zoom fades the wave motion in: the factor is 0.08 at zoom 0.18 and reaches 1 at 0.58.
        const float s = 0.08f + 0.92f * kit::smoothstep((Z - 0.18f) / 0.4f);
        up = kit::normalize(p - meanGradient * (0.48f * s));
        surfacePosition = p * (L + s * meanHeight);
    } else if (asset.zone == "underwater") {
        if (N == 13 || N == 14 || N == 15 || N == 16 || N == 21) {
            const float a = 0.14f * T + phi;
            p = kit::normalize(n + e * (0.035f * std::cos(a)) + b * (0.025f * std::sin(a)));
            psi = std::atan2(-0.035f * std::sin(a), 0.025f * std::cos(a));
            if (N == 14) {
                // One leap every 13 time units, lasting 2.6. Halfway, at c = 1.3, u is a quarter
                // turn, the lift peaks at 0.068 and the pitch is zero. Lift and pitch are both
                // zero at either end, so the leap joins the circling without a jump. The constant
                // 0.08216473 is 0.068 * pi / 2.6, the peak climb rate.
                const float c = std::fmod(T + phi, 13.0f);
                if (c < 2.6f) {
                    const float u = c * std::numbers::pi_v<float> / 2.6f;
                    L += 0.068f * std::sin(u) * std::sin(u);
                    tau = 0.65f * std::atan2(0.08216473f * std::sin(2 * u), 0.065f);
                }
            }
        } else if (N == 17 || N == 24) {
            L += 0.005f * std::sin(0.32f * T + phi);
        }
        up = p;
    } else if (asset.zone == "sky" || asset.zone == "space") {
        const float omega = asset.zone == "sky" ? 0.035f : 0.018f;
        p = turnAboutY(n, T * omega);
        // East turns with the position, so it stays perpendicular to p and the heading keeps its
        // meaning along the orbit.
        e = turnAboutY(e, T * omega);
        up = p;
        L += 0.012f * std::sin(0.12f * T + phi);
        if (N == 46) {
            psi = asset.heading + 0.15f * T;
            tau = 0.1f * T;
        } else {
            tau = 0.06f * std::sin(0.3f * T + phi);
        }
    } else if (asset.zone == "land") {
        if (asset.groundNormal && asset.groundNormal->size() == 3) {
            up = kit::normalize(
                {(*asset.groundNormal)[0], (*asset.groundNormal)[1], (*asset.groundNormal)[2]});
        }
    }
    // Takes out the part of east that lies along up, since a tilted up is no longer perpendicular
    // to it.
    const Float3 forward = kit::normalize(e - up * kit::dot(up, e));
    const Float3 side = kit::cross(up, forward);
    const Float3 r1 = forward * std::cos(psi) - side * std::sin(psi);
    const Float3 r2 = forward * std::sin(psi) + side * std::cos(psi);
    CatalogPose result;
    if (surface) {
        setColumn(result.model, 0, r1 * S, 0);
        setColumn(result.model, 1, r2 * S, 0);
        setColumn(result.model, 2, up * S, 0);
        setColumn(result.model, 3, surfacePosition, 1);
    } else {
        setColumn(result.model, 0, r1 * S, 0);
        // tau turns the y and z axes about the x axis; a positive value lifts the y axis towards
        // up, and zero gives the plain basis.
        setColumn(result.model, 1, (up * std::sin(tau) + r2 * std::cos(tau)) * S, 0);
        setColumn(result.model, 2, (up * std::cos(tau) - r2 * std::sin(tau)) * S, 0);
        setColumn(result.model, 3, p * L, 1);
    }
    return result;
}

} // namespace velmora::CatalogMotion
