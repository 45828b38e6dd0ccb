/*
 * Paints the planet card on the CPU into a buffer of four bytes per pixel and packs that buffer
 * into an image. For each pixel the paper, the globe or its shadow, the sky marks and the rest
 * band are blended in turn, using values that makeFrame derives once per frame. Rain and snow, the
 * scene's objects and the clouds then go over the finished pixels in a fixed order. Scene objects
 * are first turned with the globe, lit, ranked and thinned out. The drawing functions keep no
 * state between calls, so the same arguments give the same picture.
 */
#include "velmora/planetcard/MenuPlanetCardDrawing.hpp"

#include "kit/ui/Image.hpp"
#include "velmora/planetcard/MenuPlanetCardFrame.hpp"

#include <algorithm>

namespace velmora::MenuPlanetCardDrawing {

namespace {

using namespace MenuPlanetCardFrame;

// Each pair holds the day colour first and the night colour second, picked by at() with the
// frame's night value.
constexpr NightColor paper{{0.965, 0.946, 0.889}, {0.205, 0.249, 0.320}};
constexpr NightColor glowA{{0.73, 0.83, 0.80}, {0.24, 0.36, 0.43}};
constexpr NightColor glowB{{0.86, 0.77, 0.66}, {0.41, 0.37, 0.45}};
constexpr NightColor frameInk{{0.54, 0.60, 0.57}, {0.61, 0.69, 0.74}};
constexpr NightColor rimGlow{{0.56, 0.75, 0.75}, {0.34, 0.52, 0.59}};
constexpr NightColor castShadow{{0.47, 0.61, 0.59}, {0.11, 0.17, 0.23}};
constexpr RGB globeNight{0.16, 0.26, 0.37};
constexpr RGB rainDimming{0.36, 0.46, 0.52};
constexpr NightColor limb{{0.40, 0.65, 0.67}, {0.40, 0.56, 0.63}};
constexpr NightColor sunMoon{{0.82, 0.66, 0.40}, {0.88, 0.86, 0.69}};
constexpr NightColor stars{{0.67, 0.70, 0.59}, {0.84, 0.84, 0.70}};
constexpr RGB restBand{0.73, 0.71, 0.54};
constexpr std::array<std::array<int, 2>, 4> starPixels = {{{27, 24}, {124, 67}, {34, 66}, {112, 16}}};

RGB plus(RGB c, double g)
{
    return {c.r + g, c.g + g, c.b + g};
}

// Bilinear height lookup with samples at texel centres. Columns wrap round the globe while rows
// stop at the poles: with W = 256, u = 0 gives x = -0.5, so columns 255 and 0 are blended half and
// half and no seam shows. The map must be non-empty and hold W * H heights, which surface()
// ensures by asking only when fieldUsable is set.
double sampleHeight(const MenuPlanetCardState& s, double u, double v)
{
    const int W = s.mapWidth, H = s.mapHeight;
    const double x = u * W - 0.5;
    const double y = std::clamp(std::clamp(v, 0.0, 1.0) * H - 0.5, 0.0, double(H - 1));
    const double fx0 = std::floor(x);
    const long long floorX = (long long)fx0;
    // The remainder of a negative column is negative in C++, so W is added before the second
    // remainder: -1 becomes W - 1.
    const int x0 = int(((floorX % W) + W) % W);
    const int x1 = (x0 + 1) % W;
    const int y0 = int(std::floor(y));
    const int y1 = std::min(H - 1, y0 + 1);
    const auto at = [&](int cx, int cy) {
        const float h = s.heightField[std::size_t(cy) * std::size_t(W) + std::size_t(cx)];
        // One non-finite height would spoil every pixel blended from it, so it is read as a
        // shallow depth instead.
        return std::isfinite(h) ? double(h) : -0.025;
    };
    const double fx = x - fx0, fy = y - y0;
    const double top = at(x0, y0) + (at(x1, y0) - at(x0, y0)) * fx;
    const double bottom = at(x0, y1) + (at(x1, y1) - at(x0, y1)) * fx;
    return top + (bottom - top) * fy;
}

double variation(double a, double b)
{
    // The sine weights add up to 0.48, which keeps the sum within 0.02 to 0.98; the check below
    // matters for non-finite arguments, which give 0.
    const double f = 0.5 + 0.22 * std::sin(a + 1.8 * std::sin(0.67 * b)) +
                     0.18 * std::sin(1.21 * b + 2 * std::cos(0.61 * a)) + 0.08 * std::sin(2.8 * a + 1.6 * b);
    return std::isfinite(f) ? std::clamp(f, 0.0, 1.0) : 0;
}

bool onFrameLine(int x, int y, double& weight)
{
    if ((y == 6 || y == 88) && x >= 10 && x <= 149) {
        // A gap in the line still counts as a frame pixel but gets weight 0, so the paper stays as
        // it was. On row 6 the first gap is at x = 13, since 13 + 6 = 19.
        weight = (x + y) % 19 == 0 ? 0 : 0.21;
        return true;
    }
    if ((x == 7 || x == 152) && y >= 9 && y <= 85) {
        weight = (x + y) % 17 == 0 ? 0 : 0.18;
        return true;
    }
    const bool corner =
        ((x == 8 || x == 151) && (y == 7 || y == 87)) || ((x == 9 || x == 150) && (y == 6 || y == 88));
    weight = corner ? 0.24 : 0;
    return corner;
}

// The globe's colour at a disc pixel; `fine` is the pixel's fine grain.
RGB surface(const MenuPlanetCardState& s, const Frame& f, double dx, double dy, double d2, double fine)
{
    // Rebuilds the point of the unit sphere seen at this disc pixel; the max keeps rounding at the
    // edge from taking the root of a negative number.
    const double nz = std::sqrt(std::max(0.0, 1 - d2));
    const double lambda = std::max(0.0, f.sun[0] * dx + f.sun[1] * dy + f.sun[2] * nz);
    // Longitude and latitude as fractions of the map. With theta 0 the disc's centre lands on u =
    // 0.5 and its right edge on 0.75; v runs from 0 at the top to 1 at the bottom.
    double u = fraction((f.theta + std::atan2(dx, nz)) / (2 * pi) + 0.5);
    u = std::isfinite(u) ? u : 0;
    const double v = std::acos(std::clamp(dy, -1.0, 1.0)) / pi;
    double h = -0.025, k = 0;
    if (f.fieldUsable) {
        h = sampleHeight(s, u, v) - f.seaLevel;
        k = std::max(0.0, h / f.elevation);
    }
    // The speckle is hashed per cell of two degrees on the globe, not per screen pixel, so it
    // turns with the surface.
    const auto lon = std::uint64_t(u * 180);
    const auto lat = std::uint64_t(v * 90);
    const double r = mix((lon * P1) ^ (lat * P2) ^ (s.seed * P3 + 0x2263440508D131A5ull));
    const double field = variation(f.seedPhase + 17 * u, 0.31 * f.seedPhase + 11 * v);
    // Light falls in five flat steps, like a print: 0.73 becomes 0.6, which without a scene gives
    // a shade of 0.7 + 0.18 = 0.88.
    const double q = std::floor(5 * lambda) / 5;
    const double shade = f.hasScene ? f.ambient + f.sunScale * q * 0.59 : 0.7 + 0.3 * q;
    RGB base;
    if (h <= 0) {
        // The exponential is largest at the waterline and fades with depth, so the sea is palest
        // along the shore.
        const double e = clamped(0.76 * std::exp(std::min(h, 0.0) / f.shoreWidth));
        base = {0.23 + 0.19 * e, 0.51 + 0.18 * e, 0.59 + 0.09 * e};
        base = moved(base, {0.43, 0.66, 0.70}, clamped(0.37 * field));
        if (r > 0.76 && lat % 3 == 0) {
            base = moved(base, {0.70, 0.80, 0.76}, clamped(0.25 * lambda));
        }
    } else {
        const double fq = clamped(0.75 * field);
        base = {0.48 + 0.15 * fq, 0.64 + 0.06 * fq, 0.49 + 0.04 * fq};
        // Later blends cover earlier ones: rock by height, then sand close to the sea, then snow
        // over both. Rock begins at k = 0.25 and is strongest at 0.97; k = 0.61 is halfway and
        // gives a weight of 0.39.
        base = moved(base, {0.66 + 0.14 * r, 0.66 + 0.11 * r, 0.53 + 0.10 * r},
                     clamped(0.78 * clamped((k - 0.25) / 0.72)));
        base = moved(base, {0.84, 0.79, 0.61}, clamped(0.92 * std::max(0.0, 1 - h / f.coastWidth)));
        base = moved(base, {0.88, 0.90, 0.85},
                     clamped(f.snow * clamped(0.35 * std::abs(dy) + 1.2 * k + 0.3 * field)));
    }
    const double grain2 = 0.025 * fine + 0.065 * (r - 0.5);
    RGB c{grain2 + base.r * shade, grain2 + base.g * shade, grain2 + base.b * shade};
    if (f.hasScene) {
        const double w = clamped(f.sunScale * lambda * 0.55);
        for (int i = 0; i < 3; ++i) {
            c[i] *= 1 + (f.sunTint[i] - 1) * w;
        }
    }
    c = moved(c, globeNight, clamped(f.night * (0.37 + 0.2 * (1 - lambda))));
    // The pattern is sampled a little towards the sun, so the darkening lies on the ground as a
    // displaced cloud shadow. The minus sign is there because v grows downwards while the sun's y
    // points up.
    const double a = cloudPattern(u + 0.018 * f.sun[0], v - 0.018 * f.sun[1], f);
    const double factor = 1 - (0.11 + 0.09 * f.storm) * f.cloud * a;
    const double dim = clamped(0.13 * f.rain);
    for (int i = 0; i < 3; ++i) {
        c[i] = (c[i] + dim * (rainDimming[i] - c[i])) * factor;
    }
    if (std::sqrt(d2) > 0.976) {
        c = moved(c, limb.at(f.night), 0.25);
    }
    return c;
}

// Returns the paper with its glows and frame line, and hands the pixel's grain out through `fine`
// so the globe can reuse it. The grain depends only on pixel and seed, so it holds still from
// frame to frame.
RGB paperPixel(const MenuPlanetCardState& s, const Frame& f, int x, int y, double& fine)
{
    const double X = x + 0.5, Y = y + 0.5;
    const auto ux = std::uint64_t(x), uy = std::uint64_t(y);
    fine = mix((uy * P2) ^ (ux * P1) ^ (s.seed * P3)) - 0.5;
    // One value per block of 3 by 2 pixels. The extra constant keeps this hash apart from the fine
    // one, which would otherwise have the same input at pixel (0, 0).
    const double coarse =
        mix((s.seed * P3 + 0xB7FD306C96AFAFE5ull) ^ ((uy / 2) * P2) ^ ((ux / 3) * P1)) - 0.5;
    RGB c = plus(paper.at(f.night), 0.024 * fine + 0.014 * coarse);
    const auto gauss = [](double a, double b) { return std::exp(-a * a - b * b); };
    c = moved(c, glowA.at(f.night), clamped(0.27 * gauss((X - 67) / 58, (Y - 44) / 37)));
    c = moved(c, glowB.at(f.night), clamped(0.18 * gauss((X - 106) / 35, (Y - 52) / 37)));
    double weight = 0;
    if (onFrameLine(x, y, weight)) {
        c = moved(c, frameInk.at(f.night), weight);
    }
    return c;
}

RGB pixelColor(const MenuPlanetCardState& s, const Frame& f, int x, int y)
{
    const double X = x + 0.5, Y = y + 0.5;
    double fine = 0;
    RGB c = paperPixel(s, f, x, y, fine);
    // Disc coordinates in radii from the globe's centre, with dy turned to point up because rows
    // count downwards.
    const double dx = (X - centerX) / radius, dy = (centerY - Y) / radius;
    const double d2 = dx * dx + dy * dy, d = std::sqrt(d2);
    if (d > 1 && d < 1.1) {
        // The halo fades outwards from the edge: 0.28 at d = 1, 0.14 at 1.05 and nothing at 1.1.
        c = moved(c, rimGlow.at(f.night), clamped(0.28 * (1.1 - d) / 0.1));
    }
    if (d2 > 1) {
        const double a = (X - 83) / 26, b = (Y - 82) / 3;
        c = moved(c, castShadow.at(f.night), clamped(0.16 * std::exp(-a * a - b * b)));
    } else {
        c = surface(s, f, dx, dy, d2, fine);
    }
    if (!f.hasScene && (X - 132) * (X - 132) + (Y - 21) * (Y - 21) < 13) {
        // By night a second circle, shifted up and right, is left out of the disc, which leaves a
        // crescent.
        const bool crescentCut = (X - 134.3) * (X - 134.3) + (Y - 19.5) * (Y - 19.5) < 12;
        if (f.night < 0.5 || !crescentCut) {
            c = moved(c, sunMoon.at(f.night), 0.75);
        }
    }
    for (const auto& [sx, sy] : starPixels) {
        if ((x == sx && std::abs(y - sy) <= 1) || (y == sy && std::abs(x - sx) <= 1)) {
            // The star's own column shifts the phase, so the four stars do not pulse together.
            const double twinkle = 0.78 + 0.12 * std::sin(0.8 * f.seconds + sx);
            c = moved(c, stars.at(f.night), clamped((0.34 + 0.4 * f.night) * twinkle));
        }
    }
    if (y >= 45 && y <= 67 && d2 > 1.09 && d2 < 1.16 && f.recovery > 0) {
        c = moved(c, restBand, clamped(0.15 * f.recovery));
    }
    return c;
}

double kindWeight(MenuPlanetObject::Kind kind)
{
    using Kind = MenuPlanetObject::Kind;
    switch (kind) {
    case Kind::lighthouse:
        return 7;
    case Kind::boat:
        return 6;
    case Kind::bird:
        return 5;
    case Kind::tree:
        return 4;
    case Kind::fern:
        return 3.5;
    case Kind::bottle:
        return 3;
    case Kind::flower:
        return 2;
    case Kind::rock:
        return 1;
    }
    return 0;
}

double spacing(MenuPlanetObject::Kind a, MenuPlanetObject::Kind b)
{
    using Kind = MenuPlanetObject::Kind;
    if (a != b) {
        return 3.2;
    }
    return a == Kind::tree || a == Kind::fern ? 5.5 : 5.0;
}

double priority(const MenuPlanetSprites::Projected& p)
{
    return kindWeight(p.object.kind) + std::min(double(p.object.scale), 0.5) + 0.1 * p.object.opacity;
}

std::optional<MenuPlanetSprites::Projected> project(const MenuPlanetObject& o, double c, double s,
                                                    const std::array<double, 3>& L, double sunScale,
                                                    double ambient, RGB S)
{
    // The comparisons are negated so that NaN is refused too; the sort by priority relies on that,
    // since NaN would break its ordering.
    if (!kit::isFinite(o.position) || !std::isfinite(o.scale) || !(o.scale > 0) ||
        !std::isfinite(o.opacity) || !(o.opacity > 0)) {
        return std::nullopt;
    }
    const double px = o.position.x, py = o.position.y, pz = o.position.z;
    // Turns the object about the vertical axis. Positions are in globe radii, so the lower limit
    // on rho also keeps the divisions below away from zero. rz is not tested here, only passed on
    // as depth.
    const double rx = c * px - s * pz, ry = py, rz = s * px + c * pz;
    const double rho = std::sqrt(rx * rx + ry * ry + rz * rz);
    if (!(std::abs(ry) < 1.2 && std::abs(rx) < 1.95 && rho > 0.75 && rho < 2.5)) {
        return std::nullopt;
    }
    // The object is lit as if it faced straight away from the globe's centre.
    const double lit = std::max(0.0, (L[0] * rx + L[1] * ry + L[2] * rz) / rho);
    MenuPlanetSprites::Projected p;
    p.object = o;
    p.x = centerX + radius * rx;
    p.y = centerY - radius * ry;
    p.depth = rz;
    p.outwardX = rx / rho;
    p.outwardY = -ry / rho;
    p.light = ambient + sunScale * lit * 0.58;
    const double facing = c * o.forward.x - s * o.forward.z;
    p.facing = std::isfinite(o.forward.x) && std::isfinite(o.forward.z) ? facing : 1;
    for (int i = 0; i < 3; ++i) {
        p.tint[std::size_t(i)] = 1 + (S[i] - 1) * lit * 0.45;
    }
    return p;
}

} // namespace

double mix(std::uint64_t z)
{
    // The qualifier is needed: a bare mix would find this function itself.
    return MenuPlanetCardFrame::mix(z);
}

// Rotation counts whole turns, so 0.25 is a quarter turn; a non-finite value is drawn as 0. The
// result holds copies in order of priority, so callers may change them without touching the scene.
std::vector<MenuPlanetSprites::Projected> projectObjects(const MenuPlanetSceneSnapshot& scene,
                                                         double rotation)
{
    const double theta = std::isfinite(rotation) ? fraction(rotation) * 2 * pi : 0;
    const double c = std::cos(theta), s = std::sin(theta);
    const auto L = viewingDirection(scene.sunDirection, theta);
    const double intensity = std::isfinite(scene.sunIntensity) && scene.sunIntensity > 0
                                 ? std::min(double(scene.sunIntensity), 12.0)
                                 : 0;
    const double sunScale = clamped(intensity / 4.2);
    const double ambientValue = scene.ambient;
    const double ambient =
        std::isfinite(ambientValue) && ambientValue >= 0 ? 0.28 + 0.24 * std::min(ambientValue, 1.5) : 0.28;
    const RGB S = safeColor(scene.sunColor);
    std::vector<MenuPlanetSprites::Projected> candidates;
    // The limit applies before ranking, so an object past the first 512 is left out whatever its
    // priority.
    const std::size_t considered = std::min<std::size_t>(scene.objects.size(), 512);
    for (std::size_t i = 0; i < considered; ++i) {
        auto p = project(scene.objects[i], c, s, L, sunScale, ambient, S);
        if (p && MenuPlanetSprites::hasVisiblePixels(*p, width, height)) {
            candidates.push_back(std::move(*p));
        }
    }
    // Ties fall back to the id and then to scene order, so equal objects do not swap places
    // between frames and make the choice below flicker.
    std::stable_sort(candidates.begin(), candidates.end(), [](const auto& a, const auto& b) {
        const double pa = priority(a), pb = priority(b);
        if (pa != pb) {
            return pa > pb;
        }
        return a.object.id < b.object.id;
    });
    std::vector<MenuPlanetSprites::Projected> accepted;
    // Greedy choice: each candidate is measured on screen against those already taken, so the
    // higher priority wins a crowded spot. Depth plays no part in the distance.
    for (auto& candidate : candidates) {
        if (accepted.size() == 24) {
            break;
        }
        const bool crowded = std::any_of(accepted.begin(), accepted.end(), [&](const auto& other) {
            return std::hypot(candidate.x - other.x, candidate.y - other.y) <
                   spacing(candidate.object.kind, other.object.kind);
        });
        if (!crowded) {
            accepted.push_back(std::move(candidate));
        }
    }
    return accepted;
}

void render(const MenuPlanetCardState& state, double rotation, double motion, bool animate,
            std::span<std::uint8_t> rgbx)
{
    // The loop below writes three of every four bytes, so this fill is what sets the fourth to
    // 255. The span must hold width * height * 4 bytes.
    std::fill(rgbx.begin(), rgbx.end(), std::uint8_t(255));
    const Frame f = makeFrame(state, rotation, motion, animate);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const RGB c = pixelColor(state, f, x, y);
            const std::size_t i = (std::size_t(y) * width + std::size_t(x)) * 4;
            rgbx[i] = channel(c.r);
            rgbx[i + 1] = channel(c.g);
            rgbx[i + 2] = channel(c.b);
        }
    }
    const double wind = f.hasScene ? double(state.scene->wind) : 0;
    // The order is the layering: this precipitation pass lies under the objects, the clouds cover
    // both, and the second pass falls in front of everything. The wind is read from the scene only
    // when hasScene says there is one.
    precipitation(rgbx, f, state.seed, false, wind);
    if (f.hasScene) {
        auto objects = projectObjects(*state.scene, rotation);
        if (!animate) {
            for (auto& p : objects) {
                // A still picture must not depend on the moment it was taken, so the copies lose
                // their animation phase.
                p.object.animationPhase = 0;
            }
        }
        MenuPlanetSprites::draw(objects, rgbx, width, height, f.night);
    }
    cloudsAndHaze(rgbx, f);
    precipitation(rgbx, f, state.seed, true, wind);
}

// Packs each pixel as opaque alpha, red, green, blue and ignores the fourth byte: 0x10, 0x20, 0x30
// become 0xFF102030. The image must already have the card's width and height.
void fillImage(std::span<const std::uint8_t> rgbx, kit::Image& image)
{
    std::uint32_t* pixels = image.data();
    for (std::size_t i = 0; i < std::size_t(width) * height; ++i) {
        pixels[i] = 0xFF000000u | (std::uint32_t(rgbx[i * 4]) << 16) | (std::uint32_t(rgbx[i * 4 + 1]) << 8) |
                    std::uint32_t(rgbx[i * 4 + 2]);
    }
}

std::shared_ptr<const kit::Image> makeImage(std::span<const std::uint8_t> rgbx)
{
    auto image = std::make_shared<kit::Image>(width, height, 1.0);
    fillImage(rgbx, *image);
    return image;
}

// Renders into a buffer and image of its own on every call, which suits single pictures; a caller
// drawing many frames can keep both and use the span version with fillImage.
std::shared_ptr<const kit::Image> render(const MenuPlanetCardState& state, double rotation, double motion,
                                         bool animate)
{
    std::vector<std::uint8_t> rgbx(bufferSize);
    render(state, rotation, motion, animate, rgbx);
    return makeImage(rgbx);
}

} // namespace velmora::MenuPlanetCardDrawing
