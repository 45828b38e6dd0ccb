#pragma once

#include "kit/audio/AudioNode.hpp"
#include "kit/audio/GlidingLevel.hpp"
#include "kit/audio/PcmBuffer.hpp"

#include <array>
#include <atomic>
#include <functional>
#include <memory>
#include <vector>

namespace kit {

/// Plays scheduled buffers one after the other, scaled by its volume. Scheduling, playing and stopping run
/// on the main thread and reach the render thread through the engine's command queue, in order; a
/// completion runs on the main queue once its buffer's data has played (never for a stopped buffer).
class PlayerNode final : public AudioNode {
  public:
    using Completion = std::function<void()>;
    /// Buffers waiting or sounding at once; more are refused.
    static constexpr std::size_t maximumScheduled = 32;

    /// The volume now (during a glide, where the render side has brought it).
    float volume() const { return level_.value(); }
    /// Sets the volume at once, ending any glide.
    void setVolume(float volume) { level_.set(volume); }
    /// Glides to `volume` on the render side (see GlidingLevel); at once when the player belongs to no
    /// engine.
    void glideVolume(float volume, double remainingAfterOneSecond, float settleWithin);
    /// Moves a glide on by `frames` frames; only while nothing renders elsewhere.
    void advanceGlide(std::uint32_t frames) { level_.advance(frames); }

    /// Queues the buffer after those already scheduled. False when the player is not attached, the buffer is
    /// empty or the engine's queue is full.
    bool scheduleBuffer(std::shared_ptr<const PcmBuffer> buffer, Completion completion = {});
    /// Starts playing at the next frame rendered.
    void play();
    /// Starts playing at the engine's sample time `sampleTime` (at once when that has passed).
    void play(std::int64_t sampleTime);
    /// Drops every scheduled buffer and stops at once.
    void stop();
    bool isPlaying() const { return playing_; }

    void renderAdd(std::uint32_t frames, float* left, float* right, std::int64_t sampleTime) override;
    void allocateRenderResources(std::uint32_t maximumFrames) override;

    // Between the player and its engine.
    struct Command {
        enum class Kind : std::uint8_t { schedule, play, stop };
        Kind kind = Kind::stop;
        PlayerNode* player = nullptr;
        const PcmBuffer* buffer = nullptr;
        std::uint64_t token = 0;
        std::int64_t startTime = -1; // -1: the next frame
    };
    struct Event {
        PlayerNode* player = nullptr;
        std::uint64_t token = 0;
        bool played = false;
    };
    /// Render side: applies a command taken from the queue.
    void apply(const Command& command);
    /// Main side: a buffer left the render side.
    void release(const Event& event);

  private:
    struct Retained {
        std::uint64_t token;
        std::shared_ptr<const PcmBuffer> buffer;
        Completion completion;
    };
    struct Scheduled {
        const PcmBuffer* buffer = nullptr;
        std::uint64_t token = 0;
    };

    void send(const Command& command);
    void dropScheduled();
    void finishFront(bool played);

    GlidingLevel level_{1.0f};
    std::vector<float> gains_; // render side
    // Main thread.
    std::vector<Retained> retained_;
    std::uint64_t nextToken_ = 1;
    bool playing_ = false;
    // Render side.
    std::array<Scheduled, maximumScheduled> scheduled_{};
    std::size_t head_ = 0;
    std::size_t count_ = 0;
    std::uint32_t position_ = 0;
    bool renderPlaying_ = false;
    std::int64_t startTime_ = -1;
};

} // namespace kit
