#pragma once

#include <cmath>

namespace kit {

// Small lane-wise vectors of 32-bit floats, laid out as plain arrays of floats (no padding), with the few
// operations the renderer's geometry needs. Arithmetic is single precision throughout.
struct Float2 {
    float x = 0, y = 0;
};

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

constexpr Float3 operator*(float s, Float3 v) { return v * s; }

struct Float4 {
    float x = 0, y = 0, z = 0, w = 0;

    constexpr Float4() = default;
    constexpr Float4(float x_, float y_, float z_, float w_) : x(x_), y(y_), z(z_), w(w_) {}
    constexpr Float4(Float3 v, float w_) : x(v.x), y(v.y), z(v.z), w(w_) {}
    constexpr Float3 xyz() const { return {x, y, z}; }
    constexpr bool operator==(const Float4&) const = default;
};

constexpr float dot(Float3 a, Float3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
constexpr Float3 cross(Float3 a, Float3 b)
{
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
constexpr float lengthSquared(Float3 v) { return dot(v, v); }
inline float length(Float3 v) { return std::sqrt(dot(v, v)); }
// The unit vector along v. A zero vector has no direction and gives NaN lanes, as the platform's does;
// callers that can meet one guard against it.
inline Float3 normalize(Float3 v) { return v / length(v); }
// a + (b − a)·t, lane-wise.
constexpr Float3 mix(Float3 a, Float3 b, float t) { return a + (b - a) * t; }

} // namespace kit
