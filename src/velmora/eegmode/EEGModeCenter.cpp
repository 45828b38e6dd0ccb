/*
 * Bridges the app model and the EEG views. Once a second, and after each action, an update reads
 * the model and the headband, smooths the status through the display and publishes the values that
 * differ. Actions go the other way, to the headband or to the shared commands, and need an earlier
 * update, since that is what records the model to act on. Alongside this, the world input policy
 * is saved before a synthetic preview and given back when the preview ends or, if a run stopped in
 * between, at the next launch.
 */
#include "velmora/eegmode/EEGModeCenter.hpp"

#include "kit/foundation/Log.hpp"
#include "velmora/AppIdentity.hpp"
#include "velmora/app/AppModel.hpp"
#include "velmora/eegmode/EEGModeCommands.hpp"
#include "velmora/eegmode/EEGModeHeadband.hpp"
#include "velmora/eegmode/EEGModeSamples.hpp"

#include <algorithm>
#include <cmath>

namespace velmora {
namespace {

const kit::Log& log()
{
    static const kit::Log instance(std::string(AppIdentity::bundleIdentifier()), "eeg.mode");
    return instance;
}

std::optional<tessavin::EEGModeStatus> acceptanceSample(bool formalInstance, const kit::Environment& process)
{
    // A sample needs a development instance and both variables: without the scenes variable, the
    // EEG one has no effect.
    if (formalInstance || !process.value("VELMORA_ACCEPTANCE_SCENES").has_value()) {
        return std::nullopt;
    }
    const auto name = process.value("VELMORA_ACCEPTANCE_EEG");
    return name ? EEGModeSamples::status(*name) : std::nullopt;
}

// Halves away from zero, as the battery is shown.
std::optional<int> shownBattery(const EEGModeHeadband* headband)
{
    if (!headband) {
        return std::nullopt;
    }
    const auto level = headband->battery();
    // A level is shown only while connected, so an old reading does not linger after the link
    // drops. The finite check must come before the cast, because converting NaN or infinity to int
    // is undefined. A level of 62.5 is shown as 63.
    if (headband->state() != "connected" || !level || !std::isfinite(*level)) {
        return std::nullopt;
    }
    return static_cast<int>(std::round(*level));
}

} // namespace

EEGModeCenter::EEGModeCenter(Environment environment)
    : headband_(std::move(environment.headband)), uptimeClock_(std::move(environment.uptimeClock)),
      store_(std::move(environment.store)),
      acceptance_(acceptanceSample(environment.formalInstance, environment.process))
{
}

// The centre must already be owned by a shared_ptr when this is called; otherwise weak_from_this
// is empty and the callback does nothing. Weak pointers on both sides keep the subscription from
// prolonging either life.
void EEGModeCenter::follow(AppModel& model)
{
    // The subscription is this centre's own: it ends with the centre, and the signal ends with the model.
    followsSecond_ =
        model.secondPassed.subscribe([weakModel = model.weak_from_this(), weakCenter = weak_from_this()] {
            const auto followed = weakModel.lock();
            const auto center = weakCenter.lock();
            if (followed && center) {
                center->update(*followed);
            }
        });
}

// The saved policy lives in the instance's suite; without one (or with one that cannot be written) it is
// kept for this run only, so a development instance never leaves it where the released program reads.
std::optional<std::string> EEGModeCenter::savedPolicy() const
{
    return store_ ? store_->stringValue(policyKey) : memoryPolicy_;
}

void EEGModeCenter::savePolicy(const std::string& raw)
{
    if (!store_ || !store_->isPersistent()) {
        if (!loggedMemoryStore_) {
            loggedMemoryStore_ = true;
            log().error(
                "preferences suite unavailable; the policy before the preview is kept for this run only");
        }
    }
    // A store that cannot persist still receives the text. Memory serves only when there is no
    // store at all, the same test that reading and removing use, so all three agree on the place.
    if (store_) {
        store_->setString(policyKey, raw);
    } else {
        memoryPolicy_ = raw;
    }
}

void EEGModeCenter::removeSavedPolicy()
{
    if (store_) {
        store_->remove(policyKey);
    } else {
        memoryPolicy_.reset();
    }
}

void EEGModeCenter::restorePolicyAfterPreview(AppModel& model, bool synthetic)
{
    // Goes on in two cases: the preview ran at the last update and has now ended, or this is the
    // first update since launch and no preview runs. The second case picks up a policy left behind
    // by a run that ended during its preview.
    if ((!wasSynthetic_ && checkedLaunch_) || synthetic) {
        return;
    }
    const auto raw = savedPolicy();
    if (!raw) {
        return;
    }
    // A text that does not parse stays where it is and changes nothing.
    const auto policy = tessavin::parseWorldInputPolicy(*raw);
    if (!policy) {
        return;
    }
    // Removed before the assignment and even when the policy already matches, so that a saved text
    // is used once and cannot override a later choice by the user.
    removeSavedPolicy();
    if (model.worldInputPolicy.get() != *policy) {
        model.worldInputPolicy = *policy;
    }
}

void EEGModeCenter::update(AppModel& model)
{
    model_ = model.weak_from_this();
    const tessavin::EEGModeInputs inputs = model.eegModeInputs();
    restorePolicyAfterPreview(model, inputs.synthetic);
    // Must follow the restore step, which compares the new inputs with these flags from the
    // previous update; set earlier, they would hide the end of a preview.
    wasSynthetic_ = inputs.synthetic;
    checkedLaunch_ = true;

    const double now = uptimeClock_ ? uptimeClock_->uptime() : kit::SystemUptimeClock::shared().uptime();
    // A forced sample bypasses the display, so it appears at once and unsmoothed, and stays the
    // same on every update.
    const tessavin::EEGModeStatus shown =
        acceptance_ ? *acceptance_ : display_.update(tessavin::EEGModeStatus(inputs), now);
    assignIfChanged(status, shown);

    std::vector<EEGDeviceChoice> found;
    if (headband_) {
        for (const tessavin::MuseDevice& device : headband_->devices()) {
            found.push_back({device.id, device.name});
        }
    }
    assignIfChanged(devices, found);
    assignIfChanged(battery, shownBattery(headband_.get()));
    assignIfChanged(syntheticTrend, model.worldPreviewTrend.get());
    assignIfChanged(reducedMotion, model.reducedMotion.get());
    assignIfChanged(resting, model.snapshot.get().phase == tessavin::SessionPhase::resting);
    assignIfChanged(strictRest, model.strictRest.get());
}

std::string EEGModeCenter::headbandState() const
{
    return headband_ ? headband_->state() : std::string("none");
}

void EEGModeCenter::perform(const EEGModeAction& action)
{
    // Empty until the first update, so earlier actions are dropped. The locked pointer keeps the
    // model alive through the action and the update after it, which publishes the result without
    // waiting for the next second.
    const std::shared_ptr<AppModel> model = model_.lock();
    if (!model || model->isPreparingToExit) {
        return;
    }
    performOn(*model, action);
    update(*model);
}

void EEGModeCenter::performOn(AppModel& model, const EEGModeAction& action)
{
    using Kind = EEGModeAction::Kind;
    EEGModeHeadband* headband = headband_.get();
    switch (action.kind) {
    case Kind::connect:
        if (headband) {
            // The action carries only an identifier, so the device is looked up in the current
            // list; one that has since disappeared is not connected.
            const auto found = headband->devices();
            const auto device = std::find_if(found.begin(), found.end(), [&](const tessavin::MuseDevice& d) {
                return d.id == action.deviceID;
            });
            if (device != found.end()) {
                headband->connect(*device);
            }
        }
        break;
    case Kind::syntheticTrend:
        // A value that is not a number would pass both bounds and reach the router and the aurora.
        if (std::isfinite(action.trend)) {
            // For example, 1.4 becomes 1 and −0.2 becomes 0.
            model.worldPreviewTrend = std::clamp(action.trend, 0.0, 1.0);
        }
        break;
    case Kind::start:
        if (headband) {
            EEGModeCommands::startEEGMode(model, *headband);
        }
        break;
    case Kind::retry:
        // With the mode on, a retry repeats the whole start, including the model's settings. With
        // it off, it only scans again, and only if there is a helper.
        if (headband && status.get().modeOn) {
            EEGModeCommands::startEEGMode(model, *headband);
        } else if (headband && headband->hasHelper()) {
            headband->scan();
        }
        break;
    case Kind::stop:
        if (headband) {
            EEGModeCommands::stopEEGMode(model, *headband);
        }
        break;
    case Kind::stopScan:
        if (headband) {
            headband->stopScan();
        }
        break;
    case Kind::calibrate:
        if (headband) {
            headband->calibrate();
        }
        break;
    case Kind::chooseBridge:
        if (headband) {
            headband->chooseHelper();
        }
        break;
    case Kind::startSynthetic:
        // A preview already running keeps the policy saved when it began.
        if (!model.worldInputPreview) {
            // Saved before the preview starts, because starting may replace the policy: natural is
            // stored here and then becomes eeg.
            savePolicy(std::string(tessavin::toString(model.worldInputPolicy.get())));
        }
        EEGModeCommands::startSyntheticEEG(model);
        break;
    case Kind::endSynthetic: {
        // Read before it is removed, then handed over directly, so the update that follows finds
        // nothing left to restore. A missing or unreadable text leaves the policy as it is.
        const auto raw = savedPolicy();
        const auto policy = raw ? tessavin::parseWorldInputPolicy(*raw) : std::nullopt;
        removeSavedPolicy();
        EEGModeCommands::endSyntheticEEG(model, policy);
        break;
    }
    case Kind::openLab:
        model.showLab = true;
        // Raising the counter asks the button to close its panel as the lab opens.
        closeRequest = closeRequest + 1;
        break;
    }
}

} // namespace velmora
