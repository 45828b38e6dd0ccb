/*
 * Gives the same ground height for all directions and an empty mesh.
 */
#include "velmora/world/DazirContinents.hpp"

namespace velmora::DazirContinents {

float analyticHeight(kit::Float3)
{
    return -0.045f;
}

DazirMesh makeMesh()
{
    return {};
}

} // namespace velmora::DazirContinents
