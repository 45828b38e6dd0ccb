#pragma once

#include "kit/foundation/Environment.hpp"

namespace velmora::ShellAcceptance {

/// Whether the acceptance mode runs: scenes named, an output folder, a data path and a suite under the
/// reverse-domain prefix followed by ".check.". Linux has no bundle to tell the released program apart;
/// the ".check." suite already keeps the released program's suite out.
bool isActive(const kit::Environment& environment);
/// The same for the process's environment, read afresh each time.
bool isActive();

} // namespace velmora::ShellAcceptance
