#pragma once

#include "kit/foundation/Environment.hpp"

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace tessavin {

/// Which build of the application is running, and therefore where its record lives and which
/// preferences suite it reads, so that a development build never touches the released build's files.
struct VelmoraInstance {
    /// The released application's identifier; every data-folder and suite name derives from it.
    static constexpr std::string_view formalBundleIdentifier = "org.sorelle.velmora.app";
    static constexpr std::string_view unbundledSuffix = "unbundled";
    /// The record file's name in the data folder unless `VELMORA_DATA_PATH` names another.
    static constexpr std::string_view recordFileName = "session.json";

    std::optional<std::string> bundleIdentifier;
    std::filesystem::path dataURL; ///< the primary record file
    std::string defaultsSuiteName;
    bool dataPathOverridden = false;
    bool defaultsOverridden = false;

    /// The identifier of development instances: the released one followed by ".dev", so their data
    /// folder is "Velmora-dev" and their suite their own.
    static std::string developmentIdentifier();
    /// The environment variable that makes even a released build a development instance.
    static constexpr std::string_view developmentMarker = "VELMORA_DEVELOPMENT";

    /// Linux has no application bundle to tell builds apart, so the build decides: only a program
    /// built as the released one (CMake option SORELLE_RELEASED_BUILD) runs as the released instance,
    /// and not even that one when the environment sets `VELMORA_DEVELOPMENT` (not empty, not "0").
    /// Every other build runs with `developmentIdentifier()`.
    static std::string runningIdentifier(bool releasedBuild, const kit::Environment& environment);
    /// Whether this program was built as the released one.
    static bool builtAsReleased();

    /// The instance this build runs as under `environment`: `runningIdentifier` of this build, `environment`
    /// and its $XDG_DATA_HOME. No side effects and nothing kept: the program decides its instance once, from
    /// the environment it was started with, and hands that one to every part; a tool or a test of one part
    /// decides its own.
    static VelmoraInstance running(const kit::Environment& environment);

    /// No side effects; nothing is created on disk.
    /// - `VELMORA_DATA_PATH` (not empty) names the record file itself. It is made absolute (against
    ///   the working folder) and lexically normal; a value that names a folder ("dir/", "dir/..")
    ///   gets "session.json" inside that folder, so the override never falls back to the real record.
    /// - `VELMORA_DEFAULTS_SUITE` (not empty) names the suite; kit::Defaults turns it into a file name
    ///   that cannot leave the preferences folder. A name too long to be a file name is ignored.
    static VelmoraInstance resolve(const std::optional<std::string>& bundleIdentifier,
                                   const kit::Environment& environment,
                                   const std::filesystem::path& dataHome);

    /// "Velmora" for the released identifier, "Velmora-unbundled" without one, else "Velmora-" and
    /// the identifier without the released prefix, with "/", ":", "\" and white space made "-".
    static std::string directoryName(const std::optional<std::string>& bundleIdentifier);

    bool isFormal() const;
    /// None for the released instance, "DEV" for every other.
    std::optional<std::string> badge() const;
    /// The folder that holds the record file.
    std::filesystem::path dataDirectory() const;

    friend bool operator==(const VelmoraInstance&, const VelmoraInstance&) = default;
};

} // namespace tessavin
