/*
 * Tells whether a planet-card object can be drawn and turns its kind into stored text and back.
 * Both conversions use one table, so they cannot disagree.
 */
#include "velmora/world/menuplanet/MenuPlanetObject.hpp"

#include <array>
#include <cmath>

namespace velmora {

namespace {

// Indexed by the numeric value of Kind, so a new kind needs its text at the same place in both
// lists.
constexpr std::array<std::string_view, 8> kindTexts = {"tree", "fern",   "lighthouse", "boat",
                                                       "bird", "flower", "bottle",     "rock"};

bool finitePositive(float value)
{
    return std::isfinite(value) && value > 0;
}

} // namespace

bool MenuPlanetObject::isDrawable() const
{
    // The limit is on the squared length, so the object must stand more than 0.1 planet radii from
    // the centre.
    if (id.empty() || !kit::isFinite(position) || !(kit::lengthSquared(position) > 0.01f)) {
        return false;
    }
    const float forwardLength = kit::length(forward);
    if (!kit::isFinite(forward) || !std::isfinite(forwardLength) || !(forwardLength > 0.000001f)) {
        return false;
    }
    return finitePositive(scale) && finitePositive(opacity) && std::isfinite(animationPhase) &&
           std::isfinite(glow);
}

std::string_view MenuPlanetObject::text(Kind kind)
{
    return kindTexts[static_cast<std::size_t>(kind)];
}

std::optional<MenuPlanetObject::Kind> MenuPlanetObject::parseKind(std::string_view text)
{
    // The match is exact and case-sensitive; unknown text gives nothing rather than a default
    // kind.
    for (std::size_t i = 0; i < kindTexts.size(); ++i) {
        if (kindTexts[i] == text) {
            return static_cast<Kind>(i);
        }
    }
    return std::nullopt;
}

} // namespace velmora
