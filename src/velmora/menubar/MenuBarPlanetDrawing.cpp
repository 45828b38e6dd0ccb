/*
 * Paints the planet mark in code: a shaded globe, a tilted orbit, its satellite and a pulse ring.
 * `makeTexture` computes the globe pixel by pixel for one angle, and `texture` keeps one per
 * rotation step in a cache shared under a lock. `draw` layers the vector parts around that picture
 * so that the orbit passes behind and in front of it. `drawIcon` and `iconImage` scale the same
 * drawing to a square. Orbit points are worked out with y upwards and flipped at `markHeight` for
 * the canvas.
 */
#include "velmora/menubar/MenuBarPlanetDrawing.hpp"

#include "kit/foundation/Numeric.hpp"
#include "kit/ui/Graphics.hpp"
#include "kit/ui/Path.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <mutex>
#include <numbers>

namespace velmora::MenuBarPlanetDrawing {

namespace {

constexpr int texturePixels = 68;
constexpr double texturePoints = 17;
constexpr double cos23 = 0.9205048534524404;
constexpr double sin23 = 0.3907311284892737;
// Measured upwards, the middle of the globe's box: 6.5 + 8.5 = 15 and 2.5 + 8.5 = 11. If one
// moves, the other must follow.
constexpr kit::Point centre{15, 11};
// The globe's box in upward (y-up) coordinates: (6.5, 2.5, 17, 17).
constexpr kit::Rect globeBox{6.5, markHeight - 2.5 - 17, 17, 17};

kit::StrokeStyle lineOf(double width)
{
    kit::StrokeStyle style;
    style.lineWidth = width;
    return style;
}

kit::LayerEffect glowing(const kit::Shadow& shadow)
{
    kit::LayerEffect effect;
    effect.shadow = shadow;
    return effect;
}

struct TextureCache {
    std::mutex lock;
    std::array<std::shared_ptr<const kit::Image>, rotationSteps> textures;
};

TextureCache& cache()
{
    static TextureCache shared;
    return shared;
}

double fractionOfTurn(double value)
{
    if (!std::isfinite(value))
        return 0;
    double f = std::fmod(value, 1.0);
    if (f < 0)
        f += 1;
    return f >= 1 ? 0 : f;
}

std::uint32_t channel(double v)
{
    // Written as a negated test so that NaN also gives 0; converting it to an integer would be
    // undefined.
    if (!(v > 0))
        return 0;
    return std::uint32_t(std::min(v, 255.0));
}

// One texture pixel of a texture `size` pixels wide as straight RGBA bytes; (0, 0, 0, 0) outside the globe.
std::array<std::uint32_t, 4> texel(int x, int y, int size, double c, double s)
{
    // The pixel's middle in globe units, -1 to 1 with y upwards: at size 68, x = 0 gives 1 / 68 -
    // 1 = -0.985.
    const double px = 2 * (x + 0.5) / size - 1;
    const double py = 1 - 2 * (y + 0.5) / size;
    const double r2 = px * px + py * py;
    // Distance inside the rim in pixels, plus a half. Alpha therefore fades over one pixel and is
    // about half on the rim itself, which smooths the edge.
    const double edge = (1 - std::sqrt(r2)) * size * 0.5 + 0.5;
    if (edge <= 0)
        return {0, 0, 0, 0};
    const double alpha = edge < 1 ? 255 * edge : 255;
    // Height of the sphere's surface towards the viewer. Rim pixels can have r2 slightly above 1,
    // hence the floor at 0 before the root.
    const double z = std::sqrt(std::max(1 - r2, 0.0));
    // Turns the surface point about the vertical axis. The land pattern is sampled from X and Z,
    // while the lighting uses the unturned px, py and z, so the continents move and the highlight
    // stays put.
    const double X = c * px + s * z;
    const double Z = c * z - s * px;
    const double n = 0.54 * std::sin(3.1 * X + 1.5 * Z + 0.4) + 0.46 * std::cos(3.8 * py - 1.6 * Z + 0.2) +
                     0.23 * std::sin(6.8 * Z + 2.2 * X - 1.4 * py) + 0.09 * std::cos(5 * Z + 8 * py + 13 * X);
    // One pattern value picks the terrain: below 0.27 is water, above 0.36 is land, and the coast
    // blends between them.
    const double land = kit::smoothstepNaNToZero<double>(0.27, 0.36, n);
    const double high = kit::smoothstepNaNToZero<double>(0.48, 1.12, n);
    const double shallow = kit::smoothstepNaNToZero<double>(0.04, 0.30, n) * (1 - land);
    const double light = std::max(0.64 * py - 0.5 * px + 0.58 * z, 0.0) * 0.8 + 0.27;
    // The factor 1 - land lets only water glint.
    const double specular = std::pow(std::max(0.36 * py - 0.28 * px + 0.89 * z, 0.0), 32) * (1 - land) * 0.33;
    const double limb = std::pow(1 - z, 5);
    const double water[3] = {0.025 + 0.07 * shallow, 0.29 + 0.2 * shallow, 0.58 + 0.06 * shallow};
    const double ground[3] = {0.22 + 0.26 * high, 0.65 + 0.1 * high, 0.31 - 0.05 * high};
    double base[3];
    for (int i = 0; i < 3; ++i)
        base[i] = water[i] + land * (ground[i] - water[i]);
    const double red = 0.6 * specular + light * base[0];
    const double green = 0.07 * limb + 0.9 * specular + light * base[1];
    const double blue = 0.14 * limb + specular + light * base[2];
    return {channel(red * 255), channel(green * 255), channel(blue * 255), channel(alpha)};
}

// Straight bytes into the kit's premultiplied 0xAARRGGBB.
std::uint32_t premultiplied(const std::array<std::uint32_t, 4>& rgba)
{
    const std::uint32_t a = rgba[3];
    // Adding 127 rounds to the nearest value: 200 at alpha 128 gives 25727 / 255 = 100.
    auto mul = [a](std::uint32_t v) { return (v * a + 127) / 255; };
    return a << 24 | mul(rgba[0]) << 16 | mul(rgba[1]) << 8 | mul(rgba[2]);
}

// A point on the tilted orbit, in canvas coordinates (y downwards).
kit::Point orbitPoint(double phi)
{
    // An ellipse with half-axes 12.1 and 3.8, tilted by 23 degrees. At phi = 0 the point is
    // (26.14, 15.73) measured upwards, before the flip below.
    const double x = centre.x + 12.1 * std::cos(phi) * cos23 - 3.8 * std::sin(phi) * sin23;
    const double y = centre.y + 12.1 * std::cos(phi) * sin23 + 3.8 * std::sin(phi) * cos23;
    return {x, markHeight - y};
}

// Half the orbit, from angle `from` onwards, as 40 straight pieces.
kit::Path arc(double from)
{
    kit::Path path;
    path.moveTo(orbitPoint(from));
    for (int k = 1; k <= 40; ++k)
        path.lineTo(orbitPoint(from + k * std::numbers::pi / 40));
    return path;
}

void strokeArc(kit::Canvas& canvas, double from, kit::Color colour, double width)
{
    const kit::Path path = arc(from);
    canvas.stroke(path, lineOf(width), colour, path.bounds());
}

kit::Rect inset(const kit::Rect& r, double by)
{
    return {r.x + by, r.y + by, r.width - 2 * by, r.height - 2 * by};
}

// Fills `oval` with `colour`, casting a glow of `glow` around it.
void fillGlowing(kit::Canvas& canvas, const kit::Rect& oval, kit::Color colour, const kit::Shadow& glow)
{
    // The layer reaches 4 points past the dot to leave room for the glow, which is applied when
    // the layer ends.
    canvas.beginLayer(inset(oval, -4));
    const kit::Path dot = kit::Path::ellipse(oval);
    canvas.fill(dot, colour, oval);
    canvas.endLayer(glowing(glow));
}

void drawSatellite(kit::Canvas& canvas, kit::Point p, bool front)
{
    const double r = front ? 1.25 : 0.95;
    const kit::Rect dot{p.x - r, p.y - r, 2 * r, 2 * r};
    fillGlowing(canvas, dot, kit::Color::rgb(1.0, front ? 0.79 : 0.66, 0.3),
                kit::Shadow{kit::Color::rgb(1.0, 0.69, 0.18, front ? 0.55 : 0.2), front ? 1.4 : 0.7, 0, 0});
    if (front) {
        // (p.x − 0.65, p.y + 0.05, 0.8, 0.8) upwards: its top edge lies at p.y + 0.85.
        const kit::Rect shine{p.x - 0.65, p.y - 0.85, 0.8, 0.8};
        canvas.fill(kit::Path::ellipse(shine), kit::Color::rgb(1.0, 0.96, 0.75, 0.95), shine);
    }
}

void drawRing(kit::Canvas& canvas, double i)
{
    const kit::Rect ring = inset(globeBox, -1.05);
    const kit::Color colour =
        kit::Color::rgb(0.42 + 0.58 * i, 0.88 - 0.08 * i, 0.86 - 0.56 * i, 0.2 + 0.8 * i);
    canvas.beginLayer(inset(ring, -5));
    const kit::Path path = kit::Path::ellipse(ring);
    canvas.stroke(path, lineOf(0.55 + i), colour, ring);
    const kit::Color glow = kit::Color::rgb(colour.red, colour.green, colour.blue, 0.1 + 0.44 * i);
    canvas.endLayer(glowing(kit::Shadow{glow, 0.5 + 1.8 * i, 0, 0}));
}

} // namespace

int rotationStep(double rotation)
{
    const int k = int(std::floor(fractionOfTurn(rotation) * rotationSteps));
    return ((k % rotationSteps) + rotationSteps) % rotationSteps;
}

double frameRotation(double rotation)
{
    // Half a step is added to land in the middle of the step, away from the borders where rounding
    // could pick a neighbour.
    return (rotationStep(rotation) + 0.5) / rotationSteps;
}

std::shared_ptr<const kit::Image> makeTexture(double angle)
{
    return makeTexture(angle, texturePixels);
}

std::shared_ptr<const kit::Image> makeTexture(double angle, int pixels)
{
    pixels = std::max(pixels, 1);
    auto image = std::make_shared<kit::Image>(pixels, pixels, pixels / texturePoints);
    const double c = std::cos(angle);
    const double s = std::sin(angle);
    std::uint32_t* out = image->data();
    for (int y = 0; y < pixels; ++y)
        for (int x = 0; x < pixels; ++x)
            out[y * pixels + x] = premultiplied(texel(x, y, pixels, c, s));
    image->isTemplate = false;
    return image;
}

std::shared_ptr<const kit::Image> texture(double rotation)
{
    const int k = rotationStep(rotation);
    TextureCache& shared = cache();
    {
        std::lock_guard guard(shared.lock);
        if (shared.textures[std::size_t(k)])
            return shared.textures[std::size_t(k)];
    }
    // Made outside the lock, so other threads can fetch textures meanwhile. Two threads may make
    // the same step at once; the first one stored is kept and returned to both.
    auto made = makeTexture(2 * std::numbers::pi * k / rotationSteps);
    std::lock_guard guard(shared.lock);
    auto& slot = shared.textures[std::size_t(k)];
    if (!slot)
        slot = std::move(made);
    return slot;
}

void draw(kit::Canvas& canvas, const kit::Image& globe, double orbit, bool active, double intensity,
          bool darkAppearance)
{
    const double theta = 2 * std::numbers::pi * fractionOfTurn(orbit);
    // NaN, infinity and negative values give 0, and values above 1 give 1.
    const double i = std::isfinite(intensity) && intensity >= 0 ? std::min(intensity, 1.0) : 0.0;
    // Painting runs from back to front: the orbit's far half, 0 to pi, and a satellite on it go
    // under the globe, the near half and a satellite there go over it. At orbit 0.25 the sine is
    // 1, so the smaller, dimmer dot is drawn first and the globe can cover it.
    const bool behind = std::sin(theta) >= 0;
    strokeArc(canvas, 0, kit::Color::rgb(0.25, 0.64, 0.75, 0.35), 0.45);
    if (behind)
        drawSatellite(canvas, orbitPoint(theta), false);
    canvas.drawImage(globe, globeBox);
    const kit::Rect rim = inset(globeBox, 0.1);
    canvas.stroke(kit::Path::ellipse(rim), lineOf(0.5),
                  kit::Color::rgb(0.22, 0.75, 0.92, darkAppearance ? 0.76 : 0.64), rim);
    strokeArc(canvas, std::numbers::pi, kit::Color::rgb(0.95, 0.76, 0.43, darkAppearance ? 0.55 : 0.44),
              0.55);
    if (!behind)
        drawSatellite(canvas, orbitPoint(theta), true);
    if (active)
        drawRing(canvas, i);
}

void drawIcon(kit::Canvas& canvas, double side, const kit::Image& globe, const IconLook& look)
{
    const double scale = side / iconContentSide;
    canvas.save();
    // The mark's centre (15, 11 upwards: 11 from the top of its 22-point box) to the square's centre.
    canvas.concat(kit::Transform::translation(-centre.x, -(markHeight - centre.y))
                      .then(kit::Transform::scaling(scale, scale))
                      .then(kit::Transform::translation(side / 2, side / 2)));
    draw(canvas, globe, look.orbit, look.active, look.intensity, look.darkAppearance);
    canvas.restore();
}

std::shared_ptr<kit::Image> iconImage(int pixels, const IconLook& look)
{
    const double side = std::max(pixels, 1);
    // Past the cached texture's resolution the globe is made at the size it is shown, so large icons stay
    // sharp.
    const int globePixels = int(std::ceil(texturePoints * side / iconContentSide));
    // Above four pixels per point (68 / 17) the globe is made afresh on each call, outside the
    // cache. It uses the same step angle, so the icon's size does not change the turn shown.
    const auto globe =
        globePixels > texturePixels
            ? makeTexture(2 * std::numbers::pi * rotationStep(look.rotation) / rotationSteps, globePixels)
            : texture(look.rotation);
    auto image = kit::Graphics::drawImage({side, side}, 1,
                                          [&](kit::Canvas& canvas) { drawIcon(canvas, side, *globe, look); });
    if (image)
        image->isTemplate = false;
    return image;
}

} // namespace velmora::MenuBarPlanetDrawing
