#pragma once

#include "kit/foundation/Environment.hpp"

namespace velmora::EEGAcceptance {

/// Whether the acceptance run pins the camera, so pictures of the EEG views do not drift: only in a
/// development instance, with `VELMORA_ACCEPTANCE_SCENES` present (an empty value counts) and
/// `VELMORA_ACCEPTANCE_CAMERA` exactly "1".
bool pinsCamera(bool formalInstance, const kit::Environment& environment);
/// The same for this process, settled on first use and never changed after.
bool pinsCamera();

} // namespace velmora::EEGAcceptance
