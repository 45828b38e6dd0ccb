/*
 * Translates pipeline state into the three world inputs and a body measurement. The pipeline
 * overload gathers its facts once and passes them to the overload that holds the rules. Motion and
 * pulse need confirmed body contact, while EEG goes by a fresh stream and a known feedback trend.
 */
#include "tessavin/headband/MuseWorldInputAdapter.hpp"

#include <algorithm>

namespace tessavin::MuseWorldInputAdapter {

namespace {

// Fixed positions around a middle of 0.5, not a measured amount. Unknown shares 0.5 with similar,
// so a reader has to look at the EEG validity flag, which is false for unknown.
double relativeTrend(PhysiologyTrend feedback)
{
    switch (feedback) {
    case PhysiologyTrend::lower:
        return 0.35;
    case PhysiologyTrend::higher:
        return 0.65;
    default:
        return 0.5;
    }
}

std::optional<double> lastAccepted(const std::map<std::string, MuseStreamHealth, std::less<>>& health,
                                   std::string_view stream)
{
    // Empty both for a stream that was not seen and for one without an accepted sample in the
    // current segment.
    auto found = health.find(stream);
    return found == health.end() ? std::nullopt : found->second.lastAccepted;
}

// The earlier of the two motion streams, so the input is only as new as its staler half.
std::optional<double> motionSampleEnd(const PipelineFacts& facts)
{
    auto accel = lastAccepted(facts.health, "accel");
    auto gyro = lastAccepted(facts.health, "gyro");
    if (!accel || !gyro) {
        return std::nullopt;
    }
    return std::min(*accel, *gyro);
}

// A time after now (the clock went back) does not count as a recent arrival.
bool pulseArriving(const PipelineFacts& facts, double now)
{
    // Either optical stream is enough, since which of them a headband delivers depends on its
    // model and preset.
    for (std::string_view stream : {"ppg", "optics"}) {
        if (auto accepted = lastAccepted(facts.health, stream);
            accepted && *accepted <= now && now - *accepted < pulseArrivalWindow) {
            return true;
        }
    }
    return false;
}

} // namespace

bool bodyContactUsable(const PhysiologySnapshot& snapshot)
{
    // Unknown contact counts as no contact, unlike the pipeline's feedback check, which lets
    // unknown pass.
    return snapshot.headbandOn.value_or(false);
}

Inputs inputs(const MuseSignalPipeline& pipeline, const WorldInputIdentity& identity, bool connected,
              bool feedbackEnabled, double now)
{
    // Freshness is judged with the same now that the pulse check uses, so both refer to one
    // moment.
    PipelineFacts facts{pipeline.analyzer().snapshot(), pipeline.feedback(), pipeline.fresh("eeg", now),
                        pipeline.health()};
    return inputs(facts, identity, connected, feedbackEnabled, now);
}

Inputs inputs(const PipelineFacts& facts, const WorldInputIdentity& identity, bool connected,
              bool feedbackEnabled, double now)
{
    const auto& snapshot = facts.snapshot;
    // A lost connection makes all three inputs invalid, even if the snapshot still holds good
    // values from before.
    bool contact = connected && bodyContactUsable(snapshot);
    Inputs result;
    result.eeg = {identity, connected,
                  connected && feedbackEnabled && facts.eegFresh &&
                      facts.feedback != PhysiologyTrend::unknown,
                  relativeTrend(facts.feedback), snapshot.windowEnd};
    result.motion = {identity, connected, contact && snapshot.motion.isFresh, snapshot.motion.moving,
                     motionSampleEnd(facts)};
    result.pulse = {identity, connected, contact && snapshot.pulse.isValid && pulseArriving(facts, now),
                    snapshot.pulse.candidateBPM, snapshot.pulse.windowEnd};
    return result;
}

BiofeedbackMeasurement bodyMeasurement(const PhysiologySnapshot& snapshot, bool receiving)
{
    bool contact = bodyContactUsable(snapshot);
    bool fresh = receiving && contact && snapshot.motion.isFresh;
    std::optional<double> stillness;
    // Stillness stays empty without fresh motion, so missing data cannot be read as either moving
    // or still.
    if (fresh) {
        stillness = snapshot.motion.moving ? 0.0 : 1.0;
    }
    std::optional<std::string> reason;
    if (!snapshot.headbandOn) {
        reason = "headbandUnknown";
    } else if (!*snapshot.headbandOn) {
        reason = "headbandOff";
    } else {
        reason = "motionUnavailable";
    }
    return BiofeedbackMeasurement(fresh, std::nullopt, stillness, receiving, fresh, reason);
}

} // namespace tessavin::MuseWorldInputAdapter
