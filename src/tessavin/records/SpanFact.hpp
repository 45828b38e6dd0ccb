#pragma once

namespace tessavin {

/// A measured span of a round (never stored).
struct SpanFact {
    double seconds = 0;          ///< wall-clock length, end minus start
    bool crossedRestart = false; ///< a restart interruption lies inside the span (ends included)
    bool crossedSleep = false;   ///< a sleep interruption lies inside the span (ends included)

    friend bool operator==(const SpanFact&, const SpanFact&) = default;
};

} // namespace tessavin
