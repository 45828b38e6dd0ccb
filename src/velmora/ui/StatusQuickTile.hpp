#pragma once

#include "velmora/ui/DazirHue.hpp"
#include "velmora/ui/GlyphMotion.hpp"

#include <functional>
#include <string>

namespace velmora {

// One quick action of the compact card's row. The row never calls `perform`;
// its owner does, in answer to the row's selection.
struct StatusQuickTile {
    std::string id{};
    std::string title{};
    std::string symbol{};
    DazirHue hue{};
    GlyphMotion motion = GlyphMotion::bounce;
    std::function<void()> perform{};
};

} // namespace velmora
