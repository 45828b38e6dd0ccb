#pragma once

#include "tessavin/keepsake/KeepsakeLibrary.hpp"

#include "kit/foundation/Resources.hpp"

#include <filesystem>
#include <functional>
#include <optional>
#include <string>

namespace tessavin {

/// The library the keeper is given, with the way from an item's file name to its model file.
struct KeepsakeLibrarySource {
    KeepsakeLibrary library;
    /// None when no such resource exists (or the name would leave the library's folder).
    std::function<std::optional<std::filesystem::path>(const std::string& file)> fileURL;

    /// The resource "Keepsakes/library.json" and its models; none when it is missing or not a usable library.
    static std::optional<KeepsakeLibrarySource> fromResources(const kit::Resources& resources);
    /// A library whose model files lie in one folder.
    static KeepsakeLibrarySource inFolder(KeepsakeLibrary library, std::filesystem::path folder);
};

} // namespace tessavin
