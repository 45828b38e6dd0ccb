#pragma once

#include "velmora/world/menuplanet/MenuPlanetLegacyObjects.hpp"

#include <cstdint>
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

namespace menu_legacy_objects {

// A mesh whose props make a list the card's loader would refuse (none, too many, or a bad record).
class ListError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

// The world mesh's props as list records: vertices grouped by their shared anchor (each prop's foot), a tree
// per plant, a lighthouse per fixed prop with a lamp, a boat per prop on a loop; ids numbered per kind in
// sorted anchor order. Throws velmora::DazirAssetLoader::AssetError for a malformed mesh and ListError for a
// list the loader would refuse.
std::vector<velmora::MenuPlanetLegacyObjects::Record> recordsOfMesh(std::span<const std::uint8_t> meshBytes);

// The list's bytes for the mesh file's bytes: the same on every run.
std::string makeList(std::span<const std::uint8_t> meshBytes);

} // namespace menu_legacy_objects
