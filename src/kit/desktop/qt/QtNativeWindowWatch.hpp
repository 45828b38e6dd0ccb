#pragma once

#include <functional>

class QWidget;

namespace kit::qt {

// Tells `gone` about each top-level widget whose native X11 window another client destroyed (xdotool
// windowclose, a compositor that kills the window): Qt itself goes on as if the window were there. Called
// from the event loop, never from inside Qt's event dispatch. Once per process; later calls do nothing.
void watchNativeWindowDestruction(std::function<void(QWidget&)> gone);

} // namespace kit::qt
