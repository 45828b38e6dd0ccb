#pragma once

#include "kit/simd/Simd.hpp"
#include "velmora/world/DazirMesh.hpp"

namespace velmora::DazirContinents {

// The ground height the continents raise at a unit direction, in planet radii; −0.045 where there is no
// continent. No continents are placed yet, so the planet is its islands alone.
float analyticHeight(kit::Float3 direction);

// The continents' terrain and vegetation; empty while there are none.
DazirMesh makeMesh();

} // namespace velmora::DazirContinents
