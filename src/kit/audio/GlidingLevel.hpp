#pragma once

#include <atomic>
#include <cstdint>

namespace kit {

/// A gain that the render side moves towards its target sample by sample, so that a fade stays smooth and
/// on time however late the main thread runs. The main thread sets the level at once or asks for a glide;
/// the render side (or the main thread while nothing renders elsewhere) applies it. Each glide leaves the
/// same share of the remaining distance after each second and lands exactly on the target once it is
/// within `settleWithin`. Never allocates or locks.
class GlidingLevel {
  public:
    explicit GlidingLevel(float level) : published_(level), target_(level), current_(level) {}
    GlidingLevel(const GlidingLevel&) = delete;
    GlidingLevel& operator=(const GlidingLevel&) = delete;

    // Main side.
    /// The level now; a level set at once counts from the moment it was set.
    float value() const;
    float target() const { return target_.load(std::memory_order_relaxed); }
    /// Sets the level at once (and ends any glide).
    void set(float level);
    /// Moves towards `target` at `sampleRate` frames a second: `remainingAfterOneSecond` of the distance
    /// is left after each second; within `settleWithin` of it the level lands on it.
    void glide(float target, double remainingAfterOneSecond, float settleWithin, double sampleRate);
    bool isSettled() const { return value() == target(); }

    // Render side.
    /// The gain for each of the next `frames` frames, into `gains`; advances the level.
    void render(std::uint32_t frames, float* gains);
    /// Advances the level by `frames` frames without producing gains (nothing is being heard).
    void advance(std::uint32_t frames);
    /// True when the level is 0 now and stays there: nothing to add.
    bool isSilent() const;

  private:
    void takeJump();
    void publish() { published_.store(static_cast<float>(current_), std::memory_order_relaxed); }

    std::atomic<float> published_;
    std::atomic<float> target_;
    std::atomic<double> step_{1.0};   // per frame, the share of the distance covered (1: land at once)
    std::atomic<float> settle_{0.0f}; // within this distance the level lands on the target
    std::atomic<bool> jumpPending_{false};
    std::atomic<float> jump_{0.0f};
    // Render side only: double, so that a glide's tiny steps near its end are not lost to rounding.
    double current_;
};

} // namespace kit
