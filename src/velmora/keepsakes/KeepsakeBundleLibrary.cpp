/*
 * Finds the built-in keepsake library among the program's resources, decodes it and pairs it with
 * a resolver for its model files. load reads library.json, and the resolver it returns sends each
 * file name through modelURL, which checks the name and then asks url. Both lookups try the
 * Keepsakes folder before the top level.
 */
#include "velmora/keepsakes/KeepsakeBundleLibrary.hpp"

#include "kit/foundation/Log.hpp"
#include "tessavin/keepsake/KeepsakeLibrary.hpp"

#include <string>

namespace velmora {

std::optional<std::filesystem::path>
KeepsakeBundleLibrary::url(const kit::Resources& resources, std::string_view name, std::string_view extension)
{
    if (auto inFolder = resources.url("Keepsakes/" + std::string(name), extension)) {
        return inFolder;
    }
    return resources.url(name, extension);
}

std::optional<std::filesystem::path> KeepsakeBundleLibrary::modelURL(const kit::Resources& resources,
                                                                     std::string_view file)
{
    // Splits at the last dot: "a.b.glb" gives "a.b" and "glb". A leading dot belongs to the name,
    // so ".glb" has no extension.
    const std::size_t dot = file.rfind('.');
    const bool hasExtension = dot != std::string_view::npos && dot > 0;
    const std::string_view base = hasExtension ? file.substr(0, dot) : file;
    std::string_view extension = hasExtension ? file.substr(dot + 1) : std::string_view();
    // The name comes from library data, so separators, ".." in the base and NUL characters are
    // refused before a path is built.
    if (base.empty() || base.find('/') != std::string_view::npos ||
        base.find("..") != std::string_view::npos || file.find('\0') != std::string_view::npos ||
        extension.find('/') != std::string_view::npos) {
        return std::nullopt;
    }
    // Covers both "lamp" and "lamp.", which resolve as lamp.glb.
    if (extension.empty()) {
        extension = "glb";
    }
    return url(resources, base, extension);
}

kit::Outcome<tessavin::KeepsakeLibrarySource> KeepsakeBundleLibrary::load(const kit::Resources& resources)
{
    using Loaded = kit::Outcome<tessavin::KeepsakeLibrarySource>;
    const auto unavailable = [](const std::string& reason) {
        kit::Log("org.sorelle.velmora", "keepsakes")
            .error("built-in keepsake library unavailable (" + reason + "); no keepsake is offered");
        return Loaded::failure(reason);
    };
    // The same two places `url` looks, in its order.
    std::optional<std::string> bytes;
    // url serves as the existence test, so a file that is found but unreadable ends in its own
    // failure and the second place is not tried.
    if (resources.url("Keepsakes/library", "json")) {
        bytes = resources.readText("Keepsakes/library.json");
    } else if (resources.url("library", "json")) {
        bytes = resources.readText("library.json");
    } else {
        return unavailable("library.json not found");
    }
    if (!bytes) {
        return unavailable("library.json cannot be read");
    }
    kit::Outcome<tessavin::KeepsakeLibrary> library = tessavin::KeepsakeLibrary::decode(*bytes);
    if (!library) {
        return unavailable("library.json: " + library.reason());
    }
    // Captures a copy of resources, so the resolver does not depend on the caller's reference
    // after load returns.
    auto resolver = [resources](const std::string& file) { return modelURL(resources, file); };
    return tessavin::KeepsakeLibrarySource{std::move(*library), std::move(resolver)};
}

} // namespace velmora
