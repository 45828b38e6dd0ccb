#pragma once

namespace velmora {

/// What the model asks of the ambient soundscape (`AmbientAudio` in velmora/audio). This base is the
/// inert stand-in until the world and sound feed hands the model an adapter over the real soundscape;
/// it remembers its flags so the model's decisions can be read back.
class AmbientAudioLink {
  public:
    virtual ~AmbientAudioLink() = default;

    virtual void setEnabled(bool enabled) { enabled_ = enabled; }
    bool enabled() const { return enabled_; }
    virtual void setDesiredVolume(float volume) { desiredVolume_ = volume; }
    float desiredVolume() const { return desiredVolume_; }
    virtual bool hasEngine() const { return false; }
    virtual void setup() {}
    virtual void updateTargets() {}

  private:
    bool enabled_ = false;
    float desiredVolume_ = 0;
};

} // namespace velmora
