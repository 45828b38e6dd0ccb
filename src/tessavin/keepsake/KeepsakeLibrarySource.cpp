/*
 * Pairs a decoded keepsake library with a lookup from an item's file name to its model file, taken
 * either from the resources or from a folder on disk. Both lookups refuse a name that is not plain
 * before they join it to a directory. They run whenever fileURL is called, long after the factory
 * has returned.
 */
#include "tessavin/keepsake/KeepsakeLibrarySource.hpp"

#include "tessavin/keepsake/KeepsakeModel.hpp"

namespace tessavin {

std::optional<KeepsakeLibrarySource> KeepsakeLibrarySource::fromResources(const kit::Resources& resources)
{
    std::optional<std::string> bytes = resources.readText("Keepsakes/library.json");
    if (!bytes) {
        return std::nullopt;
    }
    kit::Outcome<KeepsakeLibrary> library = KeepsakeLibrary::decode(*bytes);
    if (!library) {
        return std::nullopt;
    }
    // The closure holds its own copy of resources, since it outlives this call and the parameter
    // is only a reference.
    auto fileURL = [resources](const std::string& file) -> std::optional<std::filesystem::path> {
        if (!KeepsakeModel::isPlainFileName(file)) {
            return std::nullopt;
        }
        return resources.url("Keepsakes/" + file, "");
    };
    return KeepsakeLibrarySource{std::move(*library), std::move(fileURL)};
}

KeepsakeLibrarySource KeepsakeLibrarySource::inFolder(KeepsakeLibrary library, std::filesystem::path folder)
{
    auto fileURL = [folder =
                        std::move(folder)](const std::string& file) -> std::optional<std::filesystem::path> {
        if (!KeepsakeModel::isPlainFileName(file)) {
            return std::nullopt;
        }
        std::error_code error;
        std::filesystem::path path = folder / file;
        // The error_code overload answers false where the other would throw, so a path that cannot
        // be examined gives none.
        if (!std::filesystem::is_regular_file(path, error)) {
            return std::nullopt;
        }
        return path;
    };
    return KeepsakeLibrarySource{std::move(library), std::move(fileURL)};
}

} // namespace tessavin
