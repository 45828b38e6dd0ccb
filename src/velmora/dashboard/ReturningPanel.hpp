#pragma once

#include "kit/ui/View.hpp"
#include "velmora/dashboard/DashboardContext.hpp"

#include <optional>
#include <vector>

namespace velmora {

/// The round card after a round's rest has ended: the small step to continue from, the round's
/// one-time assessment, and the ways to go on at once, rest a little more, set the round aside, start
/// something else or end the day.
struct ReturningPanel {
    DashboardContext context;
    /// The keepsake lines of the finished round, when the keepsake views exist; absent leaves the slot
    /// empty.
    std::optional<kit::View> keepsakeLines{};

    /// The column's entries from top to bottom (the window stacks them 22 points apart).
    std::vector<kit::View> elements() const;
    kit::View body() const;
    operator kit::View() const { return body(); }

    /// The next step, else the first action, else the intention (emptiness tested as stored).
    static std::string continueStep(const tessavin::SessionSnapshot& snapshot);
    /// "继续 {0} 分钟" with the next round's minutes cut to a whole number toward zero.
    static std::string continueTitle(double nextWorkMinutes);

  private:
    kit::View assessmentRow() const;
};

} // namespace velmora
