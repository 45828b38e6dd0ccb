#pragma once

#include "kit/simd/Simd.hpp"

// Column-major 4 × 4 matrix arithmetic in single precision, as the world content needs it.
namespace velmora::DazirMatrix {

kit::Float4x4 multiply(const kit::Float4x4& a, const kit::Float4x4& b);
kit::Float4 transform(const kit::Float4x4& m, kit::Float4 v);
// The point (w = 1) moved by the matrix, xyz kept.
kit::Float3 transformPoint(const kit::Float4x4& m, kit::Float3 p);
// Column c's first three entries: an axis of the frame the matrix places, or its origin for c = 3.
kit::Float3 column(const kit::Float4x4& m, int c);
// The general inverse by cofactors; a singular matrix gives non-finite lanes.
kit::Float4x4 inverse(const kit::Float4x4& m);

} // namespace velmora::DazirMatrix
