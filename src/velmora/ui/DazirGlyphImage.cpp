#include "velmora/ui/DazirGlyphImage.hpp"

#include "kit/ui/Canvas.hpp"
#include "kit/ui/Graphics.hpp"
#include "kit/ui/Symbols.hpp"

#include <charconv>
#include <cmath>
#include <map>
#include <numbers>

namespace velmora {
namespace {

std::map<std::string, std::shared_ptr<const kit::Image>>& cache()
{
    static std::map<std::string, std::shared_ptr<const kit::Image>> table;
    return table;
}

// Shortest text that reads back as the same number, always with a decimal part.
std::string printNumber(double v)
{
    char buffer[64];
    auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, v);
    std::string s(buffer, ec == std::errc() ? end : buffer);
    if (s.find_first_of(".eEn") == std::string::npos)
        s += ".0";
    return s;
}

// Gradient end points (unit points of the box) for an angle in the classic
// desktop convention: 0 runs left to right, angles turn counter-clockwise with
// y pointing up. The gradient spans the box corner to corner.
std::pair<kit::UnitPoint, kit::UnitPoint> anglePoints(double degrees)
{
    const double r = degrees * std::numbers::pi / 180;
    const double dx = std::cos(r), dy = -std::sin(r); // y down
    const double half = (std::abs(dx) + std::abs(dy)) / 2;
    return {{0.5 - dx * half, 0.5 - dy * half}, {0.5 + dx * half, 0.5 + dy * half}};
}

} // namespace

std::string DazirGlyphImage::cacheKey(const std::string& symbol, const DazirHue& hue, double size)
{
    std::string list = "[";
    for (std::size_t i = 0; i < hue.light.size(); ++i) {
        if (i)
            list += ", ";
        list += printNumber(hue.light[i]);
    }
    list += "]";
    return symbol + "|" + list + "|" + printNumber(size);
}

std::size_t DazirGlyphImage::cacheCount()
{
    return cache().size();
}

std::shared_ptr<const kit::Image> DazirGlyphImage::menu(const std::string& symbol, const DazirHue& hue,
                                                        double size)
{
    using namespace kit;
    const std::string key = cacheKey(symbol, hue, size);
    if (auto it = cache().find(key); it != cache().end())
        return it->second;
    const SymbolGlyph* glyph = Symbols::find(symbol);
    if (!glyph || !(size > 0))
        return nullptr;

    // The symbol at 0.6 of the size, bold, tinted near-white over its own shape.
    const double side = Symbols::boxSide(size * 0.6);
    auto tinted = Graphics::drawImage({side, side}, scale, [&](Canvas& c) {
        Symbols::draw(c, *glyph, {0, 0, side, side}, FontWeight::bold, Color::black(), Color::black());
        c.setCompositionMode(CompositionMode::sourceAtop);
        c.fill(Path::rect({0, 0, side, side}), Color::rgb(0.98, 0.98, 0.95), {0, 0, side, side});
        c.setCompositionMode(CompositionMode::sourceOver);
    });

    auto image = Graphics::drawImage({size, size}, scale, [&](Canvas& c) {
        const Rect box = Rect{0, 0, size, size}.insetBy(0.5, 0.5);
        const Path path = Path::roundedRect(box, size * 0.27, false);
        const auto [s1, e1] = anglePoints(-60);
        c.fill(path, LinearGradient{{{hue.lightColor(), 0}, {hue.deepColor(), 1}}, s1, e1}, box);
        const auto [s2, e2] = anglePoints(-90);
        c.fill(path, LinearGradient{{{Color::white(0.22), 0}, {Color::white(0), 1}}, s2, e2}, box);
        StrokeStyle st;
        st.lineWidth = 0.5;
        c.stroke(path, st, Color::white(0.28), box);
        const double k = std::min(size * 0.7 / std::max(tinted->width(), tinted->height()), 1.0);
        const double w = tinted->width() * k, h = tinted->height() * k;
        c.drawImage(*tinted, {(size - w) / 2, (size - h) / 2, w, h});
    });
    image->isTemplate = false;
    std::shared_ptr<const Image> result = image;
    cache().emplace(key, result);
    return result;
}

} // namespace velmora
