#pragma once

#include "kit/ui/View.hpp"
#include "velmora/dashboard/DashboardContext.hpp"
#include "velmora/dashboard/DashboardInputs.hpp"

#include <functional>
#include <optional>

namespace velmora {

/// The bar along the top of the window: the identity capsule (planet mark, name and day) and the
/// action capsule (footprints, review, collapse, settings, world only and the tools button).
struct HeaderBar {
    DashboardContext context;
    DashboardInputs inputs;
    /// The animated planet mark, given whether it may animate; absent leaves its place empty.
    std::function<kit::View(bool animates)> planetMark{};
    /// The tools panel's button, given whether the window is compact; absent leaves its place empty.
    std::function<kit::View(bool compact)> toolsButton{};

    /// The planet may move: neither the application's nor the system's reduce-motion setting is on
    /// and the window is visible.
    bool planetAnimates() const;
    kit::View body() const;
    operator kit::View() const { return body(); }

  private:
    kit::View identityCapsule(bool compact) const;
    kit::View actionCapsule(bool compact) const;
};

} // namespace velmora
