#pragma once

#include "kit/simd/Simd.hpp"

#include <optional>
#include <string>
#include <string_view>

namespace velmora {

// One recognisable thing on the menu's planet card: where it stands on the planet (model space, planet
// radii), which way it heads, how big and how opaque it is, its animation clock and its lamp's glow.
struct MenuPlanetObject {
    // Stored and read by its text value, in this order.
    enum class Kind { tree, fern, lighthouse, boat, bird, flower, bottle, rock };

    std::string id;
    Kind kind = Kind::tree;
    kit::Float3 position;
    kit::Float3 forward;
    float scale = 0;
    float opacity = 1;
    float animationPhase = 0;
    float glow = 0;

    bool operator==(const MenuPlanetObject&) const = default;

    // Whether the object can be drawn at all: an id, a position clear of the centre, a heading, a size and an
    // opacity, and finite clocks. Anything else is dropped rather than drawn wrongly.
    bool isDrawable() const;

    static std::string_view text(Kind kind);
    static std::optional<Kind> parseKind(std::string_view text);
};

} // namespace velmora
