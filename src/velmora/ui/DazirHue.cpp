#include "velmora/ui/DazirHue.hpp"

#include <functional>

namespace velmora {

static kit::Color colorOf(const std::vector<double>& v)
{
    auto at = [&](std::size_t i) { return i < v.size() ? v[i] : 0.0; };
    return kit::Color::rgb(at(0), at(1), at(2));
}

kit::Color DazirHue::lightColor() const { return colorOf(light); }
kit::Color DazirHue::deepColor() const { return colorOf(deep); }

kit::LinearGradient DazirHue::gradient() const
{
    return kit::LinearGradient{{{lightColor(), 0}, {deepColor(), 1}}, kit::UnitPoint::topLeading(), kit::UnitPoint::bottomTrailing()};
}

std::size_t DazirHueHash::operator()(const DazirHue& hue) const
{
    std::size_t h = 0;
    auto mix = [&h](double v) { h ^= std::hash<double>{}(v) + 0x9e3779b97f4a7c15ULL + (h << 6) + (h >> 2); };
    for (double v : hue.light) mix(v);
    for (double v : hue.deep) mix(v);
    return h;
}

const DazirHue DazirHue::sea{{0.64, 0.88, 0.8}, {0.29, 0.62, 0.57}};
const DazirHue DazirHue::dusk{{0.98, 0.7, 0.52}, {0.7, 0.36, 0.46}};
const DazirHue DazirHue::settings{{0.64, 0.71, 0.78}, {0.35, 0.42, 0.51}};
const DazirHue DazirHue::collection{{0.42, 0.84, 0.8}, {0.22, 0.46, 0.8}};
const DazirHue DazirHue::footprints{{0.97, 0.84, 0.5}, {0.8, 0.58, 0.26}};
const DazirHue DazirHue::review{{0.54, 0.58, 0.95}, {0.3, 0.31, 0.71}};
const DazirHue DazirHue::lab{{0.88, 0.52, 0.86}, {0.3, 0.74, 0.86}};
const DazirHue DazirHue::sound{{0.52, 0.9, 0.82}, {0.18, 0.6, 0.63}};
const DazirHue DazirHue::camera{{0.5, 0.86, 0.93}, {0.18, 0.55, 0.72}};
const DazirHue DazirHue::gift{{0.96, 0.66, 0.7}, {0.78, 0.38, 0.54}};
const DazirHue DazirHue::sky{{0.6, 0.8, 0.97}, {0.3, 0.5, 0.84}};
const DazirHue DazirHue::instrument{{0.7, 0.61, 0.95}, {0.45, 0.36, 0.8}};
const DazirHue DazirHue::weather{{0.96, 0.74, 0.42}, {0.86, 0.44, 0.4}};
const DazirHue DazirHue::sand{{0.92, 0.82, 0.62}, {0.68, 0.55, 0.36}};
const DazirHue DazirHue::life{{0.6, 0.84, 0.52}, {0.24, 0.58, 0.42}};
const DazirHue DazirHue::snow{{0.84, 0.92, 0.98}, {0.5, 0.65, 0.84}};
const DazirHue DazirHue::storm{{0.62, 0.56, 0.92}, {0.3, 0.26, 0.62}};
const DazirHue DazirHue::mist{{0.7, 0.82, 0.82}, {0.4, 0.53, 0.58}};
const DazirHue DazirHue::clear{{0.98, 0.82, 0.44}, {0.92, 0.58, 0.3}};

} // namespace velmora
