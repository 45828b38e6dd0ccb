/*
 * Computes lightning from the time alone, with no stored state: the time picks a slot, the slot's
 * hash fixes the strike moment and thunder delay, and the strike's age shapes flash and thunder.
 */
#include "tessavin/world/WorldLightning.hpp"

#include "kit/foundation/Numeric.hpp"

#include <algorithm>
#include <cmath>

namespace tessavin {

namespace {

constexpr double slotSeconds = 32;

} // namespace

std::uint32_t WorldLightning::slotHash(std::uint32_t slot)
{
    // Without the added constant slot 0 would hash to 0, since the steps below all keep zero.
    std::uint32_t x = slot + 0x6D2B79F5u;
    x ^= x >> 16;
    x *= 0x7feb352du;
    x ^= x >> 15;
    x *= 0x846ca68bu;
    x ^= x >> 16;
    return x;
}

double WorldLightning::strikeTime(std::int64_t slot)
{
    const std::uint32_t hash = slotHash(static_cast<std::uint32_t>(slot));
    // The low 16 bits place the strike 12 to 24 s into the slot; slot 2 strikes between 76 and 88.
    return slotSeconds * static_cast<double>(slot) + 12 + 12 * static_cast<double>(hash & 0xFFFFu) / 65535;
}

WorldLightningEvent WorldLightning::event(double time, float storm, bool reducedMotion)
{
    const double t = std::isfinite(time) && time > 0 ? std::min(time, 1e9) : 0;
    const double strength = std::isfinite(storm) && storm > 0 ? std::min(static_cast<double>(storm), 1.0) : 0;

    auto slot = static_cast<std::int64_t>(std::floor(t / slotSeconds));
    // Until this slot strikes, the previous strike still counts. Its thunder can last 9 s, past
    // the slot's end after a strike at 24 s.
    if (t < strikeTime(slot))
        slot -= 1;
    if (slot < 0)
        return WorldLightningEvent{0, slotHash(0), 0, 0};

    const std::uint32_t seed = slotHash(static_cast<std::uint32_t>(slot));
    const double age = t - strikeTime(slot);
    if (reducedMotion || strength == 0)
        return WorldLightningEvent{0, seed, static_cast<float>(age), 0};

    const double s = kit::smoothstep<double>(0.24, 0.90, strength);
    // A bright first flash, then a weaker flicker about half a second later.
    const double flash =
        s *
        (0.72 * kit::smoothstep<double>(0, 0.09, age) * (1 - kit::smoothstep<double>(0.12, 0.28, age)) +
         0.34 * kit::smoothstep<double>(0.55, 0.67, age) * (1 - kit::smoothstep<double>(0.72, 0.91, age)));
    // Uses the high bits, which the strike time leaves unused, for a delay of 2.2 to 4.7 s.
    const double delay = 2.2 + 2.5 * static_cast<double>(seed >> 16) / 65535;
    const double thunder = 0.64 * s * kit::smoothstep<double>(delay, delay + 0.7, age) *
                           (1 - kit::smoothstep<double>(delay + 1.1, delay + 4.3, age));
    return WorldLightningEvent{static_cast<float>(flash), seed, static_cast<float>(age),
                               static_cast<float>(thunder)};
}

} // namespace tessavin
