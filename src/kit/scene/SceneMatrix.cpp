/*
 * Builds and combines the 4×4 transforms of the scene layer, stored as `columns[column][row]`.
 * Rotations and translations are joined with multiply(), undone with rigidInverse() and projected
 * with perspective(); angles are in radians.
 */
#include "kit/scene/SceneMatrix.hpp"

#include <cmath>

namespace kit::SceneMatrix {

Float4x4 multiply(const Float4x4& a, const Float4x4& b)
{
    Float4x4 out;
    for (int c = 0; c < 4; ++c) {
        for (int r = 0; r < 4; ++r) {
            float sum = 0;
            for (int k = 0; k < 4; ++k) {
                // Row r of `a` times column c of `b`, so the product applies `b` first and `a`
                // second.
                sum += a.columns[k][r] * b.columns[c][k];
            }
            out.columns[c][r] = sum;
        }
    }
    return out;
}

Float4 transform(const Float4x4& m, Float4 v)
{
    const float in[4] = {v.x, v.y, v.z, v.w};
    float out[4] = {};
    for (int r = 0; r < 4; ++r) {
        for (int k = 0; k < 4; ++k) {
            out[r] += m.columns[k][r] * in[k];
        }
    }
    return {out[0], out[1], out[2], out[3]};
}

Float4x4 translation(Float3 t)
{
    Float4x4 m = Float4x4::identity();
    m.columns[3] = {t.x, t.y, t.z, 1};
    return m;
}

Float4x4 rotationX(float angle)
{
    const float c = std::cos(angle), s = std::sin(angle);
    Float4x4 m = Float4x4::identity();
    // A quarter turn sends +y to +z.
    m.columns[1] = {0, c, s, 0};
    m.columns[2] = {0, -s, c, 0};
    return m;
}

Float4x4 rotationY(float angle)
{
    const float c = std::cos(angle), s = std::sin(angle);
    Float4x4 m = Float4x4::identity();
    // The minus sign sits in column 0 here, unlike the other two: a quarter turn sends +x to -z.
    m.columns[0] = {c, 0, -s, 0};
    m.columns[2] = {s, 0, c, 0};
    return m;
}

Float4x4 rotationZ(float angle)
{
    const float c = std::cos(angle), s = std::sin(angle);
    Float4x4 m = Float4x4::identity();
    m.columns[0] = {c, s, 0, 0};
    m.columns[1] = {-s, c, 0, 0};
    return m;
}

Float4x4 rigidInverse(const Float4x4& m)
{
    Float4x4 out = Float4x4::identity();
    for (int c = 0; c < 3; ++c) {
        for (int r = 0; r < 3; ++r) {
            // The transpose undoes a rotation only because its columns are perpendicular and of
            // unit length; any scale would make the result wrong.
            out.columns[c][r] = m.columns[r][c];
        }
    }
    for (int r = 0; r < 3; ++r) {
        float sum = 0;
        for (int k = 0; k < 3; ++k) {
            sum += out.columns[k][r] * m.columns[3][k];
        }
        // The move back is the negated translation turned by the inverse rotation, so the loop
        // above must have filled `out` first.
        out.columns[3][r] = -sum;
    }
    return out;
}

Float4x4 perspective(float yFov, float aspect, float zNear, float zFar)
{
    const float f = 1.0f / std::tan(yFov / 2);
    Float4x4 m;
    m.columns[0][0] = f / aspect;
    m.columns[1][1] = f;
    // With near 1 and far 3 both depth terms are -1.5. A point at z = -3 gets depth 4.5 - 1.5 = 3
    // and w = 3, hence 1; one at z = -1 gets 0. Near and far must differ.
    m.columns[2][2] = zFar / (zNear - zFar);
    m.columns[2][3] = -1;
    m.columns[3][2] = zNear * zFar / (zNear - zFar);
    return m;
}

} // namespace kit::SceneMatrix
