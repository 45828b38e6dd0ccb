#pragma once

#include <functional>

namespace velmora {

/// What the model asks of the keyboard instrument. This base is the inert stand-in until the audio
/// subsystem exists: it never becomes ready.
class WorldInstrumentAudio {
  public:
    virtual ~WorldInstrumentAudio() = default;

    /// Called once the instrument's sound is ready.
    virtual void setOnReady(std::function<void()> /*ready*/) {}
    virtual void stopAll() {}
};

} // namespace velmora
