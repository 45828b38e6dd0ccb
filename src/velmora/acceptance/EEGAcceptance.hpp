#pragma once

#include "kit/foundation/Environment.hpp"

#include <filesystem>
#include <functional>
#include <memory>
#include <string>

namespace kit {
class Application;
class FileSystem;
} // namespace kit

namespace tessavin {
struct EEGModeStatus;
}

namespace velmora {
struct AcceptanceHarness;
}

namespace velmora::EEGAcceptance {

/// Whether the acceptance run pins the camera, so pictures of the EEG views do not drift: only in a
/// development instance, with `VELMORA_ACCEPTANCE_SCENES` present (an empty value counts) and
/// `VELMORA_ACCEPTANCE_CAMERA` exactly "1".
bool pinsCamera(bool formalInstance, const kit::Environment& environment);

/// One picture of the main window with every other visible window that overlaps it (popovers, panels,
/// child windows) laid over it from back to front (by level, then from the farthest back in the registry's
/// order), on a grey canvas as large as all of them together; written atomically as JPEG (quality 72) or
/// PNG. True only when the file was written.
bool captureComposite(kit::Application& application, const std::filesystem::path& file, bool jpeg,
                      kit::FileSystem& files);

/// How many popover composites this process has taken; it only grows, so composites of several scenes in
/// one run get consecutive numbers.
int compositeCount();
/// Counts one more composite and returns the new count.
int countComposite();
/// The popover composite's file name for the composite numbered `number` ("01" for the first).
std::string compositeName(const std::string& prefix, int number);

/// The watch's picture name: the attempt's number (from 1) in three digits and the whole seconds since the
/// watch began in four.
std::string watchName(const std::string& prefix, int attempt, double elapsed);
/// The status word EEG mode shows, with "+world" while the world follows the EEG trend.
std::string stateWord(const tessavin::EEGModeStatus& status);

/// Watches EEG mode for `seconds` on the harness's timers: once a second it reads `word`, and when the
/// word changed, or `every` seconds have passed since the last attempt, composites the window as JPEG into
/// `directory`, saying each picture written ("EEGAcceptance: <file> state=<word>"); a failed picture still
/// counts as an attempt. Ends with "EEGAcceptance: watch finished after <seconds> s, <attempts> images".
/// Returns at once.
void watch(double seconds, double every, const std::filesystem::path& directory, const std::string& prefix,
           AcceptanceHarness& harness, std::function<std::string()> word);

} // namespace velmora::EEGAcceptance
