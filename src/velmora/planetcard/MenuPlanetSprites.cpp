/*
 * Turns small character grids into coloured pixels in an RGBA buffer. visitMarks places each
 * filled grid cell on a pixel, and both painting and the visibility test go through it, so they
 * agree on where a sprite lies. draw sorts the objects by depth and paints each in turn. Each
 * colour write passes through blend, which leaves out pixels in the picture's margin or behind the
 * planet. Nothing is kept between calls.
 */
#include "velmora/planetcard/MenuPlanetSprites.hpp"

#include <algorithm>
#include <cmath>
#include <string_view>

namespace velmora::MenuPlanetSprites {

namespace {

using Kind = MenuPlanetObject::Kind;
using Grid = std::span<const std::string_view>;

// In all these grids the first row is the sprite's top, the last sits at its base point, and '.'
// leaves the pixel untouched.
constexpr std::string_view treeGrid[] = {"..a..", ".aba.", "abbba", ".abc.",
                                         "aabba", ".aba.", "..t..", "..t.."};
constexpr std::string_view fernGrid[] = {"...b...", ".b.a.b.", "..bab..", "a..a..a", ".ababa.", "...a..."};
constexpr std::string_view lighthouseGrid[] = {"..r..", ".rrr.", ".gyg.", ".sss.", ".sws.",
                                               ".sws.", ".sws.", ".sds.", "sssss"};
constexpr std::string_view boatGrid[] = {"....t....", "...wt....", "..wwt....", ".wwwtww..",
                                         "....twww.", "ttttttttt", ".rrrrrrr.", "..ttttt.."};
constexpr std::string_view birdUpGrid[] = {"k.....k", ".k...k.", "..kwk..", "...k..."};
constexpr std::string_view birdDownGrid[] = {"...k...", "..kwk..", ".k...k.", "k.....k"};
constexpr std::string_view flowerGrid[] = {".y.y.", "..r..", "..a..", ".aa..", "..a.."};
constexpr std::string_view bottleGrid[] = {".t.", ".g.", "ggg", "gwg", "ggg"};
constexpr std::string_view rockGrid[] = {".ssd.", "ssddd", "ssddk"};

constexpr std::array<double, 3> lampColor = {0.95, 0.81, 0.42};
constexpr std::array<double, 3> haloColor = {0.92, 0.78, 0.41};
// Compared in the glow's own single precision, so a glow of exactly 0.1 lights no halo.
constexpr float haloThreshold = 0.1f;

Grid gridOf(const MenuPlanetObject& object)
{
    switch (object.kind) {
    case Kind::tree:
        return treeGrid;
    case Kind::fern:
        return fernGrid;
    case Kind::lighthouse:
        return lighthouseGrid;
    case Kind::boat:
        return boatGrid;
    case Kind::bird: {
        const float phase = object.animationPhase;
        // A phase from 0 to π gives wings up; a phase of 4 has a sine of about -0.76 and gives
        // wings down. The finiteness test comes first so that NaN or infinity settles on wings up.
        return !std::isfinite(phase) || std::sin(phase) >= 0 ? Grid(birdUpGrid) : Grid(birdDownGrid);
    }
    case Kind::flower:
        return flowerGrid;
    case Kind::bottle:
        return bottleGrid;
    case Kind::rock:
        return rockGrid;
    }
    return treeGrid;
}

// Gives the pixel length shared out over the grid's longer side. The lower limits keep small
// objects recognisable: a tree of scale 0.1 has size 3.15 and is still laid out over 6 pixels.
double extentOf(Kind kind, double size)
{
    switch (kind) {
    case Kind::lighthouse:
        return std::clamp(size, 8.0, 10.0);
    case Kind::boat:
        return std::clamp(size, 4.0, 9.0);
    case Kind::tree:
        return std::clamp(size, 6.0, 8.0);
    default:
        return std::clamp(size, 4.0, 8.0);
    }
}

// These kinds are turned to point away from the planet's centre; the others stay upright and are
// mirrored by heading instead.
bool standsOnTheRim(Kind kind)
{
    return kind == Kind::tree || kind == Kind::fern || kind == Kind::lighthouse || kind == Kind::flower;
}

long nearest(double value)
{
    return std::lround(value);
}

struct Mark {
    int px = 0, py = 0;
    char code = '.';
    // Kept beside the pixel because paint derives its speckle from the grid position, which stays
    // the same as the sprite moves.
    int row = 0, column = 0;
};

// Calls `visit` for every non-empty cell in row, then column order; stops when it answers true.
template <typename Visitor> bool visitMarks(const Projected& p, Visitor&& visit)
{
    const Grid grid = gridOf(p.object);
    const double scale = double(p.object.scale);
    // An unusable scale becomes 0, which extentOf then lifts to the kind's minimum, so NaN never
    // reaches the rounding below.
    const double size = std::isfinite(scale) && scale > 0 ? scale * discRadius : 0;
    std::size_t columns = grid.empty() ? 1 : 0;
    for (const auto row : grid) {
        columns = std::max(columns, row.size());
    }
    const int rows = int(grid.size());
    // The longer side sets the cell size, which keeps cells square. A lighthouse of scale 0.3 has
    // extent 9.45 over 9 rows, so 1.05 pixels a cell. Below one pixel a cell, several cells can
    // round to the same pixel and are blended there in turn.
    const double cell = extentOf(p.object.kind, size) / double(std::max<std::size_t>(columns, grid.size()));
    double ux = 0, uy = -1, mirror = 1;
    if (standsOnTheRim(p.object.kind)) {
        const double len = std::hypot(p.outwardX, p.outwardY);
        // Near the middle of the disc the outward direction points mostly along the line of sight
        // and its projection is too short to give a steady angle, so the sprite stays upright.
        if (len > 0.13) {
            ux = p.outwardX / len;
            uy = p.outwardY / len;
        }
    } else if (p.facing < 0) {
        mirror = -1;
    }
    for (int r = 0; r < rows; ++r) {
        for (int c = 0; c < int(grid[r].size()); ++c) {
            const char code = grid[r][c];
            if (code == '.') {
                continue;
            }
            // The last row gets 0 and so lies on the base point; columns are centred, five of them
            // running from -2 to 2 cells.
            const double along = cell * double(rows - 1 - r);
            const double across = cell * (double(c) - double(columns - 1) / 2);
            // The sideways axis is the up axis turned a quarter: up (0, -1) gives right (1, 0),
            // and a mirror of -1 flips it to the left.
            const Mark mark{int(nearest(p.x + ux * along - uy * mirror * across)),
                            int(nearest(p.y + uy * along + ux * mirror * across)), code, r, c};
            if (visit(mark)) {
                return true;
            }
        }
    }
    return false;
}

bool insideBounds(int px, int py, int width, int height)
{
    // Besides framing the picture, these margins keep both coordinates non-negative, which blend
    // needs before it casts them to unsigned. At width 160 the columns 9 to 150 pass.
    return px >= 9 && px < width - 9 && py >= 8 && py < height - 7;
}

bool hiddenByPlanet(int px, int py, double depth)
{
    const double dx = (px + 0.5 - discCenterX) / discRadius;
    const double dy = (discCenterY - py - 0.5) / discRadius;
    const double d2 = dx * dx + dy * dy;
    // The square root is the height of the sphere's front surface at this pixel. The 0.045 of
    // slack keeps objects standing on that surface visible: at the disc's centre a depth of 0.955
    // or more shows. Outside the disc nothing is hidden.
    return d2 < 1 && depth < std::sqrt(1 - d2) - 0.045;
}

bool shows(int px, int py, double depth, int width, int height)
{
    return insideBounds(px, py, width, height) && !hiddenByPlanet(px, py, depth);
}

// The kind matters as well as the code, because the flower grid uses 'y' for its petals.
bool isLamp(const Projected& p, char code)
{
    return code == 'y' && p.object.kind == Kind::lighthouse;
}

constexpr std::array<std::array<int, 2>, 4> neighbours = {{{-1, 0}, {1, 0}, {0, -1}, {0, 1}}};

double clampedOrZero(double value, double low, double high)
{
    return std::isfinite(value) ? std::clamp(value, low, high) : 0;
}

void blend(std::span<std::uint8_t> rgba, int width, int height, int px, int py, double depth,
           std::array<double, 3> target, double strength)
{
    if (!shows(px, py, depth, width, height)) {
        return;
    }
    const std::size_t index = (std::size_t(py) * std::size_t(width) + std::size_t(px)) * 4;
    // A buffer shorter than width × height loses these pixels instead of being written past its
    // end.
    if (index + 2 >= rgba.size()) {
        return;
    }
    for (std::size_t channel = 0; channel < 3; ++channel) {
        const double old = rgba[index + channel] / 255.0;
        // Moves the old value towards the target by the given share: 51 is 0.2, and with target
        // 0.6 and strength 0.5 it becomes 0.4, stored as 102.
        const double next = old + strength * (std::clamp(target[channel], 0.0, 1.0) - old);
        rgba[index + channel] = next < 0 ? 0 : std::uint8_t(nearest(std::min(next, 1.0) * 255));
    }
}

void paint(const Projected& p, std::span<std::uint8_t> rgba, int width, int height, double night)
{
    const double opacity = clampedOrZero(p.object.opacity, 0, 1);
    const double glow = clampedOrZero(p.object.glow, 0, 1);
    // NaN counts as the darkest light, while infinities clamp to the nearer limit.
    const double light = std::isnan(p.light) ? 0.2 : std::clamp(p.light, 0.2, 1.15);
    visitMarks(p, [&](const Mark& m) {
        const bool lamp = isLamp(p, m.code);
        std::array<double, 3> colour = palette(m.code);
        for (std::size_t i = 0; i < 3; ++i) {
            // The lamp ignores sunlight and tint, so it stays bright on the night side; a glow of
            // 0.5 gives 0.89 of its full colour.
            colour[i] = lamp ? lampColor[i] * (0.78 + 0.22 * glow) : colour[i] * light * p.tint[i];
            // Lightens a scattered fifth of the grid positions as texture; row 1, column 3 gives
            // 40 and is one of them.
            colour[i] += (7 * m.row + 11 * m.column) % 5 == 0 ? 0.025 : 0;
        }
        blend(rgba, width, height, m.px, m.py, p.depth, colour, opacity);
        if (lamp && float(glow) > haloThreshold) {
            for (const auto& [dx, dy] : neighbours) {
                // Full glow and opacity give a strength of 0.08 when night is 0 and 0.24 when it
                // is 1. Cells visited later are blended over this halo.
                blend(rgba, width, height, m.px + dx, m.py + dy, p.depth, haloColor,
                      glow * opacity * (0.08 + 0.16 * night));
            }
        }
        // Answering false keeps visitMarks going to the last cell.
        return false;
    });
}

} // namespace

std::array<double, 3> palette(char code)
{
    switch (code) {
    case 'a':
        return {0.33, 0.49, 0.34};
    case 'b':
        return {0.49, 0.64, 0.40};
    case 'c':
        return {0.62, 0.70, 0.48};
    case 't':
        return {0.42, 0.36, 0.25};
    case 'r':
        return {0.68, 0.39, 0.27};
    case 's':
        return {0.77, 0.73, 0.60};
    case 'd':
        return {0.48, 0.50, 0.44};
    case 'w':
        return {0.91, 0.89, 0.77};
    case 'g':
        return {0.43, 0.68, 0.62};
    case 'y':
        return {0.91, 0.76, 0.40};
    default:
        // The grids' 'k' has no case of its own and takes this dark tone, as does any unknown
        // code.
        return {0.25, 0.32, 0.31};
    }
}

void draw(std::span<Projected> objects, std::span<std::uint8_t> rgba, int width, int height, double night)
{
    std::sort(objects.begin(), objects.end(), [](const Projected& a, const Projected& b) {
        if (a.depth != b.depth) {
            return a.depth < b.depth;
        }
        // std::sort is not stable, so without the id objects at equal depth could swap places
        // between frames and flicker.
        return a.object.id < b.object.id;
    });
    for (const Projected& object : objects) {
        paint(object, rgba, width, height, night);
    }
}

bool hasVisiblePixels(const Projected& p, int width, int height)
{
    const bool glowing = p.object.glow > haloThreshold;
    return visitMarks(p, [&](const Mark& m) {
        if (shows(m.px, m.py, p.depth, width, height)) {
            return true;
        }
        if (!glowing || !isLamp(p, m.code)) {
            return false;
        }
        // A lamp cell that is itself covered can still light a neighbouring pixel beyond the
        // planet's edge, so its halo is tested too.
        return std::any_of(neighbours.begin(), neighbours.end(), [&](const auto& n) {
            return shows(m.px + n[0], m.py + n[1], p.depth, width, height);
        });
    });
}

} // namespace velmora::MenuPlanetSprites
