#pragma once

#include <functional>

namespace velmora {

/// What the model asks of the keyboard instrument (`WorldInstrumentAudio` in velmora/audio). This base
/// is the inert stand-in until the world and sound feed hands the model an adapter over the real
/// instrument: it never becomes ready.
class WorldInstrumentLink {
  public:
    virtual ~WorldInstrumentLink() = default;

    /// Called once the instrument's sound is ready.
    virtual void setOnReady(std::function<void()> /*ready*/) {}
    virtual void stopAll() {}
};

} // namespace velmora
