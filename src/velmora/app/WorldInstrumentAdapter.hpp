/*
 * Passes the model's instrument calls on to an instrument object whose ownership it shares.
 */
#pragma once

#include "velmora/app/WorldInstrumentLink.hpp"
#include "velmora/audio/WorldInstrumentAudio.hpp"

#include <memory>

namespace velmora {

/// The model's link over the real keyboard instrument.
class WorldInstrumentAdapter final : public WorldInstrumentLink {
  public:
    // The pointer must not be null, since the calls below dereference it without a check.
    explicit WorldInstrumentAdapter(std::shared_ptr<WorldInstrumentAudio> instrument)
        : instrument_(std::move(instrument))
    {
    }

    void setOnReady(std::function<void()> ready) override { instrument_->onReady = std::move(ready); }
    void stopAll() override { instrument_->stopAll(); }
    void setVolume(double volume) override
    {
        // The base's volume() is not virtual and reads the base's own field, so the value has to
        // be stored there as well as sent on.
        WorldInstrumentLink::setVolume(volume);
        instrument_->setVolume(volume);
    }
    void setEnabled(bool enabled) override
    {
        WorldInstrumentLink::setEnabled(enabled);
        instrument_->setEnabled(enabled);
    }

  private:
    std::shared_ptr<WorldInstrumentAudio> instrument_;
};

} // namespace velmora
