/*
 * Turns timer firings, input arrivals and finished paints into report lines; a call with nothing
 * to report returns an empty string. Each tick is compared with the one before it, its lateness
 * goes into a histogram, and once a reporting window is full the tick returns a summary and starts
 * the next window. Input and paint work as a pair: one stores the arrival, the other answers it
 * with the first paint that began no earlier.
 */
#include "kit/desktop/ResponsivenessProbe.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>

namespace kit {
namespace {

std::unique_ptr<ResponsivenessProbe>& instance()
{
    static std::unique_ptr<ResponsivenessProbe> probe;
    return probe;
}

std::string format(const char* pattern, double a, double b = 0, double c = 0)
{
    char text[160];
    std::snprintf(text, sizeof text, pattern, a, b, c);
    return text;
}

} // namespace

ResponsivenessProbe* ResponsivenessProbe::active()
{
    return instance().get();
}

ResponsivenessProbe& ResponsivenessProbe::enable()
{
    if (!instance()) {
        instance() = std::make_unique<ResponsivenessProbe>();
    }
    return *instance();
}

std::string ResponsivenessProbe::tick(double now)
{
    if (lastTick_ >= 0) {
        // A firing that comes early counts as 0 ms late, which also keeps a negative number out of
        // the unsigned bucket index.
        const double lateMs = std::max(0.0, (now - lastTick_ - interval) * 1000.0);
        // Four buckets per millisecond: 3.1 ms gives 12.4, so bucket 12, which covers 3.0 up to
        // 3.25 ms. From 2000 ms on everything lands in bucket 8000.
        const auto bucket = std::min<std::size_t>(buckets - 1, std::size_t(lateMs * 4.0));
        ++histogram_[bucket];
        ++ticks_;
        if (lateMs >= longestMs_) {
            longestMs_ = lateMs;
            longestAt_ = now;
        }
    } else {
        // The first tick has no predecessor to be late against, so it only opens the window.
        since_ = now;
    }
    lastTick_ = now;
    if (now - since_ < reportEvery || ticks_ == 0) {
        return {};
    }
    // Built before the reset below, because the percentile reads the histogram and the tick count.
    // `lastTick_` is not reset, so a stall across the boundary still counts in the next window.
    std::string line = format("Responsiveness: main loop over %.1f s: longest late %.2f ms, p99 %.2f ms",
                              now - since_, longestMs_, percentileMs(0.99));
    line += format(" at=%.3f", longestAt_) + " ticks=" + std::to_string(ticks_);
    histogram_.fill(0);
    ticks_ = 0;
    longestMs_ = 0;
    since_ = now;
    return line;
}

double ResponsivenessProbe::percentileMs(double share) const
{
    if (ticks_ == 0) {
        return 0;
    }
    // The rank to reach, rounded up: with 150 ticks and a share of 0.99 it is 149, so one slower
    // tick may lie above the result.
    const auto wanted = std::uint64_t(std::ceil(share * double(ticks_)));
    std::uint64_t seen = 0;
    for (std::size_t bucket = 0; bucket < buckets; ++bucket) {
        seen += histogram_[bucket];
        if (seen >= wanted) {
            // The bucket's upper edge, so the percentile is never understated; the last bucket holds
            // every longer stall and has no edge of its own.
            return bucket == buckets - 1 ? longestMs_ : std::min(longestMs_, double(bucket + 1) / 4.0);
        }
    }
    return longestMs_;
}

void ResponsivenessProbe::inputArrived(std::string_view kind, double now)
{
    // While an input waits for its paint, later ones are dropped, so the reported time is that of
    // the oldest unanswered input.
    if (!inputPending_) {
        inputPending_ = true;
        inputKind_ = kind;
        inputAt_ = now;
    }
}

std::string ResponsivenessProbe::painted(double began, double now)
{
    // A paint already under way when the input came cannot show what the input changed.
    if (!inputPending_ || began < inputAt_) {
        return {};
    }
    inputPending_ = false;
    return format("Responsiveness: painted at=%.6f", now) + " after " + inputKind_ +
           format(" arrived at=%.6f", inputAt_);
}

std::string ResponsivenessProbe::worldPresented(double now)
{
    if (worldShown_) {
        return {};
    }
    worldShown_ = true;
    return format("Responsiveness: first world picture at=%.6f", now);
}

} // namespace kit
