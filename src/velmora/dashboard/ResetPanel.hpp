#pragma once

#include "kit/ui/View.hpp"
#include "velmora/dashboard/DashboardContext.hpp"
#include "velmora/dashboard/DashboardInputs.hpp"

#include <vector>

namespace velmora {

/// The round card while the user re-settles: four short steps (stop here, get up and drink, breathe,
/// decide) walked through on the window's own step counter, ending in three exits: back to what was
/// going on, another thing, or the end of the day. The steps change nothing in the record.
struct ResetPanel {
    DashboardContext context;
    DashboardInputs inputs;

    /// The column's entries from top to bottom (the window stacks them 23 points apart).
    std::vector<kit::View> elements() const;
    kit::View body() const;
    operator kit::View() const { return body(); }

    /// The step counter clamped to 0…3.
    int step() const;
};

} // namespace velmora
