#include "velmora/shell/DrawnPlanet.hpp"

#include <algorithm>
#include <array>
#include <cmath>

namespace velmora {

std::optional<DrawnPlanet> DrawnPlanet::of(const kit::Float4x4& viewProjection, const kit::Float4x4& model,
                                           double width, double height)
{
    if (!(width >= 1) || !(height >= 1)) {
        return std::nullopt;
    }
    // The sphere's centre and radius in world space: the model's origin and the mean length of its axes.
    const std::array<double, 3> centre{model.columns[3][0], model.columns[3][1], model.columns[3][2]};
    double radius = 0;
    for (int c = 0; c < 3; ++c) {
        const auto& axis = model.columns[std::size_t(c)];
        radius +=
            std::sqrt(double(axis[0]) * axis[0] + double(axis[1]) * axis[1] + double(axis[2]) * axis[2]);
    }
    radius /= 3;
    // Rows x, y and w of the view-projection: a world point's clip coordinates. The sphere's outline in the
    // picture is the conic whose tangent lines l satisfy lᵀ C l = 0, with C = M Q Mᵀ for the sphere's dual
    // quadric Q = [[c cᵀ − r² I, c], [cᵀ, 1]]; entry by entry C_ij = p_i p_j − r² (a_i · a_j), p_i being
    // the centre's clip coordinate and a_i the row's first three terms.
    const auto row = [&](std::size_t r) {
        return std::array<double, 4>{viewProjection.columns[0][r], viewProjection.columns[1][r],
                                     viewProjection.columns[2][r], viewProjection.columns[3][r]};
    };
    const std::array<std::array<double, 4>, 3> rows{row(0), row(1), row(3)};
    std::array<double, 3> p{};
    for (std::size_t i = 0; i < 3; ++i) {
        p[i] = rows[i][0] * centre[0] + rows[i][1] * centre[1] + rows[i][2] * centre[2] + rows[i][3];
    }
    const auto conic = [&](std::size_t i, std::size_t j) {
        const double g = rows[i][0] * rows[j][0] + rows[i][1] * rows[j][1] + rows[i][2] * rows[j][2];
        return p[i] * p[j] - radius * radius * g;
    };
    const double ww = conic(2, 2);
    if (!(ww > 0)) {
        return std::nullopt; // the eye is inside the sphere or beside it: no closed outline
    }
    // The vertical tangents x = t solve C_xx − 2 t C_xw + t² C_ww = 0; the two roots lie 2 √disc / C_ww
    // apart in normalized coordinates, which span two units across the drawable. The same for y.
    const auto extent = [&](std::size_t i) {
        const double disc = conic(i, 2) * conic(i, 2) - conic(i, i) * ww;
        return disc > 0 ? 2 * std::sqrt(disc) / ww : 0.0;
    };
    DrawnPlanet planet;
    planet.width = extent(0) * width / 2;
    planet.height = extent(1) * height / 2;
    planet.pictureWidth = planet.drawableWidth = width;
    planet.pictureHeight = planet.drawableHeight = height;
    if (!std::isfinite(planet.width) || !std::isfinite(planet.height) || !(planet.width > 0) ||
        !(planet.height > 0)) {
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
    shown.width = this->width * width / keptWidth;
    shown.height = this->height * height / keptHeight;
    shown.pictureWidth = width;
    shown.pictureHeight = height;
    return shown;
}

} // namespace velmora
