#pragma once

#include "kit/ui/View.hpp"
#include "velmora/dashboard/DashboardContext.hpp"

#include <vector>

namespace velmora {

/// The round card while a round (its work, wrap-up or rest) or a standalone rest is held: what was
/// held and why, the frozen remaining time, and the ways to continue, to rest or end the rest, or to
/// close the day.
struct PausedPanel {
    DashboardContext context;

    /// The column's entries from top to bottom (the window stacks them 21 points apart).
    std::vector<kit::View> elements() const;
    kit::View body() const;
    operator kit::View() const { return body(); }
};

} // namespace velmora
