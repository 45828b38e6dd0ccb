#include "velmora/app/AppModel.hpp"

#include "tessavin/headband/MuseSignalPipeline.hpp"

namespace velmora {

// The demo sensor runs in step with the per-second pass; a reading like the last announces nothing.
void AppModel::updateSensorPreview(kit::Date tickNow)
{
    if (sensor_.mode() != sensorMode.get()) {
        sensor_.setMode(sensorMode.get());
    }
    const tessavin::SensorPreview preview = sensor_.tick(tickNow, uptime());
    if (!(preview == sensorPreview.get())) {
        sensorPreview = preview;
    }
}

tessavin::EEGModeInputs AppModel::eegModeInputs() const
{
    const LiveMuseModel& muse = *subsystems_.muse;
    tessavin::EEGModeInputs in;
    in.useMuse = useMuse;
    in.policy = worldInputPolicy;
    in.connection = muse.state();
    in.hasHelper = muse.hasHelper();
    in.recoveryExhausted = muse.recoveryExhausted();
    in.deviceCount = muse.deviceCount();
    in.hasLiveEEG = muse.hasLiveEEG();
    // One copy of the analysis, so every fact below comes from the same state.
    if (const tessavin::MuseSignalPipeline* pipeline = muse.signalPipeline()) {
        const tessavin::PhysiologySnapshot physiology = pipeline->analyzer().snapshot();
        in.eegAvailable = physiology.eegAvailable();
        in.signalBlocker = physiology.signalBlocker;
        in.headbandOn = physiology.headbandOn;
        in.moving = physiology.motion.moving;
        in.contact.assign(physiology.contact.begin(), physiology.contact.end());
        in.calibrationCollecting = physiology.calibration.isCollecting;
        in.calibrationSeconds = physiology.calibration.cleanSeconds;
        in.baselineReady = physiology.calibration.isReady;
        in.mind = physiology.mind.trend;
        in.focus = physiology.focus.trend;
    }
    in.synthetic = worldInputPreview || sensorMode.get() != tessavin::SensorMode::off;
    in.syntheticTrend = worldPreviewTrend;
    in.routerSource = worldInput.get().source;
    return in;
}

// The status EEG mode shows, debounced on the system uptime; published only when it changed.
void AppModel::updateEEGModeStatus()
{
    const tessavin::EEGModeStatus shown =
        eegModeDisplay_.update(tessavin::EEGModeStatus(eegModeInputs()), uptime());
    if (!(shown == eegModeStatus.get())) {
        eegModeStatus = shown;
    }
}

} // namespace velmora
