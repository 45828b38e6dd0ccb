#include "velmora/viewkit/DrawnPlanet.hpp"

#include <algorithm>
#include <array>
#include <cmath>

namespace velmora {

namespace {

using Vector = std::array<double, 3>;
using ClipRow = std::array<double, 4>;

double dotOf(const Vector& a, const ClipRow& row)
{
    return a[0] * row[0] + a[1] * row[1] + a[2] * row[2];
}

// The outline of a sphere through the clip rows x, y and w, in normalized coordinates (two units across
// the drawable each way); none when it is no closed curve. The outline is the conic whose tangent lines l
// satisfy lᵀ C l = 0, with C = M Q Mᵀ for the sphere's dual quadric Q = [[c cᵀ − r² I, c], [cᵀ, 1]]: entry
// by entry C_ij = p_i p_j − r² (a_i · a_j), p_i being the centre's clip coordinate and a_i the row's first
// three terms. The vertical tangents x = t solve C_xx − 2 t C_xw + t² C_ww = 0, two roots 2 √disc / C_ww
// apart; the same for y.
std::optional<DrawnPlanet::Axes> sphereOutline(const std::array<ClipRow, 3>& rows, const Vector& centre,
                                               double radius)
{
    std::array<double, 3> p{};
    for (std::size_t i = 0; i < 3; ++i) {
        p[i] = dotOf(centre, rows[i]) + rows[i][3];
    }
    const auto conic = [&](std::size_t i, std::size_t j) {
        const Vector a{rows[i][0], rows[i][1], rows[i][2]};
        return p[i] * p[j] - radius * radius * dotOf(a, rows[j]);
    };
    const double ww = conic(2, 2);
    if (!(ww > 0)) {
        return std::nullopt; // part of the sphere lies beside or behind the eye
    }
    const auto extent = [&](std::size_t i) {
        const double disc = conic(i, 2) * conic(i, 2) - conic(i, i) * ww;
        return disc > 0 ? 2 * std::sqrt(disc) / ww : 0.0;
    };
    return DrawnPlanet::Axes{extent(0), extent(1)};
}

// The point the clip rows x, y and w all send to zero: the eye. None when they do not meet in one point.
std::optional<Vector> eyeOf(const std::array<ClipRow, 3>& rows)
{
    const auto& [a, b, c] = rows;
    const double det = a[0] * (b[1] * c[2] - b[2] * c[1]) - a[1] * (b[0] * c[2] - b[2] * c[0]) +
                       a[2] * (b[0] * c[1] - b[1] * c[0]);
    if (!(std::fabs(det) > 1e-12)) {
        return std::nullopt;
    }
    // Cramer's rule for a · e = −a₃, b · e = −b₃, c · e = −c₃.
    const Vector r{-a[3], -b[3], -c[3]};
    const auto solve = [&](std::size_t k) {
        std::array<ClipRow, 3> m = rows;
        for (std::size_t i = 0; i < 3; ++i) {
            m[i][k] = r[i];
        }
        const auto& [x, y, z] = m;
        return (x[0] * (y[1] * z[2] - y[2] * z[1]) - x[1] * (y[0] * z[2] - y[2] * z[0]) +
                x[2] * (y[0] * z[1] - y[1] * z[0])) /
               det;
    };
    return Vector{solve(0), solve(1), solve(2)};
}

bool finite(const DrawnPlanet::Axes& axes)
{
    return std::isfinite(axes.width) && std::isfinite(axes.height) && axes.width > 0 && axes.height > 0;
}

} // namespace

std::optional<DrawnPlanet> DrawnPlanet::of(const kit::Float4x4& viewProjection, const kit::Float4x4& model,
                                           double width, double height)
{
    if (!(width >= 1) || !(height >= 1)) {
        return std::nullopt;
    }
    // The sphere's centre and radius in world space: the model's origin and the mean length of its axes.
    const Vector centre{model.columns[3][0], model.columns[3][1], model.columns[3][2]};
    double radius = 0;
    for (std::size_t c = 0; c < 3; ++c) {
        const auto& axis = model.columns[c];
        radius +=
            std::sqrt(double(axis[0]) * axis[0] + double(axis[1]) * axis[1] + double(axis[2]) * axis[2]);
    }
    radius /= 3;
    const auto row = [&](std::size_t r) {
        return ClipRow{viewProjection.columns[0][r], viewProjection.columns[1][r],
                       viewProjection.columns[2][r], viewProjection.columns[3][r]};
    };
    const std::array<ClipRow, 3> rows{row(0), row(1), row(3)};
    // The same sphere straight ahead of the eye, as far away: w grows along the view's axis.
    const auto eye = eyeOf(rows);
    const Vector ahead{rows[2][0], rows[2][1], rows[2][2]};
    const double aheadLength = std::sqrt(ahead[0] * ahead[0] + ahead[1] * ahead[1] + ahead[2] * ahead[2]);
    if (!eye || !(aheadLength > 0)) {
        return std::nullopt;
    }
    const Vector toCentre{centre[0] - (*eye)[0], centre[1] - (*eye)[1], centre[2] - (*eye)[2]};
    const double distance =
        std::sqrt(toCentre[0] * toCentre[0] + toCentre[1] * toCentre[1] + toCentre[2] * toCentre[2]);
    const double along = distance / aheadLength;
    const Vector middle{(*eye)[0] + ahead[0] * along, (*eye)[1] + ahead[1] * along,
                        (*eye)[2] + ahead[2] * along};
    const auto centred = distance > radius ? sphereOutline(rows, middle, radius) : std::nullopt;
    if (!centred) {
        return std::nullopt;
    }
    const auto toPixels = [&](const Axes& ndc) {
        return Axes{ndc.width * width / 2, ndc.height * height / 2};
    };
    DrawnPlanet planet;
    planet.centred = toPixels(*centred);
    if (const auto outline = sphereOutline(rows, centre, radius)) {
        planet.outline = toPixels(*outline);
    }
    if (planet.outline && !finite(*planet.outline)) {
        planet.outline.reset();
    }
    planet.pictureWidth = planet.drawableWidth = width;
    planet.pictureHeight = planet.drawableHeight = height;
    if (!finite(planet.centred)) {
        return std::nullopt;
    }
    return planet;
}

DrawnPlanet DrawnPlanet::filling(double width, double height) const
{
    DrawnPlanet shown = *this;
    if (!(width > 0) || !(height > 0) || !(pictureWidth > 0) || !(pictureHeight > 0)) {
        return shown;
    }
    const double aspect = width / height;
    double keptWidth = std::min(pictureWidth, pictureHeight * aspect);
    double keptHeight = std::min(pictureHeight, pictureWidth / aspect);
    if (pictureWidth - keptWidth < 1 && pictureHeight - keptHeight < 1) {
        keptWidth = pictureWidth;
        keptHeight = pictureHeight;
    }
    const auto scaled = [&](const Axes& axes) {
        return Axes{axes.width * width / keptWidth, axes.height * height / keptHeight};
    };
    shown.centred = scaled(centred);
    if (outline) {
        shown.outline = scaled(*outline);
    }
    shown.pictureWidth = width;
    shown.pictureHeight = height;
    return shown;
}

} // namespace velmora
