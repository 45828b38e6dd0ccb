#pragma once

#include "kit/ui/View.hpp"
#include "velmora/dashboard/DashboardContext.hpp"
#include "velmora/dashboard/DashboardInputs.hpp"

#include <vector>

namespace velmora {

/// The round card while a work round runs (working, and wrapUp near its end): the intention, the
/// first step, the remaining time and the smallest acceptable result the user can tick off, with the
/// ways to wrap up, pause, re-settle or end the day.
struct WorkingPanel {
    DashboardContext context;
    DashboardInputs inputs;

    /// The column's entries from top to bottom (the window stacks them 23 points apart).
    std::vector<kit::View> elements() const;
    kit::View body() const;
    operator kit::View() const { return body(); }

    /// The current round's record says its minimum was reached.
    bool minimumAchieved() const;

  private:
    kit::View headerRow(bool wrapUp) const;
    kit::View minimumRow(const std::string& minimum) const;
};

} // namespace velmora
