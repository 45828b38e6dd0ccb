#pragma once

#include "kit/foundation/Environment.hpp"

namespace velmora::ShellAcceptance {

/// Whether the acceptance mode runs: scenes named, an output folder, a data path and a suite under the
/// reverse-domain prefix followed by ".check.". Linux has no bundle to tell the released program apart;
/// the ".check." suite already keeps the released program's suite out.
bool isActive(const kit::Environment& environment);
/// The same for the process's environment, read afresh each time.
bool isActive();

/// While set, the main window decides its chrome as if the pointer were active, so the chrome and the
/// EEG button that show only on hover stay up for the harness's pictures. Off outside the harness; each
/// scene sets it to whether its name ends in "-hover".
bool revealsHoverChrome();
void setRevealsHoverChrome(bool reveals);

} // namespace velmora::ShellAcceptance
