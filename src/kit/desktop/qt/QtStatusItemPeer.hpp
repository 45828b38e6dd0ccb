#pragma once

#include "kit/desktop/StatusItem.hpp"

#include <memory>
#include <string>

namespace kit {

// Puts the status item in the desktop's tray through Qt's tray icon: on Linux
// a StatusNotifierItem registered with the session's watcher, its menu
// exported as com.canonical.dbusmenu. A left click (Activate) opens the
// item's popup at the pointer; the native menu (right click) shows the same
// rows, rebuilt once per change of what it shows. The appearance is the XDG
// portal's color-scheme (2 light, anything else dark); the scale the largest
// screen ratio (2 without screens). An empty bus address means the session bus.
std::unique_ptr<StatusItemPeer> makeQtStatusItemPeer(StatusItem& item, const std::string& portalBus = {});

} // namespace kit
