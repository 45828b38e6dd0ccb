#pragma once

#include "kit/foundation/Environment.hpp"

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace kit {

// One installed application as the desktop lists it.
struct DesktopApplication {
    // The desktop file ID, the application's one identity everywhere (the workspace names running
    // applications by it too), e.g. "org.gnome.Terminal.desktop", "kde-org.kde.Foo.desktop".
    std::string identifier;
    // The entry's unlocalised Name, else the identifier.
    std::string applicationName;
    std::filesystem::path location;

    friend bool operator==(const DesktopApplication&, const DesktopApplication&) = default;
};

// The installed applications of the freedesktop desktop: the desktop entries in the "applications"
// folders of the XDG data folders. Reads files only; nothing is run.
class DesktopApplications {
  public:
    explicit DesktopApplications(Environment environment);

    // $XDG_DATA_HOME/applications, then the "applications" folder of each $XDG_DATA_DIRS entry
    // (/usr/local/share and /usr/share when unset), most important first.
    std::vector<std::filesystem::path> applicationFolders() const;
    // Where a chooser of applications starts: the user's own applications when that folder exists,
    // else the system's.
    std::filesystem::path chooserFolder() const;
    // The application entry at `location`; none for a file that is not a readable desktop entry of an
    // application or whose ID is empty.
    std::optional<DesktopApplication> application(const std::filesystem::path& location) const;
    // The installed application of a desktop file ID, with or without its ".desktop" ending; the first
    // applications folder that holds it wins.
    std::optional<DesktopApplication> byIdentifier(const std::string& identifier) const;

  private:
    std::string desktopFileID(const std::filesystem::path& location) const;

    Environment environment_;
};

} // namespace kit
