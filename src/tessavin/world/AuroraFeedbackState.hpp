#pragma once

#include <optional>

namespace tessavin {

/// Follows the EEG signal behind the aurora, second by second: live while fresh samples arrive during work, a
/// short afterglow at the start of a rest, neutral otherwise. No clock of its own: `at` is uptime seconds.
class AuroraFeedbackState {
  public:
    enum class Phase { work, rest, idle };
    enum class Source { neutral, live, recentWork };

    /// Seconds an elevated signal may be sustained, at most.
    static constexpr double sustainedCeiling = 3600;

    AuroraFeedbackState() = default;

    void update(double at, Phase phase, bool enabled, std::optional<double> sampleEnd,
                std::optional<double> relativeSignal, bool elevated);
    void reset() { *this = AuroraFeedbackState(); }

    Source source() const { return source_; }
    /// 0 … 1, 0.5 neutral.
    double relativeSignal() const { return relativeSignal_; }
    /// 0 … 3600.
    double sustainedSeconds() const { return sustainedSeconds_; }
    Phase phase() const { return phase_; }

    friend bool operator==(const AuroraFeedbackState&, const AuroraFeedbackState&) = default;

  private:
    void neutralTail();

    Source source_ = Source::neutral;
    double relativeSignal_ = 0.5;
    double sustainedSeconds_ = 0;
    Phase phase_ = Phase::idle;
    std::optional<double> lastSampleEnd_;
    bool elevated_ = false;
    std::optional<double> lastValidAt_;
    double cachedSignal_ = 0.5;
    double cachedDuration_ = 0;
};

} // namespace tessavin
