#pragma once

// How promptly the main thread answers, for measuring the running program from outside: how late a
// frequent main-loop timer fires, when a paint finishes after input, when the world's first picture
// is shown. Off unless the program turns it on; the desktop backend drives it. Times are
// seconds of system uptime (CLOCK_MONOTONIC), the clock an outside driver reads too.
#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace kit {

class ResponsivenessProbe {
  public:
    /// The main-loop timer's period.
    static constexpr double interval = 0.005;
    /// How often the probe reports the main loop's lateness.
    static constexpr double reportEvery = 10.0;

    /// The process's probe, or null when the program did not ask for one.
    static ResponsivenessProbe* active();
    /// Turns the process's probe on (the backend does when the program asks it to).
    static ResponsivenessProbe& enable();

    /// One firing of the main-loop timer at `now`; returns a report line once `reportEvery` has passed
    /// since the last one, else an empty string.
    std::string tick(double now);
    /// Input (a pointer press, a key) reached a window at `now`.
    void inputArrived(std::string_view kind, double now);
    /// A paint that began at `began` ended at `now`: a line when input came before it began and no
    /// paint has been reported since, else empty.
    std::string painted(double began, double now);
    /// The world's picture reached a window at `now`: a line the first time, else empty.
    std::string worldPresented(double now);

    /// The longest and the 99th-percentile lateness in milliseconds since the last report.
    double longestMs() const { return longestMs_; }
    double percentileMs(double share) const;
    std::uint64_t ticks() const { return ticks_; }

  private:
    // Lateness in quarter milliseconds up to two seconds; later ones count in the last bucket. Fixed size,
    // so a tick allocates nothing.
    static constexpr std::size_t buckets = 8001;
    std::array<std::uint32_t, buckets> histogram_{};
    std::uint64_t ticks_ = 0;
    double longestMs_ = 0;
    // When the longest late tick fired, so a stall can be matched with what the log says happened then.
    double longestAt_ = 0;
    double lastTick_ = -1;
    double since_ = -1;
    bool inputPending_ = false;
    std::string inputKind_;
    double inputAt_ = 0;
    bool worldShown_ = false;
};

} // namespace kit
