#pragma once

#include "kit/ui/Component.hpp"
#include "kit/ui/Stack.hpp"
#include "kit/ui/Text.hpp"

#include <string>
#include <vector>

namespace kit_stage {

// Four cells that light up under the pointer, bare or on a translucent panel
// under a faint shadow (which a change inside the panel leaves as it was).
inline kit::View hoverCells(bool onPanel)
{
    std::vector<kit::View> cells;
    for (int i = 0; i < 4; ++i)
        cells.push_back(
            kit::Component("Cell", [i](kit::ViewContext& ctx) {
                auto hovering = ctx.state<bool>("hovering", false);
                return kit::Text("cell " + std::to_string(i))
                    .frame(80, 40)
                    .background(kit::Shape::rectangle().fill(kit::Color::white(hovering.get() ? 0.4 : 0.1)))
                    .onHover([hovering](bool inside) { hovering.set(inside); })
                    .accessibilityIdentifier("cell" + std::to_string(i));
            }).id("cell" + std::to_string(i)));
    if (!onPanel)
        return kit::HStack(cells, 12).padding(20);
    return kit::HStack(cells, 12)
        .padding(40)
        .background(kit::Shape::roundedRectangle(16, kit::CornerStyle::continuous)
                        .fill(kit::Color::rgb(0.25, 0.27, 0.3, 0.9)))
        .shadow(kit::Color::black(0.1), 10, 0, 4)
        .padding(10);
}

} // namespace kit_stage
