#pragma once

#include "tessavin/records/SessionPhase.hpp"
#include "velmora/audio/AmbientSoundscape.hpp"

namespace velmora {

/// The session state the model hands the ambient soundscape before each `updateTargets()`.
struct AmbientSessionState {
    tessavin::SessionPhase phase = tessavin::SessionPhase::idle;
    AmbientSoundscape style = AmbientSoundscape::dazir;
    bool eyesClosed = false;
    double restQuietSeconds = 0; // 0 … 600
    float feedbackGain = 1.0f;   // 0.94 … 1.06
};

/// What the model asks of the ambient soundscape (`AmbientAudio` in velmora/audio). This base is the
/// inert stand-in until the program hands the model an adapter over the real soundscape; it remembers
/// what it is told so the model's decisions can be read back.
class AmbientAudioLink {
  public:
    virtual ~AmbientAudioLink() = default;

    virtual void setEnabled(bool enabled) { enabled_ = enabled; }
    virtual bool enabled() const { return enabled_; }
    virtual void setDesiredVolume(float volume) { desiredVolume_ = volume; }
    float desiredVolume() const { return desiredVolume_; }
    virtual tessavin::SessionPhase phase() const { return session_.phase; }
    virtual void setSession(const AmbientSessionState& session) { session_ = session; }
    const AmbientSessionState& session() const { return session_; }
    virtual bool hasEngine() const { return false; }
    virtual void setup() {}
    virtual void updateTargets() {}
    virtual void playCue(tessavin::SessionPhase /*phase*/) {}

  private:
    bool enabled_ = false;
    float desiredVolume_ = 0;
    AmbientSessionState session_;
};

} // namespace velmora
