/*
 * Maps desktop entry files to applications and identifiers back to files. A file's ID comes from
 * its path below the first applications folder containing it, and DesktopEntries reads and parses
 * its text. An identifier is searched for folder by folder, and the file found goes through
 * application() again, so both directions apply the same checks. No results are kept: each call
 * looks at the disk anew.
 */
#include "kit/desktop/services/DesktopApplications.hpp"

#include "kit/desktop/services/DesktopEntries.hpp"

#include <string_view>
#include <system_error>

namespace kit {
namespace {

constexpr std::string_view entrySuffix = ".desktop";

bool endsWith(std::string_view text, std::string_view suffix)
{
    return text.size() >= suffix.size() && text.substr(text.size() - suffix.size()) == suffix;
}

} // namespace

DesktopApplications::DesktopApplications(Environment environment) : environment_(std::move(environment))
{
}

std::vector<std::filesystem::path> DesktopApplications::applicationFolders() const
{
    std::vector<std::filesystem::path> folders;
    for (const auto& folder : DesktopEntries::standardDataFolders(environment_)) {
        folders.push_back(folder / "applications");
    }
    return folders;
}

std::filesystem::path DesktopApplications::chooserFolder() const
{
    const auto own = environment_.dataHome() / "applications";
    std::error_code error;
    return std::filesystem::is_directory(own, error) ? own : std::filesystem::path("/usr/share/applications");
}

std::string DesktopApplications::desktopFileID(const std::filesystem::path& location) const
{
    const auto file = location.lexically_normal();
    for (const auto& folder : applicationFolders()) {
        // The comparison is on path text alone, with links not resolved. A file outside the folder
        // gives an empty path or one starting with "..", while
        // "/usr/share/applications/kde/foo.desktop" gives "kde/foo.desktop" and so the ID
        // "kde-foo.desktop".
        const auto relative = file.lexically_relative(folder.lexically_normal());
        if (relative.empty() || *relative.begin() == "..") {
            continue;
        }
        return DesktopEntries::fileID(relative);
    }
    // A file outside the applications folders has no path to build an ID from, so its bare file
    // name serves.
    return file.filename().string();
}

std::optional<DesktopApplication>
DesktopApplications::application(const std::filesystem::path& location) const
{
    const std::string id = desktopFileID(location);
    // A file called just ".desktop" is refused too, so the fallback name below is never empty.
    if (!endsWith(id, entrySuffix) || id.size() == entrySuffix.size()) {
        return std::nullopt;
    }
    const auto text = DesktopEntries::readEntryFile(location);
    const auto entry = text ? DesktopEntries::parse(id, *text) : std::nullopt;
    if (!entry || entry->type != "Application") {
        return std::nullopt;
    }
    const std::string name = entry->name.empty() ? id.substr(0, id.size() - entrySuffix.size()) : entry->name;
    return DesktopApplication{id, name, location};
}

namespace {

// The files below `folder` whose desktop file ID is `id`: "a-b.desktop" may be "a-b.desktop" itself or
// "b.desktop" in a sub-folder "a" (and so on down).
std::optional<std::filesystem::path> locate(const std::filesystem::path& folder, std::string_view id,
                                            int depth)
{
    std::error_code error;
    if (const auto file = folder / std::string(id); std::filesystem::is_regular_file(file, error)) {
        return file;
    }
    if (depth == 0) {
        return std::nullopt;
    }
    // A dash may separate folders or belong to a name, so each split is tried from the left. After
    // "a-b-c.desktop" itself come "a/b-c.desktop", "a/b/c.desktop" and then "a-b/c.desktop"; a
    // dead end in one sub-folder falls back to the next dash.
    for (auto dash = id.find('-'); dash != std::string_view::npos; dash = id.find('-', dash + 1)) {
        const auto sub = folder / std::string(id.substr(0, dash));
        if (std::filesystem::is_directory(sub, error)) {
            if (auto found = locate(sub, id.substr(dash + 1), depth - 1)) {
                return found;
            }
        }
    }
    return std::nullopt;
}

} // namespace

std::optional<DesktopApplication> DesktopApplications::byIdentifier(const std::string& identifier) const
{
    const std::string id = DesktopEntries::canonicalFileID(identifier);
    // IDs are built with slashes turned into dashes, so an identifier holding a slash cannot be
    // one, and it must not be joined to a folder as a path.
    if (id.empty() || id.find('/') != std::string::npos) {
        return std::nullopt;
    }
    for (const auto& folder : applicationFolders()) {
        // The depth bounds the recursion: a file is found at most four sub-folders down.
        if (const auto file = locate(folder, id, 4)) {
            // A file that is no application, or whose own ID differs from the one asked for, does
            // not end the search; the next folder is tried.
            if (auto found = application(*file); found && found->identifier == id) {
                return found;
            }
        }
    }
    return std::nullopt;
}

} // namespace kit
