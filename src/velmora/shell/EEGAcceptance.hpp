#pragma once

#include "kit/foundation/Environment.hpp"

#include <filesystem>
#include <memory>

namespace kit {
class Application;
class FileSystem;
} // namespace kit

namespace velmora::EEGAcceptance {

/// Whether the acceptance run pins the camera, so pictures of the EEG views do not drift: only in a
/// development instance, with `VELMORA_ACCEPTANCE_SCENES` present (an empty value counts) and
/// `VELMORA_ACCEPTANCE_CAMERA` exactly "1".
bool pinsCamera(bool formalInstance, const kit::Environment& environment);
/// The same for this process, settled on first use and never changed after.
bool pinsCamera();

/// One picture of the main window with every other visible window that overlaps it (popovers, panels,
/// child windows) laid over it from back to front (by level, then from the farthest back in the registry's
/// order), on a grey canvas as large as all of them together; written atomically as JPEG (quality 72) or
/// PNG. True only when the file was written.
bool captureComposite(kit::Application& application, const std::filesystem::path& file, bool jpeg,
                      kit::FileSystem& files);

} // namespace velmora::EEGAcceptance
