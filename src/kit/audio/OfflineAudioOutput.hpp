#pragma once

#include "kit/audio/AudioOutput.hpp"

#include <vector>

namespace kit {

/// Renders on request, on the calling thread, into memory: what the tests listen to.
class OfflineAudioOutput final : public AudioOutput {
  public:
    struct Samples {
        std::vector<float> left;
        std::vector<float> right;
    };

    bool start(double sampleRate, RenderFunction render, CycleEnd afterCycle) override;
    void stop() override;
    bool rendersManually() const override { return true; }

    /// Renders `frames` frames while started; a stopped output renders nothing (empty samples).
    Samples render(std::uint32_t frames);
    /// Makes the next starts fail, as an output with no device would.
    void setFailsToStart(bool fails) { failsToStart_ = fails; }

  private:
    RenderFunction render_;
    CycleEnd afterCycle_;
    bool started_ = false;
    bool failsToStart_ = false;
};

} // namespace kit
