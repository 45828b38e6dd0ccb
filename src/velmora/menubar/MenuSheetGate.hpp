#pragma once

#include <functional>

namespace velmora {

class AppModel;
template <class T> class ModelValue;

/// How a menu action treats a session sheet the user is editing in the main window. The status menu
/// and the main menu share one parked slot on the model, so only the last choice waits.
namespace MenuSheetGate {

/// Brings the main window forward and activates the application; may be empty.
using Reveal = std::function<void()>;

/// Runs now with no session sheet open; otherwise parks `action` with the current phase (replacing any
/// parked one), closes the settings sheet if that is the open one and brings the window forward.
/// Dropped while the model prepares to exit.
void gated(AppModel& model, const std::function<void()>& action, const Reveal& reveal);

/// Reveals the main window first, then as `gated`: for actions that open something there.
void revealFirst(AppModel& model, const std::function<void()>& action, const Reveal& reveal);

/// When `shownFlag` is already set (its sheet is open) only reveals; otherwise as `revealFirst`.
void openCheck(AppModel& model, const ModelValue<bool>& shownFlag, const std::function<void()>& action,
               const Reveal& reveal);

} // namespace MenuSheetGate

} // namespace velmora
