/*
 * Keeps the eased picture of the island between frames. advance() compares the scene with the slot
 * and round it remembers and decides whether the moving patch grows, finishes or recedes;
 * clusters(), phase() and butterflySlot() only read the result. The slot outlives the round: with
 * roundID gone but slot still set, the patch is on its way to full growth or to nothing.
 */
#include "tessavin/world/WorldGrowthPresentation.hpp"

#include "tessavin/world/WorldGrowth.hpp"

#include <algorithm>
#include <cmath>

namespace tessavin {

void WorldGrowthPresentation::advance(const WorldGrowthScene& scene, double elapsed, bool reducedMotion)
{
    // A zero, negative or non-finite elapsed time becomes 0, which leaves eased values where they
    // are unless reducedMotion jumps to the target.
    const double dt = std::isfinite(elapsed) && elapsed > 0 ? elapsed : 0.0;
    const auto ease = [&](double value, double target, double tau) {
        // One tau covers about 63 % of the distance at any frame rate: from 0 toward 1 with dt =
        // tau = 2.5 gives 0.632.
        return reducedMotion ? target : value + (1 - std::exp(-dt / tau)) * (target - value);
    };
    const auto clearSlot = [this] {
        slot.reset();
        growth = 0;
    };

    if (!started) {
        started = true;
        // The first call adopts the scene as it stands, so a view opened in the middle of a round
        // does not replay its growth.
        permanent = scene.clusters;
        if (scene.growing) {
            slot = scene.clusters;
            roundID = scene.growing->id;
            growth = scene.growing->progress;
            butterflies = WorldGrowth::stage(growth).butterflies > 0 ? 1.0 : 0.0;
        }
        return;
    }

    if (scene.growing) {
        if (roundID != scene.growing->id || slot != scene.clusters) {
            // Growth restarts only with a new slot; a new round in the slot of a receding sprout
            // goes on from what is left of it.
            if (slot != scene.clusters) {
                growth = 0;
            }
            roundID = scene.growing->id;
            slot = scene.clusters;
        }
        // A round whose progress drops (a longer declared length) holds its plants.
        growth = std::max(ease(growth, scene.growing->progress, growSeconds), growth);
        permanent = scene.clusters;
    } else if (slot) {
        roundID.reset();
        permanent = scene.clusters;
        // The count tells the two endings apart: slot 3 is finished once clusters is 4 and
        // abandoned while it is still 3.
        if (*slot < permanent) {
            growth = ease(growth, 1, growSeconds); // finished: grow to full, then join the permanent ones
            // Easing only approaches 1, so without this threshold the patch would stay in motion
            // long after it looks full.
            if (growth >= 0.999) {
                clearSlot();
            }
        } else {
            growth = ease(growth, 0, recedeSeconds); // abandoned: the sprout recedes
            if (growth < WorldGrowth::visibleThreshold) {
                clearSlot();
            }
        }
    } else {
        permanent = scene.clusters;
    }

    const double target = roundID && WorldGrowth::stage(growth).butterflies > 0 ? 1.0 : 0.0;
    butterflies = ease(butterflies, target, butterflySeconds);
    if (butterflies < 0.002) {
        butterflies = 0;
    }
}

std::vector<WorldGrowthPresentation::Patch> WorldGrowthPresentation::clusters(int capacity) const
{
    std::vector<Patch> patches;
    clusters(capacity, patches);
    return patches;
}

void WorldGrowthPresentation::clusters(int capacity, std::vector<Patch>& patches) const
{
    const int cap = std::max(capacity, 0);
    patches.clear();
    const int full = std::min(cap, permanent);
    patches.reserve(static_cast<std::size_t>(std::max(full, 0)) + 1);
    for (int i = 0; i < full; ++i) {
        // The slot in motion is left out here, or a finishing patch would be listed twice.
        if (slot != i) {
            patches.push_back({i, 1.0});
        }
    }
    if (slot && *slot < cap && growth >= WorldGrowth::visibleThreshold) {
        patches.push_back({*slot, growth});
    }
    std::sort(patches.begin(), patches.end(), [](const Patch& a, const Patch& b) { return a.slot < b.slot; });
}

WorldGrowthPresentation::Phase WorldGrowthPresentation::phase() const
{
    if (!slot) {
        return Phase::none;
    }
    if (roundID) {
        return Phase::growing;
    }
    return *slot < permanent ? Phase::finishing : Phase::receding;
}

std::optional<int> WorldGrowthPresentation::butterflySlot() const
{
    return butterflies > 0 ? slot : std::nullopt;
}

} // namespace tessavin
