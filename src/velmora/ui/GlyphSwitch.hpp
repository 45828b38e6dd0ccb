#pragma once

#include "kit/ui/View.hpp"
#include "velmora/ui/DazirHue.hpp"

namespace velmora {

// A small 19 × 10 switch showing whether a feature is on.
struct GlyphSwitch {
    bool on = false;
    DazirHue hue{};

    kit::View body() const;
    operator kit::View() const { return body(); }
};

} // namespace velmora
