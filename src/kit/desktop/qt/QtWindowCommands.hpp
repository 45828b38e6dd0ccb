#pragma once

#include <functional>
#include <string>

namespace kit {

class Window;

/// What the desktop does with a Qt-shown window and the application as a whole, for the program's
/// commands. A window the Qt backend does not show is left alone.
namespace QtWindowCommands {

/// Raises the window and makes it the active one.
void raise(const Window& window);
/// The standard window items: "performMiniaturize:", "performZoom:" (maximise or back),
/// "toggleFullScreen:" and "performClose:"; others do nothing.
void perform(const Window& window, const std::string& action);
bool isFullScreen(const Window& window);
/// Whether this program is the active application.
bool applicationActive();
/// Runs `job` on a later turn of the Qt event loop.
void postLater(std::function<void()> job);

} // namespace QtWindowCommands

} // namespace kit
