#pragma once

#include "kit/ui/View.hpp"
#include "velmora/tools/LifePageRow.hpp"

#include <vector>

namespace velmora {

/// Draws the sea's life page from what it is given: the count, the growth note, the volcano line and the
/// settled species, newest first.
struct LifePage {
    std::vector<LifePageRow> rows;
    bool growthNote = false;
    bool volcanoAwake = false;

    kit::View body() const;
    operator kit::View() const { return body(); }
};

} // namespace velmora
