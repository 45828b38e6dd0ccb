#pragma once

#include "kit/foundation/Uuid.hpp"
#include "tessavin/world/WorldGrowthScene.hpp"

#include <optional>
#include <vector>

namespace tessavin {

/// What one view shows of focus growth, advanced every drawn frame: it eases the growing patch toward the
/// scene, lets a finished round's patch grow to full before it joins the permanent ones, lets an abandoned
/// sprout recede, and fades the butterflies in and out.
struct WorldGrowthPresentation {
    enum class Phase { none, growing, finishing, receding };

    /// One patch to draw.
    struct Patch {
        int slot = 0;
        double growth = 0;
        friend bool operator==(const Patch&, const Patch&) = default;
    };

    static constexpr double growSeconds = 2.5;
    static constexpr double recedeSeconds = 9.0;
    static constexpr double butterflySeconds = 2.0;

    /// Finished patches shown at full growth.
    int permanent = 0;
    /// The patch in motion (growing, finishing or receding).
    std::optional<int> slot;
    double growth = 0;
    double butterflies = 0;
    /// The round whose patch grows; none while a patch finishes or recedes.
    std::optional<kit::UUID> roundID;
    bool started = false;

    void advance(const WorldGrowthScene& scene, double elapsed, bool reducedMotion);
    /// The patches to draw within `capacity` slots, ordered by slot.
    std::vector<Patch> clusters(int capacity) const;
    /// The same into `patches`, whose storage a caller drawing every frame keeps.
    void clusters(int capacity, std::vector<Patch>& patches) const;

    Phase phase() const;
    std::optional<int> butterflySlot() const;

    friend bool operator==(const WorldGrowthPresentation&, const WorldGrowthPresentation&) = default;
};

} // namespace tessavin
