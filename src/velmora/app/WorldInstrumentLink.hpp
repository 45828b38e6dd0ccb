#pragma once

#include <functional>

namespace velmora {

/// What the model asks of the keyboard instrument (`WorldInstrumentAudio` in velmora/audio). This base
/// is the inert stand-in until the program hands the model an adapter over the real instrument: it never
/// becomes ready, and remembers its switch and volume.
class WorldInstrumentLink {
  public:
    virtual ~WorldInstrumentLink() = default;

    /// Called once the instrument's sound is ready.
    virtual void setOnReady(std::function<void()> /*ready*/) {}
    virtual void stopAll() {}
    virtual void setVolume(double volume) { volume_ = volume; }
    virtual void setEnabled(bool enabled) { enabled_ = enabled; }
    double volume() const { return volume_; }
    bool enabled() const { return enabled_; }

  private:
    double volume_ = 0;
    bool enabled_ = false;
};

} // namespace velmora
