#pragma once

#include "kit/ui/View.hpp"

namespace velmora {

/// A small still drawing of a glass float on its rope, 64 × 56.
struct GlassFloatMark {
    kit::View body() const;
    operator kit::View() const { return body(); }
};

} // namespace velmora
