/*
 * Turns a hue's stored number triples into colours and a gradient, and hashes hues for use as
 * keys.
 */
#include "velmora/ui/DazirHue.hpp"

#include <functional>

namespace velmora {

static kit::Color colorOf(const std::array<double, 3>& v)
{
    return kit::Color::rgb(v[0], v[1], v[2]);
}

kit::Color DazirHue::lightColor() const
{
    return colorOf(light);
}
kit::Color DazirHue::deepColor() const
{
    return colorOf(deep);
}

kit::LinearGradient DazirHue::gradient() const
{
    return kit::LinearGradient{{{lightColor(), 0}, {deepColor(), 1}},
                               kit::UnitPoint::topLeading(),
                               kit::UnitPoint::bottomTrailing()};
}

// Covers the same six numbers as operator==, so equal hues hash alike. Each step folds in the
// running hash, which makes the order of the numbers count.
std::size_t DazirHueHash::operator()(const DazirHue& hue) const
{
    std::size_t h = 0;
    auto mix = [&h](double v) { h ^= std::hash<double>{}(v) + 0x9e3779b97f4a7c15ULL + (h << 6) + (h >> 2); };
    for (double v : hue.light)
        mix(v);
    for (double v : hue.deep)
        mix(v);
    return h;
}

} // namespace velmora
