#pragma once

#include "kit/ui/View.hpp"
#include "tessavin/world/WorldFeedbackSource.hpp"

#include <functional>
#include <string>
#include <vector>

namespace tessavin {
class WorldSourceStatus;
}

namespace velmora {

/// The small capsule over the world naming the feedback sources that act on it. A click opens the lab
/// (when the host allows it and the status has the action) or hands the explanation to the host; with no
/// source acting there is no badge at all.
struct WorldSourceBadgeView {
    /// The program's status; none: no source is shown.
    tessavin::WorldSourceStatus* status = nullptr;
    bool opensLab = false;
    /// Leaves EEG out: the host names the EEG state itself.
    bool hidesEEG = false;
    std::function<void(const std::string&)> explain;

    /// The sources the badge shows.
    std::vector<tessavin::WorldFeedbackSource> shown() const;
    kit::View body() const;
    operator kit::View() const { return body(); }
};

} // namespace velmora
