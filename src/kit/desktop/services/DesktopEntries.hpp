#pragma once

#include "kit/foundation/Environment.hpp"

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kit {

/// The installed applications' desktop entries, as far as the workspace needs them: the file ID, the
/// name to show and the window class the application declares.
class DesktopEntries {
  public:
    struct Entry {
        std::string fileID; ///< "org.gnome.Maps.desktop"
        std::string name;
        std::string startupWMClass;
        std::string type; ///< "Application", "Link", "Directory"; empty when the entry names none
    };

    /// Reads the entries under `<folder>/applications` (its sub-folders too) for each folder, earlier
    /// folders winning; unreadable, oversized or malformed files are skipped.
    static DesktopEntries load(const std::vector<std::filesystem::path>& dataFolders);
    /// $XDG_DATA_HOME (default ~/.local/share), then the absolute folders of $XDG_DATA_DIRS (default
    /// /usr/local/share:/usr/share).
    static std::vector<std::filesystem::path> standardDataFolders(const Environment& environment);
    /// The entry's unlocalised fields from a file's text (the first value of a key counts, escapes undone);
    /// none when it has no [Desktop Entry] group.
    static std::optional<Entry> parse(std::string fileID, std::string_view text);
    /// A desktop entry file's text; none when it is not a regular file, cannot be read or is too large to be
    /// an entry.
    static std::optional<std::string> readEntryFile(const std::filesystem::path& path);
    /// An application's one identity, its desktop file ID: the entry's path below an applications folder
    /// with sub-folders joined by "-" ("kde/org.kde.Foo.desktop" → "kde-org.kde.Foo.desktop").
    static std::string fileID(const std::filesystem::path& relativePath);
    /// A stored identity in the one spelling: with or without its ".desktop" ending, the same application.
    static std::string canonicalFileID(std::string_view identifier);

    const Entry* byFileID(std::string_view fileID) const;
    /// The entry whose StartupWMClass or file name (without ".desktop") matches one of the window's class
    /// names, letter case ignored.
    const Entry* byWindowClass(std::string_view instance, std::string_view windowClass) const;

  private:
    std::vector<Entry> entries_;
};

} // namespace kit
