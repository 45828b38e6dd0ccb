#pragma once

#include "kit/ui/Color.hpp"
#include "kit/ui/Paint.hpp"

#include <array>
#include <cstddef>

namespace velmora {

// A named two-colour hue: a light end and a deep end, each red, green, blue.
// Constant-initialised, so other static values may use the named hues safely.
struct DazirHue {
    std::array<double, 3> light{};
    std::array<double, 3> deep{};

    // The opaque colours of the two ends (the first three entries are read).
    kit::Color lightColor() const;
    kit::Color deepColor() const;
    // Light at the top-leading corner to deep at the bottom-trailing corner.
    kit::LinearGradient gradient() const;

    friend bool operator==(const DazirHue& a, const DazirHue& b)
    {
        return a.light == b.light && a.deep == b.deep;
    }

    static const DazirHue sea, dusk, settings, collection, footprints, review, lab, sound, camera, gift, sky,
        instrument, weather, sand, life, snow, storm, mist, clear;
};

inline constexpr DazirHue DazirHue::sea{{0.64, 0.88, 0.8}, {0.29, 0.62, 0.57}};
inline constexpr DazirHue DazirHue::dusk{{0.98, 0.7, 0.52}, {0.7, 0.36, 0.46}};
inline constexpr DazirHue DazirHue::settings{{0.64, 0.71, 0.78}, {0.35, 0.42, 0.51}};
inline constexpr DazirHue DazirHue::collection{{0.42, 0.84, 0.8}, {0.22, 0.46, 0.8}};
inline constexpr DazirHue DazirHue::footprints{{0.97, 0.84, 0.5}, {0.8, 0.58, 0.26}};
inline constexpr DazirHue DazirHue::review{{0.54, 0.58, 0.95}, {0.3, 0.31, 0.71}};
inline constexpr DazirHue DazirHue::lab{{0.88, 0.52, 0.86}, {0.3, 0.74, 0.86}};
inline constexpr DazirHue DazirHue::sound{{0.52, 0.9, 0.82}, {0.18, 0.6, 0.63}};
inline constexpr DazirHue DazirHue::camera{{0.5, 0.86, 0.93}, {0.18, 0.55, 0.72}};
inline constexpr DazirHue DazirHue::gift{{0.96, 0.66, 0.7}, {0.78, 0.38, 0.54}};
inline constexpr DazirHue DazirHue::sky{{0.6, 0.8, 0.97}, {0.3, 0.5, 0.84}};
inline constexpr DazirHue DazirHue::instrument{{0.7, 0.61, 0.95}, {0.45, 0.36, 0.8}};
inline constexpr DazirHue DazirHue::weather{{0.96, 0.74, 0.42}, {0.86, 0.44, 0.4}};
inline constexpr DazirHue DazirHue::sand{{0.92, 0.82, 0.62}, {0.68, 0.55, 0.36}};
inline constexpr DazirHue DazirHue::life{{0.6, 0.84, 0.52}, {0.24, 0.58, 0.42}};
inline constexpr DazirHue DazirHue::snow{{0.84, 0.92, 0.98}, {0.5, 0.65, 0.84}};
inline constexpr DazirHue DazirHue::storm{{0.62, 0.56, 0.92}, {0.3, 0.26, 0.62}};
inline constexpr DazirHue DazirHue::mist{{0.7, 0.82, 0.82}, {0.4, 0.53, 0.58}};
inline constexpr DazirHue DazirHue::clear{{0.98, 0.82, 0.44}, {0.92, 0.58, 0.3}};

struct DazirHueHash {
    std::size_t operator()(const DazirHue& hue) const;
};

} // namespace velmora
