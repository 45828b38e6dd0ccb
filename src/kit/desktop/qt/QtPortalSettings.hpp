#pragma once

#include "kit/desktop/DesktopSettings.hpp"

#include <memory>
#include <string>

namespace kit {

// Reads GNOME's enable-animations through org.freedesktop.portal.Settings on
// the session bus, without blocking: the answer (and every later change the
// portal signals) arrives on the main thread's event loop. With no bus or no
// portal the value stays absent, which the kit treats as "animations on".
// An empty bus address means the session bus.
std::unique_ptr<DesktopSettings> makeQtPortalSettings(const std::string& busAddress = {});

} // namespace kit
