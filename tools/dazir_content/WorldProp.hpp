#pragma once

#include "velmora/world/planet/DazirGeometry.hpp"

#include <array>
#include <cstdint>
#include <vector>

namespace dazir_content {

// The five fixed lamp points of the island shading (lamps 1 to 5; lamp 0 is the lighthouse lantern at
// `lanternPosition`).
inline constexpr std::array<kit::Float3, 5> lampPoints = {
    kit::Float3{-0.5301657f, 0.4840432f, 0.9169493f}, kit::Float3{-0.3972596f, 0.4328592f, 0.9775069f},
    kit::Float3{-0.4087399f, 0.1679807f, 0.9898484f}, kit::Float3{-0.702335835f, -0.054392125f, 0.727623641f},
    kit::Float3{-0.881559789f, 0.172643885f, 0.547255039f}};

// One object of the authored world. Every vertex of a prop carries `foot` as its anchor: the ground point it
// stands on, or for boats and fish the point on the sea they circle about, so the renderer's floating motion
// and the planet card both read the prop's place from any one of its vertices.
struct WorldProp {
    enum class Kind { rock, ruin, lighthouse, lamp, plant, boat, fish };

    Kind kind = Kind::rock;
    kit::Float3 foot;
    kit::Float3 top;    // lighthouse and lamps: the light's centre
    float size = 0;     // the prop's height or length in planet radii
    float growth = 0;   // plants: the richness at which they start to grow (always above 0)
    int motionKind = 0; // boats 2, 3 or 4; fish 5; 0 for fixed props
    std::uint32_t seed = 0;
};

// The world's props, planned deterministically over the islands and the islet: ruins, rocks, plants, the
// lighthouse, the five lamps, boats and fish.
std::vector<WorldProp> planWorldProps();

// Appends one prop's geometry (materials 2 to 8; boats and fish floating with their motion kind).
void addWorldProp(velmora::DazirGeometry::Builder& builder, const WorldProp& prop);

// The islet of the eighth island shelf: its centre, its width (as the islands' widths) and its ground height
// at a unit direction.
inline constexpr float isletWidth = 0.07f;
kit::Float3 isletCenter();
float isletHeight(kit::Float3 direction);
// The authored ground: the seven islands' field or the islet, whichever is higher.
float worldGroundHeight(kit::Float3 direction);
// The authored ground raised by the continents, whatever the continent setting where the tool runs: what
// the catalog stands on and what the echo bay keeps clear of. Where the continents are shown it is the
// renderer's `terrainHeight` (plus the islet).
float groundWithContinents(kit::Float3 direction);

} // namespace dazir_content
