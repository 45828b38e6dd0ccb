#pragma once

// The desktop backend's side of the responsiveness probe: a precise main-loop timer, and the moments
// input arrives and the paint after it ends, for every window and menu of the application. Logged when
// VELMORA_RESPONSIVENESS_LOG is set; nothing is installed otherwise.
namespace kit::qt {

/// Starts the probe when the environment asks for it; once per process.
void startResponsivenessProbe();
/// The world's picture reached a window.
void noteWorldPresented();

} // namespace kit::qt
