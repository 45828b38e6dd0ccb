#pragma once

#include "kit/foundation/Environment.hpp"

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kit {

// Look-up of the files that ship beside the program. Roots are searched in order; the first root that
// holds a regular file (symbolic links followed) under the name wins.
class Resources {
  public:
    explicit Resources(std::vector<std::filesystem::path> roots);

    // Where a program's resources were found: the folder that holds them and the roots to search.
    struct Location {
        std::filesystem::path folder;
        std::vector<std::filesystem::path> roots;
    };
    // The first folder holding the program's resources (its translation table, `markerFile`): beside the
    // executable (a build folder: <folder>/resources, with <folder>/generated-resources searched before
    // it), then <executable folder>/../share/sorelle (an installed program, wherever its prefix), then
    // <each $XDG_DATA_DIRS folder>/sorelle (by default /usr/local/share, /usr/share); nullopt when none does.
    static std::optional<Location> locate(const Environment& environment,
                                          const std::filesystem::path& executableFolder);
    static constexpr std::string_view markerFile = "Localizable.json";
    // The roots of a process: $VELMORA_RESOURCE_PATH when set and not empty, then the roots `locate`
    // found (when it found none, the two folders beside the executable).
    static std::vector<std::filesystem::path> defaultRoots(const Environment& environment,
                                                           const std::filesystem::path& executableFolder);
    // The folder of the running executable (/proc/self/exe); empty when it cannot be found.
    static std::filesystem::path executableFolder();
    // The program's resources: from now on `main` answers with the roots `environment` gives. The program
    // calls this with its own environment before any part reads a resource; each call replaces the one
    // before (what an earlier `main` returned stays valid).
    static void useEnvironment(const Environment& environment);
    // The resources `useEnvironment` last named; a process that never called it (a tool, a test) finds them
    // beside its executable and in the standard data folders, with none of the program's variables.
    static const Resources& main();

    // The file "<name>.<extension>" (just "<name>" when the extension is empty). The name may hold
    // sub-folders ("shaders/world"); absolute names and names with ".." are refused (nullopt).
    std::optional<std::filesystem::path> url(std::string_view name, std::string_view extension) const;
    // The bytes of the file with this full name ("Localizable.json"); nullopt when absent or unreadable.
    std::optional<std::string> readText(std::string_view fileName) const;

    const std::vector<std::filesystem::path>& roots() const { return roots_; }

  private:
    std::optional<std::filesystem::path> find(std::string_view fileName) const;

    std::vector<std::filesystem::path> roots_;
};

} // namespace kit
