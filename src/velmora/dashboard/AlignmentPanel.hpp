#pragma once

#include "kit/ui/View.hpp"
#include "tessavin/records/AlignmentResponse.hpp"
#include "velmora/dashboard/DashboardContext.hpp"

namespace velmora {

/// The card under the working panel that carries the engine's direction question: still on course, a
/// little off, or another direction needed (which also opens the wrap-up sheet).
struct AlignmentPanel {
    DashboardContext context;

    /// The window shows the card only while a prompt waits and a round is working or wrapping up.
    static bool isShown(const tessavin::SessionSnapshot& snapshot);
    kit::View body() const;
    operator kit::View() const { return body(); }
    /// Records the answer with both clocks read now and saves; "not aligned" then raises the wrap-up
    /// sheet.
    void answer(tessavin::AlignmentResponse response) const;
};

} // namespace velmora
