#pragma once

#include "kit/ui/Button.hpp"

namespace velmora {

// The press look of glyph tiles and quick tiles: a little smaller and fainter
// while pressed.
struct GlyphPressStyle {
    kit::View makeBody(const kit::ButtonConfiguration& configuration) const
    {
        return configuration.label.scaleEffect(configuration.isPressed ? 0.94 : 1)
            .opacity(configuration.isPressed ? 0.85 : 1);
    }
    operator kit::ButtonStyle() const
    {
        return [](const kit::ButtonConfiguration& c) { return GlyphPressStyle{}.makeBody(c); };
    }
};

} // namespace velmora
