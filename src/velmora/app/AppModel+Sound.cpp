/*
 * Decides what is heard from the session phase, the sound switches and which window is visible.
 * Visibility and switch changes turn the ambient audio and the instrument on or off, while session
 * changes pass a new state to the audio and may play a cue.
 */
#include "velmora/app/AppModel.hpp"

#include <algorithm>
#include <cmath>

namespace velmora {
namespace {

// NaN and infinity give the fallback, not a limit, since a clamp alone would let NaN through.
double clampedOr(double value, double low, double high, double fallback)
{
    return std::isfinite(value) ? std::clamp(value, low, high) : fallback;
}

bool playsCue(tessavin::SessionPhase phase)
{
    return phase == tessavin::SessionPhase::working || phase == tessavin::SessionPhase::resting ||
           phase == tessavin::SessionPhase::returning;
}

} // namespace

void AppModel::switchAmbientAudio()
{
    const bool active = soundEnabled && isSystemAwake && (isWindowVisible || isRestWorldVisible);
    subsystems_.audio->setEnabled(active);
    // The engine is created only when sound is first needed.
    if (active && !subsystems_.audio->hasEngine()) {
        subsystems_.audio->setup();
    }
    subsystems_.audio->updateTargets();
    syncWorldInstrument();
}

void AppModel::refreshWorldVisibility()
{
    switchAmbientAudio();
    // With nothing on screen the sound is still adjusted, but no state is published.
    if (!isWindowVisible && !isRestWorldVisible) {
        return;
    }
    now = wallNow();
    snapshot = engine_.snapshot();
    ecosystem = worldDirector_.state();
    subsystems_.worldFeed->send(ecosystem);
}

void AppModel::syncWorldInstrument()
{
    auto& instrument = *subsystems_.worldInstrument;
    instrument.setVolume(soundVolume);
    // Stricter than the ambient sound: it needs the main window and falls silent while the rest
    // world shows.
    instrument.setEnabled(worldInstrumentEnabled && soundEnabled && isSystemAwake && isWindowVisible &&
                          !isRestWorldVisible);
}

void AppModel::setWorldInstrument(bool on)
{
    worldInstrumentEnabled = on;
    syncWorldInstrument();
    // Playing needs the sound: turning the instrument on brings the ambient sound with it; turning it off
    // leaves the sound as it is.
    if (on && !soundEnabled.get()) {
        soundEnabled = true;
    }
}

void AppModel::updateAudio()
{
    const auto phase = snapshot.get().phase;
    // A breathing start later than the clock counts as 0, not as negative time.
    const double quietRest = phase == tessavin::SessionPhase::resting
                                 ? std::max(0.0, wallNow().timeIntervalSince(breathingEpoch()))
                                 : 0.0;
    const auto gate = feedbackGate();
    const bool eyesClosed = feedbackUsable(gate) && gate.eyeDim() > 0;

    auto& audio = *subsystems_.audio;
    const auto previousPhase = audio.phase();
    AmbientSessionState session;
    session.phase = phase;
    session.style = soundscape;
    session.eyesClosed = eyesClosed;
    // Capped at 600, so 900 quiet seconds count as 600; likewise a gain of 1.2 below becomes 1.06.
    session.restQuietSeconds = clampedOr(quietRest, 0, 600, 0);
    session.feedbackGain = static_cast<float>(clampedOr(worldInput.get().audioGain, 0.94, 1.06, 1.0));
    audio.setSession(session);
    audio.updateTargets();
    // The old phase was read before the session was replaced, so a cue sounds on a change such as
    // working to resting, not on each update.
    if (phase != previousPhase && audio.enabled() && playsCue(phase)) {
        audio.playCue(phase);
    }
}

} // namespace velmora
