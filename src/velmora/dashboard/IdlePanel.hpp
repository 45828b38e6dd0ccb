#pragma once

#include "kit/ui/View.hpp"
#include "tessavin/records/CarriedFirstStep.hpp"
#include "tessavin/records/DailyTask.hpp"
#include "velmora/dashboard/DashboardContext.hpp"
#include "velmora/dashboard/DashboardInputs.hpp"

#include <optional>
#include <vector>

namespace velmora {

/// The round card's content while no round runs (idle, and ended after the day was closed): the three
/// doors to a start, the step carried from an earlier day and a task carried for days, with gentle ways
/// to take it up or let it go.
struct IdlePanel {
    DashboardContext context;
    DashboardInputs inputs;

    struct CarriedTask {
        tessavin::DailyTask task;
        int days = 0;
    };

    /// The column's entries from top to bottom (the window stacks them 22 points apart).
    std::vector<kit::View> elements() const;
    kit::View body() const;
    operator kit::View() const { return body(); }

    /// The earliest unfinished task, in list order, carried for 3 logical days or more.
    std::optional<CarriedTask> longCarriedTask() const;
    /// The prefix of a carried step: last night's when it was left on the logical day before today.
    std::string carriedStepPrefix(const tessavin::CarriedFirstStep& step) const;

  private:
    kit::View carriedStepLine(const tessavin::CarriedFirstStep& step) const;
    kit::View carriedTaskLine(const CarriedTask& carried) const;
    kit::View nextStepLine(const std::string& nextStep) const;
};

} // namespace velmora
