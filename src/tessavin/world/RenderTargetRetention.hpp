#pragma once

#include "tessavin/world/RenderPowerBudget.hpp"

#include <optional>

namespace tessavin {

/// Decides when a hidden view gives its render targets back: once per hidden spell, after the budget's delay,
/// or at once while a rest overlay shows. Any visible budget ends the spell. `now` is uptime seconds.
struct RenderTargetRetention {
    std::optional<double> hiddenSince;
    bool released = false;

    /// True exactly when the targets are to be released now.
    bool update(const RenderPowerBudget& budget, bool restOverlayActive, double now);
    /// Seconds until the release, for a one-shot timer; none when no release is due.
    std::optional<double> secondsUntilRelease(const RenderPowerBudget& budget, double now) const;

    friend bool operator==(const RenderTargetRetention&, const RenderTargetRetention&) = default;
};

} // namespace tessavin
