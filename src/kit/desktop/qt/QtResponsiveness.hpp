#pragma once

// The desktop backend's side of the responsiveness probe: a precise main-loop timer, and the moments
// input arrives and the paint after it ends, for every window and menu of the application. Nothing is
// installed until the program asks for it.
namespace kit::qt {

/// Starts the probe, once per process, after the application object exists: the program decides whether.
void startResponsivenessProbe();
/// The world's picture reached a window.
void noteWorldPresented();

} // namespace kit::qt
