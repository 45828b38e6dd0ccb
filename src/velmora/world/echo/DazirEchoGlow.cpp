/*
 * Derives the bottle's glow from the review state: target() picks 0 or 1, and next() moves the
 * level there by exponential decay.
 */
#include "velmora/world/echo/DazirEchoGlow.hpp"

#include <cmath>

namespace velmora {

float DazirEchoGlow::target(kit::Date now) const
{
    if (reviewOpen) {
        return 1;
    }
    if (savedAt && now >= *savedAt && now.timeIntervalSince(*savedAt) < afterSave) {
        return 1;
    }
    return 0;
}

float DazirEchoGlow::next(float level, kit::Date now, double elapsed, bool reducedMotion) const
{
    const float goal = target(now);
    if (reducedMotion) {
        return goal;
    }
    if (!std::isfinite(level) || !std::isfinite(elapsed) || elapsed <= 0) {
        return std::isfinite(level) ? level : goal;
    }
    // From 0 towards 1, an elapsed 1.2 seconds gives 1 − 1/e, about 0.63.
    return level + static_cast<float>((goal - level) * (1 - std::exp(-elapsed / timeConstant)));
}

} // namespace velmora
