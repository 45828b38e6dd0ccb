/*
 * Condenses the facts of one tick into a single state through chains of early returns, where the
 * first matching condition wins and the order of the checks sets the priority. The constructor
 * deals with synthetic data first; otherwise connectionState weighs the setting, the policy and
 * the connection text, and hands over to connectedState only for "connected". The step, animation
 * and progress queries depend on nothing but the finished state.
 */
#include "tessavin/headband/EEGModeStatus.hpp"

#include <algorithm>
#include <cmath>

namespace tessavin {

namespace {

using Kind = EEGModeState::Kind;

bool drivesWorld(WorldInputPolicy policy)
{
    return policy == WorldInputPolicy::eeg || policy == WorldInputPolicy::automatic;
}

double finiteOr(double value, double fallback)
{
    return std::isfinite(value) ? value : fallback;
}

// Gaps, stale data and warming up leave the calibration on display, while a blocker such as poor
// contact or an artifact replaces it with a signal problem.
bool interruptsCalibration(PhysiologySignalBlocker blocker)
{
    return blocker != PhysiologySignalBlocker::none && blocker != PhysiologySignalBlocker::warmingUp &&
           blocker != PhysiologySignalBlocker::streamGap && blocker != PhysiologySignalBlocker::stale;
}

EEGModeState connectedState(const EEGModeInputs& inputs)
{
    if (!inputs.hasLiveEEG) {
        return EEGModeState::signal(EEGSignalIssue::waitingData);
    }
    // Only a definite false counts as taken off; an empty value means unknown and passes on to the
    // next checks.
    if (inputs.headbandOn == false) {
        return EEGModeState::signal(EEGSignalIssue::headbandOff);
    }
    if (inputs.calibrationCollecting) {
        // A baseline that is ready goes live at once, even while the collecting flag is still set.
        if (inputs.eegAvailable && inputs.baselineReady) {
            return EEGModeState::live(inputs.mind, inputs.focus);
        }
        if (!inputs.eegAvailable && interruptsCalibration(inputs.signalBlocker)) {
            return EEGModeState::signal(signalIssue(inputs.signalBlocker));
        }
        // The finite check has to come first, because std::clamp passes NaN through. A value of 40
        // becomes 32, while NaN or infinity becomes 0.
        double seconds =
            std::clamp(finiteOr(inputs.calibrationSeconds, 0), 0.0, EEGModeStatus::requiredBaselineSeconds);
        return EEGModeState::calibrating(seconds);
    }
    if (!inputs.eegAvailable) {
        return EEGModeState::signal(signalIssue(inputs.signalBlocker));
    }
    if (!inputs.baselineReady) {
        return EEGModeState::plain(Kind::needsBaseline);
    }
    return EEGModeState::live(inputs.mind, inputs.focus);
}

bool quietConnection(const std::string& connection)
{
    return connection == "idle" || connection == "ready" || connection == "disconnected" ||
           connection == "unavailable" || connection == "needsUpdate";
}

EEGModeState connectionState(const EEGModeInputs& inputs)
{
    bool eegPolicy = drivesWorld(inputs.policy);
    const auto& connection = inputs.connection;
    if (!inputs.useMuse) {
        return EEGModeState::plain(eegPolicy ? Kind::ready : Kind::off);
    }
    if (!eegPolicy && inputs.policy != WorldInputPolicy::natural) {
        return EEGModeState::plain(Kind::off);
    }
    // Under the natural policy a quiet connection shows nothing, unless recovery has been
    // exhausted. An "idle" connection is therefore off here, but ready under a policy that drives
    // the world.
    if (!eegPolicy && quietConnection(connection) && !inputs.recoveryExhausted) {
        return EEGModeState::plain(Kind::off);
    }
    if (!inputs.hasHelper) {
        return EEGModeState::plain(Kind::noBridge);
    }
    if (connection == "scanning") {
        // The scan asks for a choice as soon as one device has been found.
        return inputs.deviceCount > 0 ? EEGModeState::choosingDevice(inputs.deviceCount)
                                      : EEGModeState::plain(Kind::scanning);
    }
    if (connection == "connecting" || connection == "configuring") {
        return EEGModeState::plain(Kind::connecting);
    }
    if (connection == "recovering") {
        return EEGModeState::plain(Kind::recovering);
    }
    if (connection == "needsUpdate") {
        return EEGModeState::unavailable(EEGUnavailableReason::needsUpdate);
    }
    if (connection == "unavailable") {
        return EEGModeState::unavailable(EEGUnavailableReason::bridgeFailed);
    }
    if (connection == "disconnected") {
        return EEGModeState::plain(inputs.recoveryExhausted ? Kind::disconnected : Kind::ready);
    }
    if (connection == "connected") {
        return connectedState(inputs);
    }
    // Reached by "idle", "ready" and any text not matched above.
    return EEGModeState::plain(Kind::ready);
}

} // namespace

EEGSignalIssue signalIssue(PhysiologySignalBlocker blocker)
{
    switch (blocker) {
    case PhysiologySignalBlocker::contact:
        return EEGSignalIssue::contact;
    case PhysiologySignalBlocker::sdkQuality:
    case PhysiologySignalBlocker::invalidSamples:
        return EEGSignalIssue::noisy;
    case PhysiologySignalBlocker::artifact:
        return EEGSignalIssue::motion;
    case PhysiologySignalBlocker::streamGap:
    case PhysiologySignalBlocker::stale:
        return EEGSignalIssue::gap;
    // No blocker can still meet unavailable EEG, so this case needs an answer too and reads as
    // settling.
    case PhysiologySignalBlocker::none:
    case PhysiologySignalBlocker::warmingUp:
        break;
    }
    return EEGSignalIssue::settling;
}

EEGModeStatus::EEGModeStatus(const EEGModeInputs& inputs)
{
    bool eegPolicy = drivesWorld(inputs.policy);
    modeOn = eegPolicy;
    // Returning here keeps the headband setting and connection from affecting a synthetic status,
    // whose contacts stay unknown.
    if (inputs.synthetic) {
        state = EEGModeState::synthetic(std::clamp(finiteOr(inputs.syntheticTrend, 0.5), 0.0, 1.0));
        source = EEGModeSource::synthetic;
        worldResponding = eegPolicy && inputs.routerSource == WorldInputSource::previewEEG;
        return;
    }
    state = connectionState(inputs);
    if (inputs.useMuse && inputs.connection == "connected") {
        // The target holds exactly four contacts; a list of another length would overrun or half
        // fill it, so it is ignored and the contacts stay unknown.
        if (inputs.contact.size() == 4) {
            std::copy(inputs.contact.begin(), inputs.contact.end(), contact.begin());
        }
        source = inputs.hasLiveEEG ? EEGModeSource::live : EEGModeSource::none;
        // The policy alone is not enough: the router must already be taking its input from the EEG
        // source.
        worldResponding = eegPolicy && inputs.routerSource == WorldInputSource::eegExperimental;
    }
}

EEGModeStep EEGModeStatus::step() const
{
    switch (state.kind) {
    case Kind::signal:
        return EEGModeStep::wear;
    case Kind::calibrating:
    case Kind::needsBaseline:
        return EEGModeStep::baseline;
    case Kind::live:
    case Kind::synthetic:
        return EEGModeStep::respond;
    // Everything without a usable connection lands here, including off, unavailable and
    // disconnected.
    default:
        return EEGModeStep::connect;
    }
}

bool EEGModeStatus::animates() const
{
    switch (state.kind) {
    case Kind::scanning:
    case Kind::connecting:
    case Kind::recovering:
    // Choosing a device still counts as activity, since this state arises only while the
    // connection is scanning.
    case Kind::choosingDevice:
    case Kind::calibrating:
        return true;
    default:
        return false;
    }
}

std::optional<double> EEGModeStatus::baselineProgress() const
{
    // A missing baseline that is not being collected gives no progress rather than 0. With 8 s
    // collected the result is 8 / 32 = 0.25.
    if (state.kind != Kind::calibrating) {
        return std::nullopt;
    }
    return state.seconds / requiredBaselineSeconds;
}

} // namespace tessavin
