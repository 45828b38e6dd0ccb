/*
 * Moves a gain towards a target by a fixed share of the remaining distance per frame. The main
 * thread leaves its wishes in atomics; render and advance pick them up, move current_ and publish
 * the result for value to read.
 */
#include "kit/audio/GlidingLevel.hpp"

#include <cmath>

namespace kit {

float GlidingLevel::value() const
{
    if (jumpPending_.load(std::memory_order_acquire)) {
        return jump_.load(std::memory_order_relaxed);
    }
    return published_.load(std::memory_order_relaxed);
}

void GlidingLevel::set(float level)
{
    step_.store(1.0, std::memory_order_relaxed);
    target_.store(level, std::memory_order_relaxed);
    jump_.store(level, std::memory_order_relaxed);
    // Stored last with release, so whoever sees the flag also sees the new jump_ value.
    jumpPending_.store(true, std::memory_order_release);
}

void GlidingLevel::glide(float target, double remainingAfterOneSecond, float settleWithin, double sampleRate)
{
    double step = 1.0;
    if (sampleRate > 0 && remainingAfterOneSecond > 0 && remainingAfterOneSecond < 1) {
        // (1 - step) to the power of a second's frames leaves the asked share.
        step = -std::expm1(std::log(remainingAfterOneSecond) / sampleRate);
    }
    settle_.store(settleWithin, std::memory_order_relaxed);
    step_.store(step, std::memory_order_relaxed);
    target_.store(target, std::memory_order_relaxed);
}

void GlidingLevel::takeJump()
{
    if (jumpPending_.exchange(false, std::memory_order_acquire)) {
        current_ = jump_.load(std::memory_order_relaxed);
    }
}

bool GlidingLevel::isSilent() const
{
    // The target counts too: a glide starting from 0 has value 0 but must still be rendered to get
    // going.
    return value() == 0.0f && target() == 0.0f;
}

void GlidingLevel::render(std::uint32_t frames, float* gains)
{
    takeJump();
    const double target = target_.load(std::memory_order_relaxed);
    const double step = step_.load(std::memory_order_relaxed);
    const double settle = settle_.load(std::memory_order_relaxed);
    double level = current_;
    for (std::uint32_t i = 0; i < frames; ++i) {
        if (level != target) {
            // From 0 to 1 with step 0.5 and settle 0.1 the gains are 0.5, 0.75, 0.875, then 1.
            level += (target - level) * step;
            if (std::fabs(target - level) < settle || step >= 1.0) {
                level = target;
            }
        }
        gains[i] = static_cast<float>(level);
    }
    current_ = level;
    publish();
}

void GlidingLevel::advance(std::uint32_t frames)
{
    takeJump();
    const double target = target_.load(std::memory_order_relaxed);
    const double step = step_.load(std::memory_order_relaxed);
    const double settle = settle_.load(std::memory_order_relaxed);
    if (current_ != target) {
        // Closed form of the loop in render: three frames of step 0.5 from 0 towards 1 give 0.875.
        current_ = target - (target - current_) * std::pow(1.0 - step, static_cast<double>(frames));
        if (std::fabs(target - current_) < settle || step >= 1.0) {
            current_ = target;
        }
    }
    publish();
}

} // namespace kit
