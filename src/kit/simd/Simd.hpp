#pragma once

#include "kit/foundation/Numeric.hpp"

#include <array>
#include <cmath>

namespace kit {

// The one small vector and quaternion kit of planet space: lane-wise vectors of 32-bit floats laid out as
// plain arrays of floats (no padding), quaternions (x, y, z, w) with w the real part, and a column-major 4×4
// matrix. Everything is a plain value and nothing allocates. Arithmetic is single precision throughout, with
// no fused operations, so results match bit for bit wherever they are computed.
//
// Normalising divides by the length without a guard: a zero vector has no direction and gives NaN lanes;
// callers that can meet one check the length first.

struct Float2 {
    float x = 0, y = 0;

    constexpr Float2 operator+(Float2 o) const { return {x + o.x, y + o.y}; }
    constexpr Float2 operator-(Float2 o) const { return {x - o.x, y - o.y}; }
    constexpr Float2 operator-() const { return {-x, -y}; }
    constexpr Float2 operator*(float s) const { return {x * s, y * s}; }
    constexpr Float2 operator/(float s) const { return {x / s, y / s}; }
    constexpr Float2& operator+=(Float2 o) { return *this = *this + o; }
    constexpr Float2& operator-=(Float2 o) { return *this = *this - o; }
    constexpr bool operator==(const Float2&) const = default;
};

constexpr Float2 operator*(float s, Float2 v)
{
    return v * s;
}

struct Float3 {
    float x = 0, y = 0, z = 0;

    constexpr Float3 operator+(Float3 o) const { return {x + o.x, y + o.y, z + o.z}; }
    constexpr Float3 operator-(Float3 o) const { return {x - o.x, y - o.y, z - o.z}; }
    constexpr Float3 operator-() const { return {-x, -y, -z}; }
    constexpr Float3 operator*(float s) const { return {x * s, y * s, z * s}; }
    constexpr Float3 operator/(float s) const { return {x / s, y / s, z / s}; }
    constexpr Float3 operator*(Float3 o) const { return {x * o.x, y * o.y, z * o.z}; }
    constexpr Float3& operator+=(Float3 o) { return *this = *this + o; }
    constexpr Float3& operator-=(Float3 o) { return *this = *this - o; }
    constexpr bool operator==(const Float3&) const = default;
};

constexpr Float3 operator*(float s, Float3 v)
{
    return v * s;
}

struct Float4 {
    float x = 0, y = 0, z = 0, w = 0;

    constexpr Float4() = default;
    constexpr Float4(float x_, float y_, float z_, float w_) : x(x_), y(y_), z(z_), w(w_) {}
    constexpr Float4(Float3 v, float w_) : x(v.x), y(v.y), z(v.z), w(w_) {}
    constexpr Float3 xyz() const { return {x, y, z}; }
    constexpr bool operator==(const Float4&) const = default;
};

// A rotation quaternion (x, y, z, w), w the real part; the default is the identity. All four parts are always
// given, so three numbers in braces can only mean a vector.
struct Quatf {
    float x = 0, y = 0, z = 0, w = 1;

    constexpr Quatf() = default;
    constexpr Quatf(float x_, float y_, float z_, float w_) : x(x_), y(y_), z(z_), w(w_) {}

    constexpr Float3 vector() const { return {x, y, z}; }
    constexpr Quatf operator-() const { return {-x, -y, -z, -w}; }
    constexpr bool operator==(const Quatf&) const = default;
};

// Column-major 4×4 matrix: columns[c][r].
struct Float4x4 {
    std::array<std::array<float, 4>, 4> columns{};

    static constexpr Float4x4 identity()
    {
        Float4x4 m;
        for (int i = 0; i < 4; ++i) {
            m.columns[i][i] = 1;
        }
        return m;
    }
    constexpr bool operator==(const Float4x4&) const = default;
};

// Vectors.
constexpr float dot(Float2 a, Float2 b)
{
    return a.x * b.x + a.y * b.y;
}
constexpr float dot(Float3 a, Float3 b)
{
    return a.x * b.x + a.y * b.y + a.z * b.z;
}
constexpr Float3 cross(Float3 a, Float3 b)
{
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
constexpr float lengthSquared(Float2 v)
{
    return dot(v, v);
}
constexpr float lengthSquared(Float3 v)
{
    return dot(v, v);
}
inline float length(Float2 v)
{
    return std::sqrt(dot(v, v));
}
inline float length(Float3 v)
{
    return std::sqrt(dot(v, v));
}
inline Float2 normalize(Float2 v)
{
    return v / length(v);
}
inline Float3 normalize(Float3 v)
{
    return v / length(v);
}
// a + (b − a)·t, lane-wise.
constexpr Float3 mix(Float3 a, Float3 b, float t)
{
    return a + (b - a) * t;
}
inline bool isFinite(Float2 v)
{
    return std::isfinite(v.x) && std::isfinite(v.y);
}
inline bool isFinite(Float3 v)
{
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}
inline bool isFinite(Float4 v)
{
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z) && std::isfinite(v.w);
}

// Quaternions.
constexpr float dot(Quatf a, Quatf b)
{
    return a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w;
}
inline float length(Quatf q)
{
    return std::sqrt(dot(q, q));
}
inline Quatf normalize(Quatf q)
{
    const float l = length(q);
    return {q.x / l, q.y / l, q.z / l, q.w / l};
}
constexpr Quatf conjugate(Quatf q)
{
    return {-q.x, -q.y, -q.z, q.w};
}
constexpr Quatf inverse(Quatf q)
{
    const float n = dot(q, q);
    return {-q.x / n, -q.y / n, -q.z / n, q.w / n};
}

// Hamilton product a ⊗ b.
constexpr Quatf operator*(Quatf a, Quatf b)
{
    return {
        a.w * b.x + a.x * b.w + a.y * b.z - a.z * b.y,
        a.w * b.y - a.x * b.z + a.y * b.w + a.z * b.x,
        a.w * b.z + a.x * b.y - a.y * b.x + a.z * b.w,
        a.w * b.w - a.x * b.x - a.y * b.y - a.z * b.z,
    };
}

// q ⊗ (v, 0) ⊗ q*.
constexpr Float3 rotate(Quatf q, Float3 v)
{
    return (q * Quatf{v.x, v.y, v.z, 0} * conjugate(q)).vector();
}

// Counter-clockwise by `angle` seen from the tip of the unit `axis`.
inline Quatf rotation(Float3 axis, float angle)
{
    const float s = std::sin(angle / 2);
    return {axis.x * s, axis.y * s, axis.z * s, std::cos(angle / 2)};
}

// `q` negated when it points away from `reference` in quaternion space (both stand for the same turn).
constexpr Quatf signFixed(Quatf q, Quatf reference = {})
{
    return dot(q, reference) < 0 ? -q : q;
}

// Spherical interpolation over the four-dimensional angle between p and q, normalised; q is never flipped.
inline Quatf slerp(Quatf p, Quatf q, float t)
{
    const float c = clampf(dot(p, q), -1, 1);
    const float theta = std::acos(c);
    const float s = std::sin(theta);
    Quatf r;
    if (s < 1e-6f) {
        // Nearly the same rotation: the chord is as good as the arc.
        r = {p.x + (q.x - p.x) * t, p.y + (q.y - p.y) * t, p.z + (q.z - p.z) * t, p.w + (q.w - p.w) * t};
    } else {
        const float a = std::sin((1 - t) * theta) / s;
        const float b = std::sin(t * theta) / s;
        r = {p.x * a + q.x * b, p.y * a + q.y * b, p.z * a + q.z * b, p.w * a + q.w * b};
    }
    const float l = length(r);
    return l > 0 ? Quatf{r.x / l, r.y / l, r.z / l, r.w / l} : p;
}

// The rotation of the orthonormal matrix with columns a, b, c (trace-based conversion).
inline Quatf quaternionOfColumns(Float3 a, Float3 b, Float3 c)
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
inline Quatf shortestWithinQuarter(Float3 a, Float3 b)
{
    const Float3 c = cross(a, b);
    return normalize(Quatf{c.x, c.y, c.z, 1 + dot(a, b)});
}
} // namespace detail

// The shortest-arc rotation taking unit vector a to unit vector b. Beyond a right angle it is composed of two
// half rotations through normalize(a + b); for opposite vectors it is a half turn about an axis perpendicular
// to a, taken from the coordinate axis a leans on least (x, then y, then z on ties).
inline Quatf shortestArc(Float3 a, Float3 b)
{
    if (dot(a, b) >= 0) {
        return detail::shortestWithinQuarter(a, b);
    }
    const Float3 sum = a + b;
    if (lengthSquared(sum) <= 1e-12f) {
        const float ax = std::fabs(a.x), ay = std::fabs(a.y), az = std::fabs(a.z);
        Float3 e{0, 0, 1};
        if (ax <= ay && ax <= az) {
            e = {1, 0, 0};
        } else if (ay <= az) {
            e = {0, 1, 0};
        }
        const Float3 axis = normalize(cross(a, e));
        return {axis.x, axis.y, axis.z, 0};
    }
    const Float3 half = normalize(sum);
    return detail::shortestWithinQuarter(half, b) * detail::shortestWithinQuarter(a, half);
}

} // namespace kit
