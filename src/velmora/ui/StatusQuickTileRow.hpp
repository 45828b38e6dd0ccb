#pragma once

#include "kit/ui/View.hpp"
#include "velmora/ui/StatusQuickTile.hpp"

#include <functional>
#include <vector>

namespace velmora {

// A row of small glyph buttons for quick actions, 344 wide.
struct StatusQuickTileRow {
    std::vector<StatusQuickTile> tiles{};
    bool enabled = true;
    bool motion = true;
    std::function<void(const StatusQuickTile&)> select{};

    kit::View body() const;
    operator kit::View() const { return body(); }
    // 92 with five or more tiles in English (two-line titles), else 78.
    double height() const;
};

} // namespace velmora
