/*
 * Drives the engine's render callback from the caller's own thread and collects the samples,
 * running the cycle-end callback after each piece.
 */
#include "kit/audio/OfflineAudioOutput.hpp"

#include <algorithm>

namespace kit {

namespace {
constexpr std::uint32_t cycleFrames = 512;
}

bool OfflineAudioOutput::start(double, RenderFunction render, CycleEnd afterCycle)
{
    if (failsToStart_) {
        return false;
    }
    render_ = std::move(render);
    afterCycle_ = std::move(afterCycle);
    started_ = true;
    return true;
}

void OfflineAudioOutput::stop()
{
    started_ = false;
}

OfflineAudioOutput::Samples OfflineAudioOutput::render(std::uint32_t frames)
{
    Samples samples;
    if (!started_) {
        return samples;
    }
    samples.left.resize(frames);
    samples.right.resize(frames);
    // In cycles of a real output's size, so that commands land between cycles as they would live.
    for (std::uint32_t done = 0; done < frames && started_;) {
        const std::uint32_t count = std::min(cycleFrames, frames - done);
        render_(count, samples.left.data() + done, samples.right.data() + done);
        done += count;
        if (afterCycle_) {
            afterCycle_();
        }
    }
    return samples;
}

} // namespace kit
