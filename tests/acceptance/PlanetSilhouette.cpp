#include "acceptance/PlanetSilhouette.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <utility>
#include <cstdio>
#include <cstdlib>

namespace acceptance_test {

namespace {

// One row across the planet: its height in the picture and the square of its half width.
struct Row {
    double t; // (y − h/2) / h
    double q; // half width², pixels²
};

// q = c0 + c1 t + c2 t², least squares over the normal equations (Gauss-Jordan with partial pivoting).
std::optional<std::array<double, 3>> fit(const std::vector<Row>& rows)
{
    std::array<std::array<double, 4>, 3> m{};
    for (const Row& r : rows) {
        const std::array<double, 3> x{1, r.t, r.t * r.t};
        for (std::size_t i = 0; i < 3; ++i) {
            for (std::size_t j = 0; j < 3; ++j) {
                m[i][j] += x[i] * x[j];
            }
            m[i][3] += x[i] * r.q;
        }
    }
    for (std::size_t p = 0; p < 3; ++p) {
        std::size_t best = p;
        for (std::size_t r = p + 1; r < 3; ++r) {
            best = std::fabs(m[r][p]) > std::fabs(m[best][p]) ? r : best;
        }
        std::swap(m[p], m[best]);
        if (std::fabs(m[p][p]) < 1e-12) {
            return std::nullopt;
        }
        for (std::size_t r = 0; r < 3; ++r) {
            if (r != p) {
                const double f = m[r][p] / m[p][p];
                for (std::size_t c = p; c < 4; ++c) {
                    m[r][c] -= f * m[p][c];
                }
            }
        }
    }
    const std::array<double, 3> c{m[0][3] / m[0][0], m[1][3] / m[1][1], m[2][3] / m[2][2]};
    if (!(c[2] < 0) || !std::isfinite(c[0]) || !std::isfinite(c[1])) {
        return std::nullopt;
    }
    return c;
}

} // namespace

namespace {

std::optional<PlanetSilhouette> findLitAbove(int w, int h, const std::vector<std::uint8_t>& rgba,
                                             int threshold)
{
    const auto index = [w](int x, int y) { return std::size_t(y) * std::size_t(w) + std::size_t(x); };
    // Sea, land, clouds and the rim are brighter than the space around the planet.
    const auto lit = [&](int x, int y) {
        const std::uint8_t* p = &rgba[index(x, y) * 4];
        return p[0] + p[1] + p[2] > threshold;
    };
    // The planet: the largest region of lit pixels met in the middle of the picture (the camera looks at
    // the planet), if it covers at least a fiftieth of the picture. Its night side may be darker than space
    // but the rim around it is bright, so the region reaches the planet's edge on both sides.
    std::vector<bool> seen(std::size_t(w) * std::size_t(h), false);
    const auto flood = [&](int sx, int sy) {
        std::vector<std::size_t> region;
        std::vector<std::pair<int, int>> stack{{sx, sy}};
        while (!stack.empty()) {
            const auto [x, y] = stack.back();
            stack.pop_back();
            if (x < 0 || y < 0 || x >= w || y >= h || seen[index(x, y)] || !lit(x, y)) {
                continue;
            }
            seen[index(x, y)] = true;
            region.push_back(index(x, y));
            stack.insert(stack.end(), {{x + 1, y}, {x - 1, y}, {x, y + 1}, {x, y - 1}});
        }
        return region;
    };
    std::vector<std::size_t> largest;
    for (int y = h / 4; y < h * 3 / 4; y += 2) {
        for (int x = w / 3; x < w * 2 / 3; x += 2) {
            if (!seen[index(x, y)] && lit(x, y)) {
                auto region = flood(x, y);
                if (region.size() > largest.size()) {
                    largest = std::move(region);
                }
            }
        }
    }
    if (largest.size() < std::size_t(w) * std::size_t(h) / 50) {
        return std::nullopt;
    }
    std::vector<bool> planet(seen.size(), false);
    for (const std::size_t i : largest) {
        planet[i] = true;
    }
    // An ellipse's half width w at height y satisfies w² = a² − (a/b)² (y − centre)²: a parabola in y whose
    // curvature is the square of the axes' ratio. Only rows whose both ends lie inside the picture count (a
    // planet larger than the picture is cut at its sides, while its rows still say its shape).
    std::vector<Row> rows;
    for (int y = 0; y < h; ++y) {
        int left = -1, right = -1;
        for (int x = 0; x < w; ++x) {
            if (planet[index(x, y)]) {
                left = left < 0 ? x : left;
                right = x;
            }
        }
        if (left > 0 && right < w - 1) {
            const double half = (right - left + 1) / 2.0;
            rows.push_back({(y - h / 2.0) / h, half * half});
        }
    }
    // Rows much narrower than the widest are caps: a moon or a ship touching the top or the bottom of the
    // planet would make them its own. The planet's shape is in the rows across its body.
    double widestRow = 0;
    for (const Row& r : rows) {
        widestRow = std::max(widestRow, r.q);
    }
    std::erase_if(rows, [&](const Row& r) { return r.q < 0.25 * widestRow; });
    constexpr std::size_t fewest = 40;
    if (rows.size() < fewest) {
        return std::nullopt;
    }
    // Refitted to the best-fitting three quarters a few times: rows the interface widens (a badge touching
    // the edge) or narrows (a panel over it) fall away, the planet's own rows stay.
    auto c = fit(rows);
    for (int round = 0; round < 4 && c; ++round) {
        const auto miss = [&](const Row& r) {
            return std::fabs(r.q - ((*c)[0] + (*c)[1] * r.t + (*c)[2] * r.t * r.t));
        };
        std::sort(rows.begin(), rows.end(), [&](const Row& p, const Row& q) { return miss(p) < miss(q); });
        rows.resize(std::max(fewest, rows.size() * 3 / 4));
        c = fit(rows);
    }
    if (!c) {
        return std::nullopt;
    }
    const double widest = (*c)[0] - (*c)[1] * (*c)[1] / (4 * (*c)[2]); // a², at the centre's height
    const double ratio = std::sqrt(-(*c)[2]) / h;                      // a / b
    if (!(widest > 0) || !(ratio > 0)) {
        return std::nullopt;
    }
    PlanetSilhouette found;
    found.width = 2 * std::sqrt(widest);
    found.height = found.width / ratio;
    found.rows = rows.size();
    return found;
}

} // namespace

std::optional<PlanetSilhouette> PlanetSilhouette::find(int w, int h, const std::vector<std::uint8_t>& rgba)
{
    if (w < 8 || h < 8 || rgba.size() < std::size_t(w) * std::size_t(h) * 4) {
        return std::nullopt;
    }
    // Space is darker than the faintest sea, so the first measure counts everything above it. On a rest
    // cover the aurora's glow can be that bright too and join the planet in one region no ellipse fits;
    // then the glow, dimmer than the sea, is left out step by step until the planet stands alone.
    for (const int threshold : {120, 200, 240}) {
        if (auto found = findLitAbove(w, h, rgba, threshold)) {
            return found;
        }
    }
    return std::nullopt;
}

} // namespace acceptance_test
