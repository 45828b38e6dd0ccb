#pragma once

#include "tessavin/world/WorldGrowthPresentation.hpp"
#include "velmora/world/growth/DazirGrowthInstance.hpp"
#include "velmora/world/growth/DazirGrowthLayout.hpp"

#include <span>
#include <string>
#include <utility>
#include <vector>

namespace velmora {

// Turns the growth presentation into placed plants and butterflies: finished patches at full height, the
// growing patch at its stage, and its butterflies hopping between the patch's plants.
namespace DazirGrowthPlacement {

// What placement makes of a species' kind: trees grow with the trees' stage and always sway, butterflies
// fly, everything else is a flowering plant.
enum class Kind { flower, tree, butterfly };
Kind kind(const std::string& text);

// What placement reads besides the presentation; spans into the shared GPU part's lists.
struct Inputs {
    const DazirGrowthLayout* layout = nullptr;
    std::span<const int> speciesMesh;
    std::span<const Kind> kinds; // per manifest species
    std::span<const float> unitRadius;
    std::span<const int> butterflies;
};

// Scratch a caller placing every frame keeps, so placement allocates nothing once warm.
struct Storage {
    std::vector<tessavin::WorldGrowthPresentation::Patch> patches;
    std::vector<kit::Float3> perches;
};

// Replaces `out` with the plants of every patch (in the presentation's order), then the butterflies.
void instances(const Inputs& inputs, const tessavin::WorldGrowthPresentation& presentation, float time,
               Storage& storage, std::vector<DazirGrowthInstance>& out);

// Two tangent axes for an up vector, turned by `heading` radians about it.
std::pair<kit::Float3, kit::Float3> frame(kit::Float3 up, float heading);

// Butterfly `index` at `time` between the perch points, grown and lowered by `presence` (0 … 1).
DazirGrowthInstance butterfly(int index, std::span<const kit::Float3> points, int mesh, float unitRadius,
                              float presence, float time);

} // namespace DazirGrowthPlacement
} // namespace velmora
