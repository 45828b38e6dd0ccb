#pragma once

#include "kit/ui/View.hpp"
#include "tessavin/collection/JourneyMilestone.hpp"

#include <functional>
#include <vector>

namespace velmora {

/// The toast that tells of newly reached journey milestones: the first featured with its symbol, title and
/// line, and how many more went into the collection. A click opens the collection.
struct JourneyAnnouncementView {
    std::vector<tessavin::JourneyMilestone> milestones;
    std::function<void()> open;

    /// What a screen reader hears when the toast comes up; empty without milestones.
    static std::string announcementText(const std::vector<tessavin::JourneyMilestone>& milestones);

    kit::View body() const;
    operator kit::View() const { return body(); }
};

} // namespace velmora
