#pragma once

#include "velmora/program/SorelleServices.hpp"

#include <functional>

/// The real desktop's services for the program: the Qt windows, the D-Bus services (system events,
/// settings portal, notifications, power, file manager), the X server's other windows, the sound output,
/// the GPU and libcurl for the keepsake relay.
velmora::SorelleServices desktopServices(kit::Application& application);

/// Calls `handle` on the main thread each time `descriptor` is readable.
void onReadable(int descriptor, std::function<void()> handle);
