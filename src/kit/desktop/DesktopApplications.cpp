/*
 * Turns the path of a .desktop file into an application record and names the folders such files
 * are looked for in. application() builds on desktopFileID(), which measures the path against each
 * of applicationFolders() in turn. The folder list is worked out from the stored environment on
 * every call, so nothing here is cached.
 */
#include "kit/desktop/DesktopApplications.hpp"

#include "kit/desktop/DesktopEntries.hpp"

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
    // With an error_code, a missing folder counts as false instead of throwing, which leads to the
    // system-wide folder.
    std::error_code error;
    return std::filesystem::is_directory(own, error) ? own : std::filesystem::path("/usr/share/applications");
}

std::string DesktopApplications::desktopFileID(const std::filesystem::path& location) const
{
    const auto file = location.lexically_normal();
    for (const auto& folder : applicationFolders()) {
        const auto relative = file.lexically_relative(folder.lexically_normal());
        // Empty means no relative path exists; a leading ".." means the file lies outside this
        // folder.
        if (relative.empty() || *relative.begin() == "..") {
            continue;
        }
        std::string id = relative.generic_string();
        for (auto& c : id) {
            // Subfolders become part of the ID: tools/viewer.desktop below a folder gives
            // tools-viewer.desktop.
            c = c == '/' ? '-' : c;
        }
        return id;
    }
    return file.filename().string();
}

std::optional<DesktopApplication>
DesktopApplications::application(const std::filesystem::path& location) const
{
    std::string id = desktopFileID(location);
    if (!endsWith(id, entrySuffix)) {
        return std::nullopt;
    }
    id.resize(id.size() - entrySuffix.size());
    // A file called just ".desktop" passes the suffix check but leaves no ID.
    if (id.empty()) {
        return std::nullopt;
    }
    const auto text = DesktopEntries::readEntryFile(location);
    // parse() is given the ID with its suffix, cut off above for the record.
    const auto entry = text ? DesktopEntries::parse(id + std::string(entrySuffix), *text) : std::nullopt;
    if (!entry || entry->type != "Application") {
        return std::nullopt;
    }
    const std::string name = entry->name.empty() ? id : entry->name;
    return DesktopApplication{id, name, location};
}

} // namespace kit
