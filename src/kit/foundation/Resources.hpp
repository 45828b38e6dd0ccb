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

    // The roots of a process: $VELMORA_RESOURCE_PATH when set and not empty, then
    // <executable folder>/generated-resources, then <executable folder>/resources.
    static std::vector<std::filesystem::path> defaultRoots(const Environment& environment,
                                                           const std::filesystem::path& executableFolder);
    // The folder of the running executable (/proc/self/exe); empty when it cannot be found.
    static std::filesystem::path executableFolder();
    // The process's resources, built once from the process environment at first use.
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
