#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "kit/foundation/Defaults.hpp"
#include "kit/foundation/Environment.hpp"

namespace velmora {

// The bridge path comes from the environment or a preference, so it is checked before it is run: after a
// leading "~" is expanded it must be an absolute path to a regular, executable file that neither group nor
// others may write (a file anyone may replace is not a program to start with the user's headband).
struct MuseBridgeExecutable {
    static constexpr const char* environmentVariable = "VELMORA_MUSE_BRIDGE";
    static constexpr const char* preferenceKey = "ruriRiridePath";

    // Where the bridge is looked for: the environment variable whenever it is set (an empty value too),
    // else the stored preference, else $XDG_DATA_HOME/Velmora/RuriRiride/RuriRiride. Not expanded or checked.
    static std::string configuredPath(const kit::Environment& environment, const kit::Defaults& defaults);
    // The same test a launch makes, so the views never offer a scan that the launch would refuse.
    static bool isUsable(std::string_view path, const kit::Environment& environment);
    static std::filesystem::path expandingHome(std::string_view path, const kit::Environment& environment);
    // Nothing when the file may be run; else a short text saying why not.
    static std::optional<std::string> problem(const std::filesystem::path& path);
};

} // namespace velmora
