/*
 * Ties the model's values to their consequences: assigning one stores it in the defaults, updates
 * sound, world or companion, or does both. Launch installs the reactions before it reads the
 * settings, so loaded values pass through them too. Values with further effects have a reaction of
 * their own, and the rest share one helper that only stores.
 */
#include "velmora/app/AppModel.hpp"

#include <algorithm>
#include <cmath>

namespace velmora {
namespace {

// The overload follows the value's type. A plain integer would convert equally well to bool and
// double, so such a setting would not compile without an overload of its own.
void writePreference(kit::Defaults& defaults, const char* key, bool value)
{
    defaults.setBool(key, value);
}
void writePreference(kit::Defaults& defaults, const char* key, double value)
{
    defaults.setDouble(key, value);
}
// Enums are stored as text, which the matching parse function must be able to read back at the
// next launch.
template <class E>
requires std::is_enum_v<E>
void writePreference(kit::Defaults& defaults, const char* key, E value)
{
    defaults.setString(key, toString(value));
}

} // namespace

// The reaction keeps a reference to the value and the bare key pointer, so the value must be a
// member of this model and the key a string literal.
template <class T> void AppModel::storeOnChange(ModelValue<T>& value, const char* key)
{
    value.react([this, &value, key] { writePreference(*defaults_, key, value.get()); });
}

void AppModel::installReactions()
{
    // Runs for each snapshot published by a change, a save or a visibility refresh, so those
    // callers need not feed the world themselves.
    snapshot.react([this] {
        subsystems_.worldFeed->sendEcho(snapshot);
        subsystems_.keepsakes->observe(snapshot, false);
        subsystems_.worldFeed->sendGrowth(snapshot, focusGrowth);
    });
    // Only the edges reach the engine: false to true begins an intention, true to false cancels
    // it, and a repeated value does neither.
    showIntent.reactWithPrevious([this](bool previous) {
        if (showIntent && !previous) {
            engine_.beginIntention(wallNow(), uptime());
        } else if (!showIntent && previous) {
            engine_.cancelIntention();
        }
        // Closed means no draft: task, minutes and first step are dropped so the next opening
        // starts empty.
        if (!showIntent) {
            intentTaskID = std::nullopt;
            intentMinutes = std::nullopt;
            intentFirstStep = std::nullopt;
        }
    });
    // Compared with the previous value so that assigning the same one again does not switch audio
    // or publish the world.
    isWindowVisible.reactWithPrevious([this](bool previous) {
        if (isWindowVisible != previous) {
            refreshWorldVisibility();
        }
    });
    developerToolsVisible.reactWithPrevious([this](bool previous) {
        defaults_->setBool("developerToolsVisible", developerToolsVisible);
        // Switching the tools off also removes their overrides, except when they were revealed
        // during this launch.
        if (!developerToolsVisible && previous && !developerToolsRevealedThisLaunch) {
            worldCatalog = worldCatalog.get().withoutDeveloperOverrides();
            resetCloudDebug();
        }
    });
    focusGrowth.react([this] {
        defaults_->setBool("focusGrowth", focusGrowth);
        // Sent again because the growth feed depends on this switch as well as on the snapshot.
        subsystems_.worldFeed->sendGrowth(snapshot, focusGrowth);
    });
    soundEnabled.react([this] {
        switchAmbientAudio();
        defaults_->setBool("soundEnabled", soundEnabled);
    });
    soundVolume.react([this] {
        // A volume that is not finite leaves the ambient sound at its last level.
        if (std::isfinite(soundVolume.get())) {
            subsystems_.audio->setDesiredVolume(static_cast<float>(std::clamp(soundVolume.get(), 0.0, 0.5)) *
                                                0.3f);
            subsystems_.audio->updateTargets();
        }
        // The instrument takes the unscaled volume, unlike the ambient sound above.
        syncWorldInstrument();
        defaults_->setDouble("soundVolume", soundVolume);
    });
    soundscape.react([this] {
        defaults_->setString("soundscape", toString(soundscape.get()));
        updateAudio();
    });
    recordReadOnly.react([this] { subsystems_.muse->setHistoryWritesPaused(recordReadOnly); });
    worldInstrumentEnabled.react([this] { syncWorldInstrument(); });
    fullScreenBreathingGuidance.react([this] {
        defaults_->setBool("fullScreenBreathingGuidance", fullScreenBreathingGuidance);
        syncCompanion(false);
    });
    recoveryChoice.react([this] {
        defaults_->setString("recoveryChoice", recoveryChoice.get());
        syncCompanion(false);
    });
    installFeedbackObservers();

    // These need nothing here beyond being stored. Each key must match the one read at launch, or
    // the choice is lost on restart.
    storeOnChange(worldAutonomous, "worldAutonomous");
    storeOnChange(reducedMotion, "reducedMotion");
    storeOnChange(hideInterface, "hideInterface");
    storeOnChange(showTimer, "showTimer");
    storeOnChange(showMenuBarStatus, "showMenuBarStatus");
    storeOnChange(menuBarReminderEnabled, "menuBarReminderEnabled");
    storeOnChange(menuBarReminderMinutes, "menuBarReminderMinutes");
    storeOnChange(strictRest, "strictRest");
    storeOnChange(lockPausesImmediately, "lockPausesImmediately");
    storeOnChange(stopCueGlow, "stopCueGlow");
    storeOnChange(stopCueSound, "stopCueSound");
    storeOnChange(restBreathingStyle, "restBreathingStyle");
    storeOnChange(inhaleSeconds, "inhaleSeconds");
    storeOnChange(exhaleSeconds, "exhaleSeconds");
    storeOnChange(auroraFollowsFeedback, "auroraFollowsFeedback");
    storeOnChange(eyeDimScope, "eyeDimScope");
    storeOnChange(auroraManualSignal, "auroraManualSignal");
    storeOnChange(auroraManualMinutes, "auroraManualMinutes");
    storeOnChange(auroraAltitude, "auroraAltitude");
    storeOnChange(auroraSpan, "auroraSpan");
    storeOnChange(auroraFolds, "auroraFolds");
    storeOnChange(auroraChroma, "auroraChroma");
    storeOnChange(auroraFlow, "auroraFlow");
    storeOnChange(auroraRing, "auroraRing");
    storeOnChange(auroraLayers, "auroraLayers");
    storeOnChange(auroraRays, "auroraRays");
    storeOnChange(auroraIntensity, "auroraIntensity");
}

} // namespace velmora
