/*
 * Maps a raw thermal number to its enumerator, checking the range before the cast.
 */
#include "tessavin/world/RenderPowerInputs.hpp"

namespace tessavin {

std::optional<RenderPowerInputs::Thermal> RenderPowerInputs::thermalFromRaw(int raw)
{
    if (raw < 0 || raw > 3) {
        return std::nullopt;
    }
    return static_cast<Thermal>(raw);
}

} // namespace tessavin
