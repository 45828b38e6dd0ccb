#pragma once

#include "kit/simd/Simd.hpp"

namespace kit::SceneMatrix {

// Small column-major 4×4 helpers for the scene layer (column vectors, right-handed, −z forward).
Float4x4 multiply(const Float4x4& a, const Float4x4& b);
Float4 transform(const Float4x4& m, Float4 v);
Float4x4 translation(Float3 t);
Float4x4 rotationX(float angle);
Float4x4 rotationY(float angle);
Float4x4 rotationZ(float angle);
// The inverse of a transform made of rotations and translations only.
Float4x4 rigidInverse(const Float4x4& m);
// Perspective projection to clip depth 0 (near) … 1 (far), vertical field of view in radians.
Float4x4 perspective(float yFov, float aspect, float zNear, float zFar);

} // namespace kit::SceneMatrix
