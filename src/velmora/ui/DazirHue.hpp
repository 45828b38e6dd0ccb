#pragma once

#include "kit/ui/Color.hpp"
#include "kit/ui/Paint.hpp"

#include <cstddef>
#include <vector>

namespace velmora {

// A named two-colour hue: a light end and a deep end, each red, green, blue.
struct DazirHue {
    std::vector<double> light;
    std::vector<double> deep;

    // The opaque colours of the two ends (the first three entries are read).
    kit::Color lightColor() const;
    kit::Color deepColor() const;
    // Light at the top-leading corner to deep at the bottom-trailing corner.
    kit::LinearGradient gradient() const;

    friend bool operator==(const DazirHue& a, const DazirHue& b) { return a.light == b.light && a.deep == b.deep; }

    static const DazirHue sea, dusk, settings, collection, footprints, review, lab, sound, camera, gift, sky,
        instrument, weather, sand, life, snow, storm, mist, clear;
};

struct DazirHueHash {
    std::size_t operator()(const DazirHue& hue) const;
};

} // namespace velmora
