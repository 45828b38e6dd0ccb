/*
 * Carries out starting and stopping for the real headband and for the synthetic preview. Each
 * command sets the model's switches first, and the headband commands then act on the connection
 * word the headband reports. A real start or stop ends a running preview before anything else, so
 * the two sources do not overlap.
 */
#include "velmora/eegmode/EEGModeCommands.hpp"

#include "velmora/app/AppModel.hpp"
#include "velmora/eegmode/EEGModeHeadband.hpp"

namespace velmora::EEGModeCommands {
namespace {

bool followsEEG(tessavin::WorldInputPolicy policy)
{
    return policy == tessavin::WorldInputPolicy::eeg || policy == tessavin::WorldInputPolicy::automatic;
}

bool previewRuns(const AppModel& model)
{
    // Either switch counts: the preview itself, or a sensor mode other than off.
    return model.worldInputPreview || model.sensorMode.get() != tessavin::SensorMode::off;
}

} // namespace

void startEEGMode(AppModel& model, EEGModeHeadband& headband)
{
    if (previewRuns(model)) {
        endSyntheticEEG(model, std::nullopt); // the centre brings the saved policy back at its next update
    }
    if (!model.useMuse) {
        model.useMuse = true;
    }
    // An automatic policy already follows the headband and is kept; any other becomes eeg.
    if (!followsEEG(model.worldInputPolicy)) {
        model.worldInputPolicy = tessavin::WorldInputPolicy::eeg;
    }
    const std::string state = headband.state();
    const bool underWay = state == "connected" || state == "connecting" || state == "configuring" ||
                          state == "recovering" || state == "scanning";
    // A scan begins only from a state outside this list, so a repeated start does not disturb a
    // connection or a search in progress.
    if (headband.hasHelper() && !underWay) {
        headband.scan();
    }
}

void stopEEGMode(AppModel& model, EEGModeHeadband& headband)
{
    if (previewRuns(model)) {
        endSyntheticEEG(model, std::nullopt);
    }
    if (model.worldInputPolicy.get() != tessavin::WorldInputPolicy::natural) {
        model.worldInputPolicy = tessavin::WorldInputPolicy::natural;
    }
    // A search is stopped, a link is disconnected. Exhausted recovery is tested separately,
    // because the state word may by then be none of these. The useMuse switch stays as it was.
    const std::string state = headband.state();
    if (state == "scanning") {
        headband.stopScan();
    } else if (state == "connected" || state == "connecting" || state == "configuring" ||
               state == "recovering" || headband.recoveryExhausted()) {
        headband.disconnect();
    }
}

void startSyntheticEEG(AppModel& model)
{
    model.worldPreviewFault = WorldInputPreview::Fault::clean;
    if (!followsEEG(model.worldInputPolicy)) {
        model.worldInputPolicy = tessavin::WorldInputPolicy::eeg;
    }
    // Set last, so whatever reacts to the preview starting finds the fault and the policy already
    // in place.
    model.worldInputPreview = true;
}

void endSyntheticEEG(AppModel& model, std::optional<tessavin::WorldInputPolicy> policy)
{
    model.worldInputPreview = false;
    // The sensor mode's change hands the mode to the demo engines.
    if (model.sensorMode.get() != tessavin::SensorMode::off) {
        model.sensorMode = tessavin::SensorMode::off;
    }
    // Without a policy the current one stays in force.
    if (policy && *policy != model.worldInputPolicy.get()) {
        model.worldInputPolicy = *policy;
    }
}

} // namespace velmora::EEGModeCommands
