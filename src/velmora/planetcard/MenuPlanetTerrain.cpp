/*
 * Samples the world mesh into a grid of heights by casting a ray from the planet's centre through
 * each cell. make checks the size, computes one direction per cell, raises cells under the ground
 * triangles and then, if enabled, under the continents. Directions and heights share one
 * row-by-row index. Both passes only ever raise a cell, so the order of triangles or continents
 * does not affect the result. Cancellation and unusable geometry leave by exception, so no partial
 * map is returned.
 */
#include "velmora/planetcard/MenuPlanetTerrain.hpp"

#include "velmora/world/core/DazirAssetLoader.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace velmora::MenuPlanetTerrain {

namespace {

using kit::Float3;
constexpr float pi = std::numbers::pi_v<float>;
// Must stay a multiple of 3: the loop index advances by whole triangles and is tested for
// divisibility by this number.
constexpr std::size_t indicesBetweenStopChecks = 1536; // 512 triangles

void stopIfAsked(const std::stop_token& stop)
{
    if (stop.stop_requested()) {
        throw Error(Error::Kind::cancelled);
    }
}

[[noreturn]] void invalidGeometry()
{
    throw Error(Error::Kind::invalidGeometry);
}

std::vector<Float3> sampleDirections(int width, int height, const std::stop_token& stop)
{
    std::vector<Float3> directions;
    directions.reserve(std::size_t(width) * std::size_t(height));
    for (int y = 0; y < height; ++y) {
        stopIfAsked(stop);
        for (int x = 0; x < width; ++x) {
            directions.push_back(sampleDirection(x, y, width, height));
        }
    }
    return directions;
}

bool isGround(const DazirVertex& v)
{
    return v.properties.x == 1;
}

Float3 unitOfVertex(const DazirVertex& v)
{
    const Float3 p = v.position.xyz();
    const float length = kit::length(p);
    // Written as a negated comparison so that NaN fails too; a vertex at the centre has no
    // direction.
    if (!std::isfinite(length) || !(length > 0)) {
        invalidGeometry();
    }
    return p / length;
}

// The cells a triangle can cover: its bounding cap on the sphere of directions.
struct CellRange {
    int firstRow = 0, lastRow = 0;
    int firstColumn = 0, lastColumn = 0; // may run past the edges; taken modulo the width
    bool allColumns = false;
};

// Expects unit vectors. Encloses the triangle in a cap around the mean of its corners and turns
// the cap's latitude and longitude limits into rows and columns, with a spare cell on each side
// against rounding.
CellRange boundingCells(Float3 a, Float3 b, Float3 c, int width, int height)
{
    const Float3 m = a + b + c;
    const float mLength = kit::length(m);
    // Corner directions that cancel out leave no mean direction to centre the cap on.
    if (!(mLength > 0.000001f)) {
        invalidGeometry();
    }
    const Float3 mHat = m / mLength;
    const float smallest = std::min({kit::dot(a, mHat), kit::dot(b, mHat), kit::dot(c, mHat)});
    // The smallest cosine belongs to the farthest corner, so this is the cap's angular radius. The
    // clamp keeps a rounded 1.0000001 from turning acos into NaN.
    const float rho = std::acos(kit::clampf(smallest, -1, 1)) + 0.00001f;
    if (!(rho < pi / 2)) {
        invalidGeometry();
    }
    const float beta = std::asin(kit::clampf(mHat.y, -1, 1));
    const float lambda = std::atan2(mHat.x, mHat.z);
    CellRange range;
    // Rows count down from the +y pole. With height 100, a cap at latitude 30° and radius 10° has
    // its top at 40°, which is row 27.8 and gives 26 after the margin; its bottom at 20° gives 40.
    range.firstRow =
        std::max(0, int(std::floor((0.5f - std::min(beta + rho, pi / 2) / pi) * float(height))) - 1);
    range.lastRow =
        std::min(height - 1, int(std::ceil((0.5f - std::max(beta - rho, -pi / 2) / pi) * float(height))) + 1);
    // A cap that reaches a pole touches every longitude, and the formula below no longer holds.
    if (rho + std::abs(beta) >= pi / 2) {
        range.allColumns = true;
        range.firstColumn = 0;
        range.lastColumn = width - 1;
        return range;
    }
    // Meridians crowd together towards the poles, so a cap widens in longitude: radius 10° at
    // latitude 60° spans about 20.3° to each side.
    const float delta = std::asin(std::min(std::sin(rho) / std::max(std::cos(beta), 0.000001f), 1.0f));
    range.firstColumn = int(std::floor((lambda - delta + pi) / (2 * pi) * float(width))) - 1;
    range.lastColumn = int(std::ceil((lambda + delta + pi) / (2 * pi) * float(width))) + 1;
    return range;
}

int wrapColumn(int column, int width)
{
    // The remainder keeps the sign of the column, so with width 360 column -1 stays -1 and needs
    // the width added to become 359.
    const int wrapped = column % width;
    return wrapped < 0 ? wrapped + width : wrapped;
}

// Raises every covered cell to the triangle's distance along its direction (a ray from the centre).
void raiseUnderTriangle(Float3 A, Float3 B, Float3 C, const CellRange& range,
                        std::span<const Float3> directions, std::span<float> heights, int width)
{
    const Float3 e1 = B - A;
    const Float3 e2 = C - A;
    const Float3 N = kit::cross(e1, e2);
    const float nLength = kit::length(N);
    // A triangle without area has no usable normal and covers no cell.
    if (nLength < 1e-15f) {
        return;
    }
    const Float3 e2xA = kit::cross(e2, A);
    const Float3 Axe1 = kit::cross(A, e1);
    const float AdotN = kit::dot(A, N);
    // A range wider than the map would visit a column twice; raising is idempotent, but keep it to one pass.
    const int lastColumn = std::min(range.lastColumn, range.firstColumn + width - 1);
    for (int row = range.firstRow; row <= range.lastRow; ++row) {
        for (int column = range.firstColumn; column <= lastColumn; ++column) {
            const std::size_t cell =
                std::size_t(row) * std::size_t(width) + std::size_t(wrapColumn(column, width));
            const Float3 d = directions[cell];
            const float q = kit::dot(N, d);
            // The ray runs almost within the triangle's plane, and dividing by q would blow up.
            // Scaling by the normal's length makes the test independent of the triangle's size.
            if (!(std::abs(q) > nLength * 1e-8f)) {
                continue;
            }
            const float u = kit::dot(e2xA, d) / q;
            const float v = kit::dot(Axe1, d) / q;
            // u and v are the hit's weights along the two edges. The slack lets rays along a
            // shared edge hit at least one neighbour instead of slipping between them.
            if (!(u >= -0.0001f && v >= -0.0001f && u + v <= 1.0001f)) {
                continue;
            }
            const float t = AdotN / q;
            if (!std::isfinite(t)) {
                invalidGeometry();
            }
            // The direction has unit length, so t is a distance in planet radii and 1.03 means a
            // height of 0.03. A negative t is a hit on the opposite side of the centre.
            if (t > 0) {
                heights[cell] = std::max(heights[cell], t - 1);
            }
        }
    }
}

std::vector<float> legacyHeights(std::span<const Float3> directions, int width, int height,
                                 const Source& source, const std::stop_token& stop)
{
    const DazirMesh mesh = source.loadWorld();
    // The loader is not given the stop token, so a request made during loading is noticed here.
    stopIfAsked(stop);
    std::vector<float> heights(directions.size(), noLand);
    const auto& v = mesh.vertices;
    for (std::size_t i = 0; i + 2 < mesh.indices.size(); i += 3) {
        if (i % indicesBetweenStopChecks == 0) {
            stopIfAsked(stop);
        }
        const DazirVertex& a = v[mesh.indices[i]];
        const DazirVertex& b = v[mesh.indices[i + 1]];
        const DazirVertex& c = v[mesh.indices[i + 2]];
        if (!isGround(a) || !isGround(b) || !isGround(c)) {
            continue;
        }
        // The cap needs bare directions, while the raising step needs the real positions, whose
        // lengths carry the height.
        const CellRange range =
            boundingCells(unitOfVertex(a), unitOfVertex(b), unitOfVertex(c), width, height);
        raiseUnderTriangle(a.position.xyz(), b.position.xyz(), c.position.xyz(), range, directions, heights,
                           width);
    }
    return heights;
}

void raiseByContinents(std::span<const Float3> directions, std::span<float> heights, const Source& source)
{
    constexpr float reach = 1.32f * 1.2f;
    for (std::size_t i = 0; i < directions.size(); ++i) {
        const Float3 n = kit::normalize(directions[i]);
        float best = -0.045f;
        for (const auto& continent : source.continents) {
            const float facing = kit::dot(n, continent.center);
            // Keeps to within 60° of the centre, for unit vectors, so the division by facing below
            // stays well away from zero.
            if (!(facing > 0.5f)) {
                continue;
            }
            // Projects the direction onto the plane touching the sphere at the continent's centre;
            // with unit axes, a point 45° away along x lands at x = 1.
            const kit::Float2 local{kit::dot(n, continent.x) / facing, kit::dot(n, continent.z) / facing};
            // A cheap box test that spares most far-off cells the call to the height function.
            if (std::abs(local.x) < continent.entry.halfWidth * reach &&
                std::abs(local.y) < continent.entry.halfDepth * reach) {
                best = std::max(best, source.continentHeight(continent, local));
            }
        }
        // Only heights above sea level count, so a continent's submerged margin leaves the mesh's
        // value alone.
        if (best > 0) {
            heights[i] = std::max(heights[i], best);
        }
    }
}

} // namespace

const char* Error::what() const noexcept
{
    switch (kind_) {
    case Kind::invalidInput:
        return "planet card terrain: size outside the limits";
    case Kind::invalidGeometry:
        return "planet card terrain: the world mesh cannot be sampled";
    case Kind::cancelled:
        return "planet card terrain: cancelled";
    }
    return "planet card terrain";
}

Source Source::process(DazirAssetLoader& loader)
{
    Source source;
    source.loadWorld = [&loader] { return loader.loadWorld(); };
    source.continentsEnabled = DazirContinents::isEnabled();
    source.continents = DazirContinents::continents();
    source.continentHeight = [](const DazirContinents::Continent& continent, kit::Float2 tangent) {
        return DazirContinents::field(continent, tangent).height;
    };
    return source;
}

kit::Float3 sampleDirection(int x, int y, int width, int height)
{
    // The half steps aim at cell centres, so no sample falls on a pole. In a 4 × 2 map, column 2
    // of row 0 has both angles at 45° and looks along (0.5, 0.71, 0.5). boundingCells inverts this
    // mapping, so the two must change together.
    const float theta = pi * (float(y) + 0.5f) / float(height);
    const float phi = pi * (2 * (float(x) + 0.5f) / float(width) - 1);
    return {std::sin(theta) * std::sin(phi), std::cos(theta), std::sin(theta) * std::cos(phi)};
}

HeightMap make(int width, int height, const Source& source, std::stop_token stop)
{
    if (width < minimumSize || width > maximumWidth || height < minimumSize || height > maximumHeight) {
        throw Error(Error::Kind::invalidInput);
    }
    stopIfAsked(stop);
    const std::vector<Float3> directions = sampleDirections(width, height, stop);
    std::vector<float> heights = legacyHeights(directions, width, height, source, stop);
    stopIfAsked(stop);
    if (source.continentsEnabled) {
        raiseByContinents(directions, heights, source);
    }
    return {width, height, std::move(heights)};
}

} // namespace velmora::MenuPlanetTerrain
