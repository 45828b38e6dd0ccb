/*
 * Answers each feedback question from the gate's fields, with liveEEG() as the shared test. The
 * aurora, the eye dimming and the EEG entry of sources() all pass through it, so synthetic input
 * or a policy without EEG turns all three off together. condition() does not use it: it depends on
 * previewing, museInUse and policy, so it can name a condition while no source acts.
 */
#include "tessavin/world/WorldFeedbackGate.hpp"

namespace tessavin {

bool WorldFeedbackGate::eegFeedbackEnabled() const
{
    return policy == WorldInputPolicy::eeg || policy == WorldInputPolicy::automatic;
}

bool WorldFeedbackGate::liveEEG() const
{
    return eegFeedbackEnabled() && museInUse && !syntheticInput;
}

bool WorldFeedbackGate::auroraFollowsEEG() const
{
    return auroraFollowsFeedback && liveEEG() && phase == Phase::work;
}

bool WorldFeedbackGate::eyeDimArmed() const
{
    bool scopeAllows = false;
    switch (eyeDimScope) {
    case EyeDimScope::off:
        scopeAllows = false;
        break;
    case EyeDimScope::rest:
        scopeAllows = phase == Phase::rest;
        break;
    case EyeDimScope::restAndWork:
        scopeAllows = phase == Phase::rest || phase == Phase::work;
        break;
    }
    // The eyes count as EEG here: under the body policy this stays false even when scope and
    // reference both fit.
    return liveEEG() && eyeReferenceReady && scopeAllows;
}

double WorldFeedbackGate::eyeDim() const
{
    return eyeDimArmed() && eyesClosedEstimate ? 1.0 : 0.0;
}

BiofeedbackCondition WorldFeedbackGate::condition() const
{
    // A running preview wins over everything else, and without a headband in use the policy is not
    // consulted.
    if (previewing) {
        return BiofeedbackCondition::preview;
    }
    if (!museInUse) {
        return BiofeedbackCondition::off;
    }
    switch (policy) {
    case WorldInputPolicy::natural:
        return BiofeedbackCondition::off;
    case WorldInputPolicy::eeg:
        return BiofeedbackCondition::on;
    case WorldInputPolicy::body:
        return BiofeedbackCondition::body;
    case WorldInputPolicy::automatic:
        return BiofeedbackCondition::automatic;
    }
    return BiofeedbackCondition::off;
}

std::vector<WorldFeedbackSource> WorldFeedbackGate::sources(WorldInputSource routerSource,
                                                            bool auroraFromEEG) const
{
    std::vector<WorldFeedbackSource> acting;
    // The aurora can bring in the EEG while the router has chosen the body, so under the automatic
    // policy both can be listed.
    if (liveEEG() && (routerSource == WorldInputSource::eegExperimental || auroraFromEEG)) {
        acting.push_back(WorldFeedbackSource::eeg);
    }
    const bool bodyPolicy = policy == WorldInputPolicy::body || policy == WorldInputPolicy::automatic;
    if (bodyPolicy && museInUse && !syntheticInput && routerSource == WorldInputSource::body) {
        acting.push_back(WorldFeedbackSource::body);
    }
    if (eyeDimArmed()) {
        acting.push_back(WorldFeedbackSource::eyes);
    }
    return acting;
}

} // namespace tessavin
