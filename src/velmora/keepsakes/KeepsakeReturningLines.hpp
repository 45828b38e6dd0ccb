#pragma once

#include "kit/ui/View.hpp"
#include "tessavin/records/SessionSnapshot.hpp"

#include <memory>

namespace velmora {

class AppKeepsakeController;

/// In the returning panel: the one-time consent offer with its two answers, or where this round's keepsake
/// is now, with a way to go and see it. Nothing at all when there is neither.
struct KeepsakeReturningLines {
    std::shared_ptr<AppKeepsakeController> keepsakes;
    tessavin::SessionSnapshot snapshot;

    /// None when the view shows nothing, so its host leaves no gap for it.
    std::optional<kit::View> content() const;
    kit::View body() const;
    operator kit::View() const { return body(); }
};

} // namespace velmora
