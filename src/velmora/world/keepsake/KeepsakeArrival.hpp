#pragma once

#include "kit/foundation/Uuid.hpp"
#include "tessavin/keepsake/KeepsakeSceneItem.hpp"

#include <cstddef>
#include <functional>
#include <limits>
#include <optional>
#include <span>
#include <unordered_set>

namespace velmora {

// The choreography of one keepsake at a time coming into the cove: a bottle drifts in along the arrival
// curve, opens at the landing point, the keepsake flies to its slot, lands and glows for a moment. Owned
// and advanced once per frame by one renderer's keepsake frame state; main thread only.
struct KeepsakeArrival {
    struct Stage {
        enum class Kind { drifting, opening, flying, idle, waiting };

        Kind kind = Kind::idle;
        float progress = 0; // 0...1 within drifting, opening and flying; 0 otherwise

        static Stage drifting(float p) { return {Kind::drifting, p}; }
        static Stage opening(float p) { return {Kind::opening, p}; }
        static Stage flying(float p) { return {Kind::flying, p}; }
        static Stage idle() { return {Kind::idle, 0}; }
        static Stage waiting() { return {Kind::waiting, 0}; }

        friend bool operator==(const Stage& a, const Stage& b)
        {
            if (a.kind != b.kind) {
                return false;
            }
            return a.kind == Kind::idle || a.kind == Kind::waiting || a.progress == b.progress;
        }
    };

    static constexpr float driftSeconds = 16;
    static constexpr float openSeconds = 1.4f;
    static constexpr float flySeconds = 4;
    static constexpr float totalSeconds = 21.4f;
    static constexpr float glowSeconds = 3;
    static constexpr float longestStep = 0.25f;

    std::optional<kit::UUID> current;
    float clock = 0;
    std::optional<kit::UUID> landed;
    float sinceLanding = std::numeric_limits<float>::infinity();
    Stage stage;

    friend bool operator==(const KeepsakeArrival&, const KeepsakeArrival&) = default;

    // What one frame hands the step.
    struct Frame {
        double elapsed = 0;
        bool reducedMotion = false;
        bool inView = false;
        std::span<const tessavin::KeepsakeSceneItem> items;
        const std::unordered_set<kit::UUID>* reported = nullptr; // already presented by renderers sharing it
        const std::unordered_set<kit::UUID>* failed = nullptr;   // this frame state's refused models
        std::size_t slotCount = 0;
        // Whether the frame state holds the keepsake's loaded model; kept by the caller so a frame
        // allocates nothing.
        const std::function<bool(const kit::UUID&)>* hasModel = nullptr;
    };

    // The arriving keepsake that goes next: the smallest ordinal, ties to the smaller identifier text,
    // skipping those already reported or whose model failed; whatever the order of the list.
    static const tessavin::KeepsakeSceneItem* next(std::span<const tessavin::KeepsakeSceneItem> items,
                                                   const std::unordered_set<kit::UUID>& reported,
                                                   const std::unordered_set<kit::UUID>& failed);
    static Stage stageAt(float clock);
    // 1 at the moment the keepsake lands, easing to 0 over three seconds; 0 for any other.
    float glow(const kit::UUID& id) const;

    // Advances one frame; the id of the keepsake that landed in it, if any.
    std::optional<kit::UUID> advance(const Frame& frame);

  private:
    kit::UUID land(const kit::UUID& id);
};

} // namespace velmora
