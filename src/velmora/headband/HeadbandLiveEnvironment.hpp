#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string_view>

#include "kit/desktop/FilePanels.hpp"
#include "kit/foundation/Clock.hpp"
#include "kit/foundation/Defaults.hpp"
#include "kit/foundation/Environment.hpp"
#include "kit/foundation/FileSystem.hpp"

namespace velmora {

// Where the live headband model keeps its files and preferences, and the platform services it uses. Every
// member left empty takes the system's.
struct HeadbandLiveEnvironment {
    // The instance's data folder (the program hands in its record's); empty: that of the instance
    // `processEnvironment` names.
    std::optional<std::filesystem::path> dataDirectory;
    // The program's one preferences suite; none (or `preferencesUnavailable`): values live in memory.
    std::shared_ptr<kit::Defaults> defaults;
    bool preferencesUnavailable = false;
    // The variables that name the bridge and the home folder; none set unless handed in.
    kit::Environment processEnvironment{kit::Environment::Variables{}};
    std::shared_ptr<const kit::WallClock> wallClock;
    std::shared_ptr<kit::FileSystem> fileSystem;
    std::shared_ptr<kit::FilePanels> filePanels;
    // Shows a file selected in the desktop's file manager.
    std::function<void(const std::filesystem::path&)> revealFile;
    // Whether the bridge at the configured path may be run (the launch's own check when left empty).
    std::function<bool(std::string_view path)> bridgeUsable;
};

} // namespace velmora
