#pragma once

#include "kit/audio/AudioLatencyPolicy.hpp"
#include "kit/audio/AudioOutput.hpp"

#include <atomic>
#include <string>
#include <vector>

struct pa_threaded_mainloop;
struct pa_context;
struct pa_stream;

namespace kit {

/// One playback stream on the PulseAudio server (PipeWire's pulse server counts). The server asks for sound
/// when its queue runs low and the engine renders it then, on the stream's own thread, raised above normal
/// threads where the system allows. The queue's length follows a latency policy: what the policy asks at
/// the start, grown after each underrun the server reports (and kept for the next start). No server
/// reachable: start fails, logged once per process.
class PulseAudioOutput final : public AudioOutput {
  public:
    /// The most frames rendered in one cycle; a larger request is served in several.
    static constexpr std::uint32_t cycleFrames = 1024;

    /// `server` empty: the default server (PULSE_SERVER, the session's socket).
    explicit PulseAudioOutput(std::string streamName = "Sorelle", std::string server = {},
                              AudioLatencyPolicy latency = AudioLatencyPolicy::steady());
    ~PulseAudioOutput() override;

    bool start(double sampleRate, RenderFunction render, CycleEnd afterCycle) override;
    void stop() override;
    bool rendersManually() const override { return false; }

    /// The latency asked of the server now, in seconds.
    double requestedLatency() const { return latency_.load(std::memory_order_relaxed); }
    /// The queue length the server granted for the running stream, in seconds; 0 when stopped.
    double grantedLatency() const { return granted_.load(std::memory_order_relaxed); }
    /// Underruns the server reported since this output was made.
    int underruns() const { return underruns_.load(std::memory_order_relaxed); }
    const AudioLatencyPolicy& policy() const { return policy_; }

  private:
    bool connect();
    void tearDown();
    void fill(std::size_t bytes);
    void underflow();
    void noteGranted();
    static void contextChanged(pa_context* context, void* self);
    static void streamChanged(pa_stream* stream, void* self);
    static void writable(pa_stream* stream, std::size_t bytes, void* self);
    static void ranDry(pa_stream* stream, void* self);

    std::string streamName_;
    std::string server_;
    AudioLatencyPolicy policy_;
    double sampleRate_ = 0;
    pa_threaded_mainloop* loop_ = nullptr;
    pa_context* context_ = nullptr;
    pa_stream* stream_ = nullptr;
    RenderFunction render_;
    CycleEnd afterCycle_;
    bool raised_ = false; // the stream thread's priority was tried
    std::atomic<double> latency_;
    std::atomic<double> granted_{0};
    std::atomic<int> underruns_{0};
    std::vector<float> left_;
    std::vector<float> right_;
};

} // namespace kit
