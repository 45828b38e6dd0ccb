/*
 * Serves the frames of a clip in turn, wrapping round at the end and stamping each with the
 * caller's time.
 */
#include "tessavin/headband/ReplayAdapter.hpp"

#include <string>

namespace tessavin {

ReplayAdapter ReplayAdapter::fromData(std::string_view bytes)
{
    auto clip = SensorReplayClip::decoded(bytes);
    SensorReplayClip::validate(clip);
    return ReplayAdapter(std::move(clip));
}

ReplayAdapter ReplayAdapter::syntheticDemo()
{
    return ReplayAdapter(SensorReplayClip::syntheticDemo());
}

SensorFrame ReplayAdapter::next(kit::Date now, double uptime)
{
    // With three blocks, the fourth call finds the cursor at 3, starts cycle 1 and serves block 0.
    // `sequence_` runs on to 4, while the stream name changes to "synthetic-replay-1".
    if (static_cast<std::size_t>(cursor_) >= clip_.frames.size()) {
        ++cycle_;
        cursor_ = 0;
    }
    const auto& block = clip_.frames[static_cast<std::size_t>(cursor_)];
    ++cursor_;
    ++sequence_;
    return SensorFrame(sequence_, now, uptime, SensorOrigin::replay, block.samples, block.demoIntensity,
                       SensorQuality::valid, std::nullopt, "synthetic-replay-" + std::to_string(cycle_),
                       clip_.sampleRateHz, block.offsetSeconds);
}

void ReplayAdapter::reset()
{
    cursor_ = 0;
    cycle_ = 0;
    sequence_ = 0;
}

} // namespace tessavin
