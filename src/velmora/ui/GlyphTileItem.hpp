#pragma once

#include "velmora/ui/DazirHue.hpp"
#include "velmora/ui/GlyphMotion.hpp"

#include <functional>
#include <optional>
#include <string>

namespace velmora {

// One launcher entry shown as a glyph tile.
struct GlyphTileItem {
    std::string id{};
    std::string title{};
    std::string symbol{};
    DazirHue hue{};
    std::optional<bool> isOn; // none: no switch
    GlyphMotion motion = GlyphMotion::bounce;
    bool opensPage = false;
    std::string help{};
    std::function<void()> action{};
};

} // namespace velmora
