/*
 * Steps the arrival animation of one keepsake at a time. Each frame picks the next arriving item,
 * runs a clock for it and derives the stage from that clock, until the keepsake lands and its
 * identifier is returned once. The caller must then add that identifier to the reported set or
 * change the item's phase; otherwise the next frame picks it again and the arrival starts over.
 */
#include "velmora/world/keepsake/KeepsakeArrival.hpp"

#include <algorithm>
#include <cmath>

namespace velmora {

using tessavin::KeepsakeSceneItem;

const KeepsakeSceneItem* KeepsakeArrival::next(std::span<const KeepsakeSceneItem> items,
                                               const std::unordered_set<kit::UUID>& reported,
                                               const std::unordered_set<kit::UUID>& failed)
{
    const KeepsakeSceneItem* kept = nullptr;
    for (const KeepsakeSceneItem& item : items) {
        if (item.phase.kind != KeepsakeSceneItem::Phase::Kind::arriving || reported.contains(item.id) ||
            failed.contains(item.id)) {
            continue;
        }
        // Identifiers order by their bytes exactly as their upper-case hexadecimal texts order, so the
        // tie needs no text.
        if (kept == nullptr || item.ordinal < kept->ordinal ||
            (item.ordinal == kept->ordinal && item.id < kept->id)) {
            kept = &item;
        }
    }
    return kept;
}

// Maps the clock to a stage and its progress: 8 s is halfway through drifting, 16.7 s halfway
// through opening and 19.4 s halfway through flying. Flying is capped at 1 against rounding at the
// end.
KeepsakeArrival::Stage KeepsakeArrival::stageAt(float c)
{
    if (c < driftSeconds) {
        return Stage::drifting(c / driftSeconds);
    }
    if (c < driftSeconds + openSeconds) {
        return Stage::opening((c - driftSeconds) / openSeconds);
    }
    return Stage::flying(std::min((c - driftSeconds - openSeconds) * (1 / flySeconds), 1.0f));
}

float KeepsakeArrival::glow(const kit::UUID& id) const
{
    // The negated comparison also covers the infinite initial time. The falloff is squared, so 1.5
    // s after landing the glow is 0.25.
    if (landed != id || !(sinceLanding < glowSeconds)) {
        return 0;
    }
    const float rest = 1 - sinceLanding / glowSeconds;
    return rest * rest;
}

kit::UUID KeepsakeArrival::land(const kit::UUID& id)
{
    landed = id;
    sinceLanding = 0;
    current.reset();
    clock = 0;
    stage = Stage::idle();
    return id;
}

std::optional<kit::UUID> KeepsakeArrival::advance(const Frame& frame)
{
    static const std::unordered_set<kit::UUID> none;
    // Zero, negative and non-finite times count as no time, and a stall of 2 s moves the animation
    // by just 0.25 s.
    const float dt = std::isfinite(frame.elapsed) && frame.elapsed > 0
                         ? static_cast<float>(std::min(frame.elapsed, static_cast<double>(longestStep)))
                         : 0.0f;
    // The glow ages before this frame's landing is decided, so a keepsake landing now ends the
    // frame at exactly 0 and full glow.
    if (landed && (frame.inView || frame.reducedMotion)) {
        sinceLanding += dt;
    }
    // The choice is made anew each frame, so an item with a smaller ordinal that turns up midway
    // takes over and the clock restarts for it.
    const KeepsakeSceneItem* c =
        next(frame.items, frame.reported ? *frame.reported : none, frame.failed ? *frame.failed : none);
    if (c == nullptr) {
        current.reset();
        clock = 0;
        const bool making =
            std::any_of(frame.items.begin(), frame.items.end(), [](const KeepsakeSceneItem& i) {
                return i.phase.kind == KeepsakeSceneItem::Phase::Kind::drifting;
            });
        stage = making ? Stage::waiting() : Stage::idle();
        return std::nullopt;
    }
    // A new keepsake starts from the beginning; the one already running keeps its clock, which then runs
    // on every frame until it lands.
    if (current != c->id) {
        current = c->id;
        clock = 0;
    }
    // Without a slot there is nowhere to fly to. Landing at once, before the model is even asked
    // for, keeps such an item from blocking those behind it.
    if (c->ordinal < 0 || c->ordinal >= static_cast<std::int64_t>(frame.slotCount)) {
        return land(c->id);
    }
    // A missing or empty callback counts as no model. The clock is left as it is, so an arrival
    // interrupted here resumes where it stopped.
    if (frame.hasModel == nullptr || !*frame.hasModel || !(*frame.hasModel)(c->id)) {
        stage = Stage::waiting();
        return std::nullopt;
    }
    if (frame.reducedMotion) {
        return land(c->id);
    }
    // Out of view the clock holds, and the stage computed from it stays the same.
    if (frame.inView) {
        clock += dt;
    }
    if (clock < totalSeconds) {
        stage = stageAt(clock);
        return std::nullopt;
    }
    return land(c->id);
}

} // namespace velmora
