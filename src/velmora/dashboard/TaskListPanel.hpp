#pragma once

#include "kit/ui/View.hpp"
#include "tessavin/records/DailyTask.hpp"
#include "velmora/dashboard/DashboardContext.hpp"
#include "velmora/dashboard/DashboardInputs.hpp"

#include <vector>

namespace velmora {

/// Today's short list of important things, under the round card while nothing is timed: a count of
/// what is done, one row per task with a done mark, a start link and the star of the day's one most
/// important task, and a field to leave one more small thing. The list deletes nothing itself.
struct TaskListPanel {
    DashboardContext context;
    DashboardInputs inputs;

    /// The column's entries from top to bottom (the window stacks them 17 points apart).
    std::vector<kit::View> elements() const;
    kit::View body() const;
    operator kit::View() const { return body(); }

    /// Adds the draft, trimmed, as a new task and clears the field; a blank draft adds nothing and
    /// stays in the field.
    void addTask() const;

  private:
    kit::View row(const tessavin::DailyTask& task) const;
    kit::View entryRow() const;
};

} // namespace velmora
