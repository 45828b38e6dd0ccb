#pragma once

#include "kit/audio/AudioFormat.hpp"
#include "kit/audio/AudioOutput.hpp"
#include "kit/audio/MixerNode.hpp"
#include "kit/audio/PlayerNode.hpp"
#include "kit/audio/SpscRing.hpp"

#include <atomic>
#include <memory>
#include <vector>

namespace kit {

class MainQueue;

/// An audio graph at one sample rate, stereo float: source and player nodes feed mixers, mixers feed the
/// main mixer, the main mixer feeds the output. Every operation runs on the main thread; the graph is
/// changed only while the engine is not rendering on another thread. Rendering allocates nothing and takes
/// no lock: volumes are atomics, player commands travel through a lock-free queue, and finished buffers
/// come back through another and reach their completions on the main queue.
class AudioEngine {
  public:
    static constexpr std::uint32_t maximumFramesPerCycle = 4096;

    AudioEngine(double sampleRate, std::unique_ptr<AudioOutput> output);
    AudioEngine(double sampleRate, std::unique_ptr<AudioOutput> output, MainQueue& mainQueue);
    AudioEngine(const AudioEngine&) = delete;
    AudioEngine& operator=(const AudioEngine&) = delete;
    ~AudioEngine();

    double sampleRate() const { return sampleRate_; }
    /// The standard stereo format at the engine's rate.
    AudioFormat outputFormat() const { return {sampleRate_, 2}; }
    MixerNode& mainMixerNode() { return *mainMixer_; }

    /// Adds a node to the graph; the engine keeps it for its own life. False while rendering elsewhere.
    bool attach(std::shared_ptr<AudioNode> node);
    /// Feeds `from` into the mixer `to` (moving it off any mixer it fed). Both must be attached, the format
    /// must be at the engine's rate, and nothing may be rendering on another thread.
    bool connect(AudioNode& from, MixerNode& to, const AudioFormat& format);
    /// Sizes every node's working buffers now rather than at the first start.
    void prepare();
    /// Starts the output; false when it cannot be opened (the engine then stays stopped).
    bool start();
    /// Stops rendering; nodes keep their state and the graph stays as it is.
    void pause();
    /// Stops every player and drops what they had scheduled.
    void reset();
    bool isRunning() const { return running_; }
    bool isInManualRenderingMode() const { return output_->rendersManually(); }
    /// Frames rendered so far: the clock a player can be started on.
    std::int64_t sampleTime() const { return sampleTime_.load(std::memory_order_acquire); }

    /// While one is alive, player commands are held back and reach the render thread together, so that
    /// players started in one batch at one sample time start on the same frame.
    class CommandBatch {
      public:
        explicit CommandBatch(AudioEngine& engine) : engine_(engine) { ++engine_.batchDepth_; }
        CommandBatch(const CommandBatch&) = delete;
        CommandBatch& operator=(const CommandBatch&) = delete;
        ~CommandBatch();

      private:
        AudioEngine& engine_;
    };

    // Between the engine and its players.
    bool submit(const PlayerNode::Command& command);
    void emit(const PlayerNode::Event& event);

  private:
    bool rendersOnAnotherThread() const { return running_ && !output_->rendersManually(); }
    void renderCycle(std::uint32_t frames, float* left, float* right);
    void applyCommands();
    void flushCommands();
    void scheduleEventDelivery();
    void deliverEvents();
    bool isAttached(const AudioNode& node) const;

    double sampleRate_;
    std::unique_ptr<AudioOutput> output_;
    MainQueue& mainQueue_;
    std::shared_ptr<MixerNode> mainMixer_;
    std::vector<std::shared_ptr<AudioNode>> nodes_;
    std::vector<PlayerNode*> players_;
    bool running_ = false;
    bool prepared_ = false;
    int batchDepth_ = 0;
    std::atomic<std::int64_t> sampleTime_{0};
    SpscRing<PlayerNode::Command, 1024> commands_;
    SpscRing<PlayerNode::Event, 4096> events_;
    std::atomic<bool> deliveryPosted_{false};
    std::shared_ptr<AudioEngine*> self_; // what a posted delivery holds weakly
};

} // namespace kit
