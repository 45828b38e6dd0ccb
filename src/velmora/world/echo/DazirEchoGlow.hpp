#pragma once

#include "kit/foundation/Date.hpp"

#include <optional>

namespace velmora {

// What the message bottle's glow reads of the evening review: whether its sheet is open and when it was
// last saved.
struct DazirEchoGlow {
    bool reviewOpen = false;
    std::optional<kit::Date> savedAt;

    // Seconds a save keeps today's floats lit, and the time constant of the glow's rise and fall.
    static constexpr double afterSave = 20;
    static constexpr double timeConstant = 1.2;

    // 1 while the review is open or within `afterSave` seconds after a save, else 0.
    float target(kit::Date now) const;
    // The glow one frame of `elapsed` seconds later: eased towards the target, at once with reduced motion.
    float next(float level, kit::Date now, double elapsed, bool reducedMotion) const;

    friend bool operator==(const DazirEchoGlow&, const DazirEchoGlow&) = default;
};

} // namespace velmora
