#pragma once

#include "kit/foundation/Outcome.hpp"
#include "kit/foundation/Resources.hpp"
#include "tessavin/keepsake/KeepsakeLibrarySource.hpp"

#include <filesystem>
#include <optional>
#include <string_view>

namespace velmora {

/// The keepsake library among the program's resources: the folder "Keepsakes" with "library.json" and the
/// models it names.
namespace KeepsakeBundleLibrary {

/// "Keepsakes/<name>.<extension>", else "<name>.<extension>" at the top of the resources; none when neither
/// exists.
std::optional<std::filesystem::path> url(const kit::Resources& resources, std::string_view name,
                                         std::string_view extension);
/// A library item's model: the name's last extension ("glb" when it has none) split off its base; a base
/// that is empty or holds "/" or ".." names nothing, so an edited library never reaches outside its folder.
std::optional<std::filesystem::path> modelURL(const kit::Resources& resources, std::string_view file);
/// The library and its resolver, or why there is none (the file is missing, unreadable or not a library);
/// the reason is logged too.
kit::Outcome<tessavin::KeepsakeLibrarySource> load(const kit::Resources& resources);

} // namespace KeepsakeBundleLibrary

} // namespace velmora
