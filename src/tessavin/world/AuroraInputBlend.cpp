/*
 * Passes the target straight through except during a cross-fade, when `from` holds the look the
 * fade began with and each call mixes it toward the current target.
 */
#include "tessavin/world/AuroraInputBlend.hpp"

#include <cmath>

namespace tessavin {
namespace {

bool fades(AuroraInputBlend::Input kind)
{
    using Input = AuroraInputBlend::Input;
    return kind == Input::eeg || kind == Input::declared || kind == Input::rest || kind == Input::presence;
}

} // namespace

AuroraResponse AuroraInputBlend::update(Input kind, const AuroraResponse& target, double at,
                                        bool reducedMotion)
{
    if (kind != input) {
        if (shown && fades(input) && fades(kind) && std::isfinite(at)) {
            // Starting from the look last returned, not the old target, avoids a jump when the
            // kind changes in mid-fade.
            from = shown;
            startedAt = at;
        } else {
            from.reset();
        }
        input = kind;
    }
    const auto settle = [&] {
        from.reset();
        shown = target;
        return target;
    };
    if (!from || reducedMotion) {
        return settle();
    }
    const double u = (at - startedAt) / seconds;
    if (!std::isfinite(u) || u < 0 || u >= 1) {
        return settle();
    }
    // Smoothstep weight: 3 s into the fade u is 0.25 and the weight 0.156.
    const AuroraResponse result = from->mixed(target, u * u * (3 - 2 * u));
    shown = result;
    return result;
}

} // namespace tessavin
