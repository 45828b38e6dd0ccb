#pragma once

#include "kit/ui/View.hpp"
#include "tessavin/headband/EEGModeStatus.hpp"

namespace velmora {

/// The four steps of EEG mode in a row, connect → wear → baseline → world responds, showing which are
/// done, which one is current and which lie ahead. It takes the width it is offered.
struct EEGStepTrack {
    enum class Mark { done, current, ahead };

    tessavin::EEGModeStatus status;

    /// The current step's index, or −1 while the mode is off.
    int current() const;
    Mark mark(int step) const;
    kit::View view() const;
};

} // namespace velmora
