#pragma once

#include "kit/audio/AudioOutput.hpp"

namespace sorelle_test {

/// An output that hands its render function to the test, which calls it as a real output's thread would:
/// the engine treats it as rendering elsewhere, so player commands cross the lock-free queue.
class CapturingAudioOutput final : public kit::AudioOutput {
  public:
    bool start(double, RenderFunction render, CycleEnd afterCycle) override
    {
        render_ = std::move(render);
        afterCycle_ = std::move(afterCycle);
        return true;
    }
    void stop() override {}
    bool rendersManually() const override { return false; }

    void render(std::uint32_t frames, float* left, float* right) { render_(frames, left, right); }
    void endCycle() { afterCycle_(); }

  private:
    RenderFunction render_;
    CycleEnd afterCycle_;
};

} // namespace sorelle_test
