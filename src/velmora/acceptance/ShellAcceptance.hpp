#pragma once

#include "kit/foundation/Environment.hpp"
#include "kit/ui/Geometry.hpp"

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kit {
class Application;
}

namespace velmora {

struct AcceptanceHarness;

namespace ShellAcceptance {

// The gate --------------------------------------------------------------------------------------------------

/// Why the gate is closed, in the order the checks run; none when it is open.
enum class GateRefusal {
    noScenes,
    noOutputFolder,
    noDataPath,
    notACheckSuite,
    releasedInstance,
    releasedRecord
};

/// Whether the acceptance mode runs, read afresh each time: scenes named, an output folder, a data path, a
/// suite under the reverse-domain prefix followed by ".check.", a development instance, and a data path
/// that does not lie in the released instance's data folder (under `dataHome`) once resolved as the
/// instance resolves it, so scenes never seed rounds into the user's own record.
std::optional<GateRefusal> gateRefusal(const kit::Environment& environment, bool formalInstance,
                                       const std::filesystem::path& dataHome);
bool isActive(const kit::Environment& environment, bool formalInstance,
              const std::filesystem::path& dataHome);
/// The same for the running instance (`formalInstance`: the released one) and `environment`'s data home; a
/// run refused for the released record says so in the log, once per process.
bool isActive(const kit::Environment& environment, bool formalInstance);

// Harness state (main thread)
// ---------------------------------------------------------------------------------

/// While set, the main window decides its chrome as if the pointer were active, so the chrome and the
/// EEG button that show only on hover stay up for the harness's pictures. Off outside the harness; each
/// scene sets it to whether its name ends in "-hover".
bool revealsHoverChrome();
void setRevealsHoverChrome(bool reveals);

/// The tools page a tools scene asks for ("list", "life" or "atmosphere"); the panel opens on it.
const std::string& toolsPage();
void setToolsPage(std::string page);
/// The window content size the last tools scene asked for.
kit::Size toolsRequestedSize();
void setToolsRequestedSize(kit::Size size);
/// Open-tools notifications posted since the last tools scene began.
int toolsOpenRequests();
void setToolsOpenRequests(int count);

/// Posted (no object) on the in-process notifications: open the tools panel on `toolsPage`, and show the
/// life page's explanation over an open panel.
inline constexpr const char* openToolsNotification = "velmora.acceptance.openTools";
inline constexpr const char* openToolsInfoNotification = "velmora.acceptance.openToolsInfo";
/// Posted (no object): close the tools panel.
inline constexpr const char* closeToolsNotification = "velmora.acceptance.closeTools";

// Scenes, captures and the run
// ---------------------------------------------------------------------------------

/// The scene without any "-hover" in it.
std::string withoutHover(std::string_view scene);
/// The eleven tools scenes whose capture writes a geometry report ("-hover" ignored).
bool isToolScene(std::string_view scene);
/// The scene list: split at every ","; empty pieces dropped, the rest kept as written.
std::vector<std::string> sceneList(std::string_view value);
/// The prefix of output names: the value and "-" when the variable is present, else nothing.
std::string outputPrefix(const kit::Environment& environment);
/// A "wait-" or "eeg-watch-" text read as a number over the whole text (a decimal such as 2.5); none
/// when it is not one, NaN and infinities included. Waits past a day are a day.
std::optional<double> waitSeconds(std::string_view text);
inline constexpr double longestWait = 86'400;

/// Starts the run once per process when the gate is open; called each time the main window appears.
void runIfRequested(AcceptanceHarness& harness);
/// Sets one scene up and returns the seconds to wait before its picture.
double apply(const std::string& scene, AcceptanceHarness& harness);
/// The EEG mode scenes ("eeg-off" … "eeg-stop" and the "eeg-watch-" family): sets one up and returns its
/// wait; none for any other name.
std::optional<double> applyEEGScene(const std::string& name, AcceptanceHarness& harness);
/// Photographs the main window (the rest cover for "rest-fullscreen") into `file`, with a geometry report
/// beside it for a tools scene.
void capture(const std::string& scene, const std::filesystem::path& file, AcceptanceHarness& harness);
/// Whether the scene's picture is of the rest cover (the first screen's) rather than the main window: a rest
/// in full screen always, a sea word pinned for a rest while a cover shows.
bool photographsCover(const std::string& scene, kit::Application& application);
/// Sets the main window's content size and centres it on its screen.
void resize(double width, double height, AcceptanceHarness& harness);
/// Fifteen pictures after abrupt resizes (three sizes, five delays each); `done` when the last is taken.
void resizeBurst(const std::filesystem::path& directory, const std::string& prefix,
                 AcceptanceHarness& harness, std::function<void()> done);

} // namespace ShellAcceptance
} // namespace velmora
