#pragma once

#include <cstdint>
#include <string_view>

#include "kit/foundation/Date.hpp"
#include "tessavin/headband/SensorFrame.hpp"
#include "tessavin/headband/SensorReplayClip.hpp"

namespace tessavin {

// Plays a validated clip one block per call, forever in loops; each loop is a stream of its own, so the
// quality gate starts over at every loop.
class ReplayAdapter {
  public:
    // Decodes and validates; throws kit::JsonDecodingError or SensorReplayError.
    static ReplayAdapter fromData(std::string_view bytes);
    // The built-in demo clip, taken without validation.
    static ReplayAdapter syntheticDemo();

    SensorFrame next(kit::Date now, double uptime);
    void reset();

    const SensorReplayClip& clip() const { return clip_; }
    int cursor() const { return cursor_; }
    int cycle() const { return cycle_; }
    std::uint64_t sequence() const { return sequence_; }

  private:
    explicit ReplayAdapter(SensorReplayClip clip) : clip_(std::move(clip)) {}

    SensorReplayClip clip_;
    int cursor_ = 0;
    int cycle_ = 0;
    std::uint64_t sequence_ = 0;
};

} // namespace tessavin
