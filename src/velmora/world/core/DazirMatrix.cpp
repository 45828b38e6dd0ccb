/*
 * Multiplies, applies and inverts 4 × 4 matrices stored as columns[column][row], treating vectors
 * as columns on the right. The functions keep no state and return new values. Points go through
 * the four-component transform with w = 1, while the inverse works on a flat copy of the entries.
 */
#include "velmora/world/core/DazirMatrix.hpp"

namespace velmora::DazirMatrix {

using kit::Float3;
using kit::Float4;
using kit::Float4x4;

// Computes a · b, so transforming by the result applies b first and then a; swapping the arguments
// generally changes the outcome.
Float4x4 multiply(const Float4x4& a, const Float4x4& b)
{
    Float4x4 m;
    for (int c = 0; c < 4; ++c) {
        for (int r = 0; r < 4; ++r) {
            float sum = 0;
            for (int k = 0; k < 4; ++k) {
                // Row r of a meets column c of b: k walks across a's columns but down b's rows.
                sum += a.columns[k][r] * b.columns[c][k];
            }
            m.columns[c][r] = sum;
        }
    }
    return m;
}

// Adds up the matrix columns, each weighted by one component of v. With w = 1 column 3 is added
// whole as the translation; with w = 0 it drops out.
Float4 transform(const Float4x4& m, Float4 v)
{
    const float in[4] = {v.x, v.y, v.z, v.w};
    float out[4] = {0, 0, 0, 0};
    for (int c = 0; c < 4; ++c) {
        for (int r = 0; r < 4; ++r) {
            out[r] += m.columns[c][r] * in[c];
        }
    }
    return {out[0], out[1], out[2], out[3]};
}

// The general inverse by cofactors (the model matrix is a rotation and a scale, but nothing here relies on
// it).
Float4x4 inverse(const Float4x4& m)
{
    // Flat index c * 4 + r, so a[12] to a[14] hold the translation of an affine matrix.
    float a[16];
    for (int c = 0; c < 4; ++c) {
        for (int r = 0; r < 4; ++r) {
            a[c * 4 + r] = m.columns[c][r];
        }
    }
    // Holds the adjugate, the cofactors already transposed. For example, inv[4] (column 1, row 0)
    // is the signed minor that leaves out column 0 and row 1 of the input. The signs alternate
    // like a chessboard, so one changed term spoils the result.
    float inv[16];
    inv[0] = a[5] * a[10] * a[15] - a[5] * a[11] * a[14] - a[9] * a[6] * a[15] + a[9] * a[7] * a[14] +
             a[13] * a[6] * a[11] - a[13] * a[7] * a[10];
    inv[4] = -a[4] * a[10] * a[15] + a[4] * a[11] * a[14] + a[8] * a[6] * a[15] - a[8] * a[7] * a[14] -
             a[12] * a[6] * a[11] + a[12] * a[7] * a[10];
    inv[8] = a[4] * a[9] * a[15] - a[4] * a[11] * a[13] - a[8] * a[5] * a[15] + a[8] * a[7] * a[13] +
             a[12] * a[5] * a[11] - a[12] * a[7] * a[9];
    inv[12] = -a[4] * a[9] * a[14] + a[4] * a[10] * a[13] + a[8] * a[5] * a[14] - a[8] * a[6] * a[13] -
              a[12] * a[5] * a[10] + a[12] * a[6] * a[9];
    inv[1] = -a[1] * a[10] * a[15] + a[1] * a[11] * a[14] + a[9] * a[2] * a[15] - a[9] * a[3] * a[14] -
             a[13] * a[2] * a[11] + a[13] * a[3] * a[10];
    inv[5] = a[0] * a[10] * a[15] - a[0] * a[11] * a[14] - a[8] * a[2] * a[15] + a[8] * a[3] * a[14] +
             a[12] * a[2] * a[11] - a[12] * a[3] * a[10];
    inv[9] = -a[0] * a[9] * a[15] + a[0] * a[11] * a[13] + a[8] * a[1] * a[15] - a[8] * a[3] * a[13] -
             a[12] * a[1] * a[11] + a[12] * a[3] * a[9];
    inv[13] = a[0] * a[9] * a[14] - a[0] * a[10] * a[13] - a[8] * a[1] * a[14] + a[8] * a[2] * a[13] +
              a[12] * a[1] * a[10] - a[12] * a[2] * a[9];
    inv[2] = a[1] * a[6] * a[15] - a[1] * a[7] * a[14] - a[5] * a[2] * a[15] + a[5] * a[3] * a[14] +
             a[13] * a[2] * a[7] - a[13] * a[3] * a[6];
    inv[6] = -a[0] * a[6] * a[15] + a[0] * a[7] * a[14] + a[4] * a[2] * a[15] - a[4] * a[3] * a[14] -
             a[12] * a[2] * a[7] + a[12] * a[3] * a[6];
    inv[10] = a[0] * a[5] * a[15] - a[0] * a[7] * a[13] - a[4] * a[1] * a[15] + a[4] * a[3] * a[13] +
              a[12] * a[1] * a[7] - a[12] * a[3] * a[5];
    inv[14] = -a[0] * a[5] * a[14] + a[0] * a[6] * a[13] + a[4] * a[1] * a[14] - a[4] * a[2] * a[13] -
              a[12] * a[1] * a[6] + a[12] * a[2] * a[5];
    inv[3] = -a[1] * a[6] * a[11] + a[1] * a[7] * a[10] + a[5] * a[2] * a[11] - a[5] * a[3] * a[10] -
             a[9] * a[2] * a[7] + a[9] * a[3] * a[6];
    inv[7] = a[0] * a[6] * a[11] - a[0] * a[7] * a[10] - a[4] * a[2] * a[11] + a[4] * a[3] * a[10] +
             a[8] * a[2] * a[7] - a[8] * a[3] * a[6];
    inv[11] = -a[0] * a[5] * a[11] + a[0] * a[7] * a[9] + a[4] * a[1] * a[11] - a[4] * a[3] * a[9] -
              a[8] * a[1] * a[7] + a[8] * a[3] * a[5];
    inv[15] = a[0] * a[5] * a[10] - a[0] * a[6] * a[9] - a[4] * a[1] * a[10] + a[4] * a[2] * a[9] +
              a[8] * a[1] * a[6] - a[8] * a[2] * a[5];
    // Expands along the input's column 0, reusing the four cofactors in the adjugate's row 0. For
    // a scale of 2 on x, y and z, inv[0] is 4 and det is 8, giving 0.5 on the diagonal.
    const float det = a[0] * inv[0] + a[1] * inv[4] + a[2] * inv[8] + a[3] * inv[12];
    Float4x4 result;
    for (int c = 0; c < 4; ++c) {
        for (int r = 0; r < 4; ++r) {
            result.columns[c][r] = inv[c * 4 + r] / det;
        }
    }
    return result;
}

// Drops w without dividing by it, so a projective matrix gives undivided coordinates here; callers
// needing the divide must use transform().
Float3 transformPoint(const Float4x4& m, Float3 p)
{
    return transform(m, Float4(p, 1)).xyz();
}

// c must be 0 to 3; it is not checked.
Float3 column(const Float4x4& m, int c)
{
    return {m.columns[c][0], m.columns[c][1], m.columns[c][2]};
}

} // namespace velmora::DazirMatrix
