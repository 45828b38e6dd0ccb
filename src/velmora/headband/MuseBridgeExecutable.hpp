#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "kit/foundation/Environment.hpp"

namespace velmora {

// The bridge path comes from the environment or a preference, so it is checked before it is run: after a
// leading "~" is expanded it must be an absolute path to a regular, executable file that neither group nor
// others may write (a file anyone may replace is not a program to start with the user's headband).
struct MuseBridgeExecutable {
    static std::filesystem::path expandingHome(std::string_view path, const kit::Environment& environment);
    // Nothing when the file may be run; else a short text saying why not.
    static std::optional<std::string> problem(const std::filesystem::path& path);
};

} // namespace velmora
