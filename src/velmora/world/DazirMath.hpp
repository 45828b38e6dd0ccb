#pragma once

#include <array>
#include <cmath>

// The small single-precision vector and quaternion kit of the ocean renderer's planet space.
// Everything is a plain value with lane-wise arithmetic; nothing allocates. Normalising divides by the
// length without a guard: callers that can meet a zero vector check the length first.
namespace velmora {

struct float2 {
    float x = 0;
    float y = 0;

    friend constexpr float2 operator+(float2 a, float2 b) { return {a.x + b.x, a.y + b.y}; }
    friend constexpr float2 operator-(float2 a, float2 b) { return {a.x - b.x, a.y - b.y}; }
    friend constexpr float2 operator*(float2 a, float s) { return {a.x * s, a.y * s}; }
    friend constexpr float2 operator*(float s, float2 a) { return {a.x * s, a.y * s}; }
    friend constexpr float2 operator/(float2 a, float s) { return {a.x / s, a.y / s}; }
    friend constexpr bool operator==(float2, float2) = default;
    float2& operator+=(float2 b) { return *this = *this + b; }
    float2& operator-=(float2 b) { return *this = *this - b; }
};

struct float3 {
    float x = 0;
    float y = 0;
    float z = 0;

    friend constexpr float3 operator+(float3 a, float3 b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
    friend constexpr float3 operator-(float3 a, float3 b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
    friend constexpr float3 operator-(float3 a) { return {-a.x, -a.y, -a.z}; }
    friend constexpr float3 operator*(float3 a, float s) { return {a.x * s, a.y * s, a.z * s}; }
    friend constexpr float3 operator*(float s, float3 a) { return {a.x * s, a.y * s, a.z * s}; }
    friend constexpr float3 operator/(float3 a, float s) { return {a.x / s, a.y / s, a.z / s}; }
    friend constexpr bool operator==(float3, float3) = default;
    float3& operator+=(float3 b) { return *this = *this + b; }
    float3& operator-=(float3 b) { return *this = *this - b; }
};

// (x, y, z, w) with w the real part.
struct quatf {
    float x = 0;
    float y = 0;
    float z = 0;
    float w = 1;

    float3 vector() const { return {x, y, z}; }
    friend constexpr bool operator==(quatf, quatf) = default;
};

// Column-major 4×4 matrix: columns[c][r].
struct float4x4 {
    std::array<std::array<float, 4>, 4> columns{};

    static constexpr float4x4 identity()
    {
        float4x4 m;
        for (int i = 0; i < 4; ++i) {
            m.columns[i][i] = 1;
        }
        return m;
    }
    friend constexpr bool operator==(const float4x4&, const float4x4&) = default;
};

inline float dot(float2 a, float2 b) { return a.x * b.x + a.y * b.y; }
inline float dot(float3 a, float3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
inline float lengthSquared(float2 a) { return dot(a, a); }
inline float lengthSquared(float3 a) { return dot(a, a); }
inline float length(float2 a) { return std::sqrt(dot(a, a)); }
inline float length(float3 a) { return std::sqrt(dot(a, a)); }
inline float2 normalize(float2 a) { return a / length(a); }
inline float3 normalize(float3 a) { return a / length(a); }
inline float3 cross(float3 a, float3 b)
{
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
inline bool isFinite(float2 a) { return std::isfinite(a.x) && std::isfinite(a.y); }
inline bool isFinite(float3 a) { return std::isfinite(a.x) && std::isfinite(a.y) && std::isfinite(a.z); }

inline float clampf(float v, float lo, float hi) { return v < lo ? lo : (v > hi ? hi : v); }

// s'·s'·(3 − 2s') with s' = s clamped to [0, 1].
inline float smoothstep(float s)
{
    const float c = clampf(s, 0, 1);
    return c * c * (3 - 2 * c);
}

inline float dot(quatf a, quatf b) { return a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w; }
inline float length(quatf q) { return std::sqrt(dot(q, q)); }
inline quatf operator-(quatf q) { return {-q.x, -q.y, -q.z, -q.w}; }
inline quatf normalize(quatf q)
{
    const float l = length(q);
    return {q.x / l, q.y / l, q.z / l, q.w / l};
}
inline quatf conjugate(quatf q) { return {-q.x, -q.y, -q.z, q.w}; }
inline quatf inverse(quatf q)
{
    const float n = dot(q, q);
    return {-q.x / n, -q.y / n, -q.z / n, q.w / n};
}

// Hamilton product a ⊗ b.
inline quatf operator*(quatf a, quatf b)
{
    return {
        a.w * b.x + a.x * b.w + a.y * b.z - a.z * b.y,
        a.w * b.y - a.x * b.z + a.y * b.w + a.z * b.x,
        a.w * b.z + a.x * b.y - a.y * b.x + a.z * b.w,
        a.w * b.w - a.x * b.x - a.y * b.y - a.z * b.z,
    };
}

// q ⊗ (v, 0) ⊗ q*.
inline float3 rotate(quatf q, float3 v) { return (q * quatf{v.x, v.y, v.z, 0} * conjugate(q)).vector(); }

// Counter-clockwise by `angle` seen from the tip of the unit `axis`.
inline quatf rotation(float3 axis, float angle)
{
    const float s = std::sin(angle / 2);
    return {axis.x * s, axis.y * s, axis.z * s, std::cos(angle / 2)};
}

// `q` negated when it points away from `reference` in quaternion space (both stand for the same turn).
inline quatf signFixed(quatf q, quatf reference = {}) { return dot(q, reference) < 0 ? -q : q; }

// Spherical interpolation over the four-dimensional angle between p and q, normalised; q is never flipped.
inline quatf slerp(quatf p, quatf q, float t)
{
    const float c = clampf(dot(p, q), -1, 1);
    const float theta = std::acos(c);
    const float s = std::sin(theta);
    quatf r;
    if (s < 1e-6f) {
        // Nearly the same rotation: the chord is as good as the arc.
        r = {p.x + (q.x - p.x) * t, p.y + (q.y - p.y) * t, p.z + (q.z - p.z) * t, p.w + (q.w - p.w) * t};
    } else {
        const float a = std::sin((1 - t) * theta) / s;
        const float b = std::sin(t * theta) / s;
        r = {p.x * a + q.x * b, p.y * a + q.y * b, p.z * a + q.z * b, p.w * a + q.w * b};
    }
    const float l = length(r);
    return l > 0 ? quatf{r.x / l, r.y / l, r.z / l, r.w / l} : p;
}

// The rotation of the orthonormal matrix with columns a, b, c (trace-based conversion).
inline quatf quaternionOfColumns(float3 a, float3 b, float3 c)
{
    // m(row, column)
    const float m00 = a.x, m10 = a.y, m20 = a.z;
    const float m01 = b.x, m11 = b.y, m21 = b.z;
    const float m02 = c.x, m12 = c.y, m22 = c.z;
    const float trace = m00 + m11 + m22;
    if (trace > 0) {
        const float s = std::sqrt(trace + 1) * 2;
        return {(m21 - m12) / s, (m02 - m20) / s, (m10 - m01) / s, 0.25f * s};
    }
    if (m00 > m11 && m00 > m22) {
        const float s = std::sqrt(1 + m00 - m11 - m22) * 2;
        return {0.25f * s, (m01 + m10) / s, (m02 + m20) / s, (m21 - m12) / s};
    }
    if (m11 > m22) {
        const float s = std::sqrt(1 + m11 - m00 - m22) * 2;
        return {(m01 + m10) / s, 0.25f * s, (m12 + m21) / s, (m02 - m20) / s};
    }
    const float s = std::sqrt(1 + m22 - m00 - m11) * 2;
    return {(m02 + m20) / s, (m12 + m21) / s, 0.25f * s, (m10 - m01) / s};
}

namespace detail {
// a → b for unit vectors at most a right angle apart: (a × b, 1 + a·b) normalised is the half-angle form.
inline quatf shortestWithinQuarter(float3 a, float3 b)
{
    const float3 c = cross(a, b);
    return normalize(quatf{c.x, c.y, c.z, 1 + dot(a, b)});
}
} // namespace detail

// The shortest-arc rotation taking unit vector a to unit vector b.
inline quatf shortestArc(float3 a, float3 b)
{
    if (dot(a, b) >= 0) {
        return detail::shortestWithinQuarter(a, b);
    }
    const float3 sum = a + b;
    if (lengthSquared(sum) <= 1e-12f) {
        // Opposite: a half turn about an axis perpendicular to a, taken from the axis a leans on least.
        const float ax = std::fabs(a.x), ay = std::fabs(a.y), az = std::fabs(a.z);
        float3 e{0, 0, 1};
        if (ax <= ay && ax <= az) {
            e = {1, 0, 0};
        } else if (ay <= az) {
            e = {0, 1, 0};
        }
        const float3 axis = normalize(cross(a, e));
        return {axis.x, axis.y, axis.z, 0};
    }
    const float3 half = normalize(sum);
    return detail::shortestWithinQuarter(half, b) * detail::shortestWithinQuarter(a, half);
}

} // namespace velmora
