#pragma once

#include "kit/audio/AudioOutput.hpp"

#include <atomic>
#include <string>
#include <thread>
#include <vector>

struct pa_simple;

namespace kit {

/// One playback stream on the PulseAudio server (PipeWire's pulse server counts), fed by a render thread of
/// its own in short cycles. No server reachable: start fails, logged once per process.
class PulseAudioOutput final : public AudioOutput {
  public:
    static constexpr std::uint32_t cycleFrames = 256;
    static constexpr double targetLatencySeconds = 0.03;

    /// `server` empty: the default server (PULSE_SERVER, the session's socket).
    explicit PulseAudioOutput(std::string streamName = "Sorelle", std::string server = {});
    ~PulseAudioOutput() override;

    bool start(double sampleRate, RenderFunction render, CycleEnd afterCycle) override;
    void stop() override;
    bool rendersManually() const override { return false; }

  private:
    void renderLoop();

    std::string streamName_;
    std::string server_;
    pa_simple* stream_ = nullptr;
    RenderFunction render_;
    CycleEnd afterCycle_;
    std::atomic<bool> stopping_{false};
    std::thread thread_;
    std::vector<float> left_;
    std::vector<float> right_;
    std::vector<float> interleaved_;
};

} // namespace kit
