#pragma once

#include <optional>

#include "tessavin/world/AuroraFeedbackState.hpp"
#include "tessavin/world/AuroraResponse.hpp"
#include "tessavin/world/WorldInputOrigin.hpp"

namespace tessavin {

// Whether the world shows the presence aurora from the live EEG trend, and how strongly: the sustained time
// grows only across consecutive elevated analysis windows at most 2.5 s apart (up to an hour), one window
// that is not elevated sets it back to 0, a change of signal origin starts over, and the aurora hides 3 s
// after the last interpretable sample. No clock: `now` is uptime seconds.
struct EEGPresenceAurora {
    static constexpr double holdSeconds = 3;
    static constexpr double fullGrowthSeconds = 300;
    static constexpr double largestWindowStep = 2.5;
    static constexpr double earliestSampleLead = 0.1;

    struct Input {
        bool allowed = false;
        std::optional<WorldInputOrigin> origin;
        std::optional<double> sampleEnd;
        std::optional<double> relativeSignal;
        bool elevated = false;

        static Input inactive() { return Input(); }
        bool operator==(const Input&) const = default;
    };

    // The EEG signal tracker kept in step with the shown values.
    struct Tracker {
        AuroraFeedbackState::Source source = AuroraFeedbackState::Source::neutral;
        double relativeSignal = 0.5;
        double sustainedSeconds = 0;
        AuroraFeedbackState::Phase phase = AuroraFeedbackState::Phase::idle;
        std::optional<double> lastSampleEnd;
        bool elevated = false;
        std::optional<double> lastValidAt;
        double cachedSignal = 0.5;
        double cachedDuration = 0;

        bool operator==(const Tracker&) const = default;
    };

    bool visible = false;
    std::optional<WorldInputOrigin> origin;
    double relativeSignal = 0.5;
    double sustainedSeconds = 0;
    Tracker tracker;
    std::optional<double> lastInterpretable;

    void update(double now, const Input& input);
    AuroraResponse response() const { return AuroraResponse::presence(relativeSignal, sustainedSeconds); }

    bool operator==(const EEGPresenceAurora&) const = default;

  private:
    bool holding(double now) const;
    bool interpretable(double now, const Input& input) const;
    void take(double now, const Input& input);
    void lose(double now, bool trackerAlreadyNeutral);
};

} // namespace tessavin
