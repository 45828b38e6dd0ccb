#pragma once

#include <optional>

namespace tessavin {

// Brings a lost headband back without the user: after a failure it waits 2, 4, then 8 s, restarts the
// bridge, scans for the remembered headband and connects again; a fourth failure in a row gives up, and
// 30 s of EEG without a gap above 2 s earn the three attempts back. It has no clock: every operation takes
// the current uptime in seconds, and `poll` says which one action is due now.
class MuseConnectionRecovery {
  public:
    enum class Phase { stopped, connecting, streaming, waiting, releasing, scanning };
    enum class Action { none, discover, timeout, streamStalled };

    static constexpr double connectTimeout = 40.0;
    static constexpr double scanTimeout = 12.0;
    static constexpr double releaseTimeout = 5.0;
    static constexpr double stallAfter = 12.0;
    static constexpr double stableRun = 30.0;
    static constexpr double largestGap = 2.0;
    static constexpr int maximumAttempts = 3;

    void begin(double now);
    void connecting(double now);
    void discoveryStarted(double now);
    void connected(double now);
    void sample(double arrival);
    void failed(double now);
    void stop();
    Action poll(double now);

    Phase phase() const { return phase_; }
    int attempts() const { return attempts_; }
    int interruptions() const { return interruptions_; }
    std::optional<double> due() const { return due_; }
    std::optional<double> connectedAt() const { return connectedAt_; }
    std::optional<double> deadline() const { return deadline_; }

  private:
    void enterConnecting(double now);
    void forgetStreamTimes();

    Phase phase_ = Phase::stopped;
    int attempts_ = 0;
    int interruptions_ = 0;
    std::optional<double> due_;
    std::optional<double> connectedAt_;
    std::optional<double> lastSample_;
    std::optional<double> stableSince_;
    std::optional<double> deadline_;
};

} // namespace tessavin
