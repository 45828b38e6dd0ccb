#pragma once

#include "kit/ui/Path.hpp"
#include "kit/ui/View.hpp"

#include <vector>

namespace velmora {

/// The demo sensor's last second as a trace: a centre line, and the samples (oldest first) joined by
/// straight lines across the whole width, each clamped to ±1 so that a wild sample stays inside the
/// frame the host gives.
struct SignalWaveform {
    std::vector<double> samples;

    /// The trace in `bounds`: sample i of n at x = w·i/(n−1), y = h·(0.5 − 0.42·c) with c the sample
    /// clamped to [−1, 1] (a sample that is not a number counts as 0). Empty for fewer than two samples.
    static kit::Path trace(const std::vector<double>& samples, const kit::Rect& bounds);

    kit::View body() const;
    operator kit::View() const { return body(); }
};

} // namespace velmora
