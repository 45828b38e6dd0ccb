#pragma once

#include "kit/ui/View.hpp"
#include "velmora/ui/DazirHue.hpp"
#include "velmora/ui/GlyphMotion.hpp"

#include <optional>
#include <string>

namespace velmora {

// A feature's icon: a rounded square in a hue carrying a symbol, with an
// optional switch badge or page badge at its lower right corner. Decorative:
// hidden from accessibility.
struct DazirGlyph {
    std::string symbol{};
    DazirHue hue{};
    double size = 44;
    bool lit = true;
    std::optional<bool> switchState{};
    GlyphMotion motion = GlyphMotion::bounce;
    int trigger = 0;
    bool live = false;
    bool animates = true;
    bool opensPage = false;

    kit::View body() const;
    operator kit::View() const { return body(); }
};

} // namespace velmora
