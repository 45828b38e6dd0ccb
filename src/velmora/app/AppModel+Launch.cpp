/*
 * Brings the model from nothing to a running window: it opens the record, builds the session
 * engine and the world from it, restores the stored settings and then starts the tick. The opened
 * record moves into the engine, and what the engine publishes as the snapshot feeds the world and
 * the keepsakes. Order matters throughout, since reactions are installed between the first loads
 * and the settings, and later steps read what earlier ones stored. When opening fails, launch goes
 * on with a fallback record, no writer and an error text to show.
 */
#include "velmora/app/AppModel.hpp"

#include "kit/foundation/Log.hpp"
#include "tessavin/store/SessionStoreError.hpp"
#include "tessavin/world/WorldDirectorException.hpp"
#include "velmora/app/ModelSettingReads.hpp"
#include "velmora/app/ShellPreferences.hpp"

#include <algorithm>
#include <cmath>

namespace velmora {
namespace {

// The static inside is built on the first call, so no log object exists before one is needed.
const kit::Log& persistenceLog()
{
    static const kit::Log log("org.sorelle.velmora", "persistence");
    return log;
}

constexpr std::string_view reviewPrefix = "review.";

// Stands in until a stored record replaces it, and stays in use when opening throws or finds no
// record.
tessavin::SessionSnapshot fallbackRecord(kit::Date now, const kit::Calendar& calendar)
{
    return tessavin::SessionSnapshot(now, calendar, tessavin::SessionSettings(40, 8, 4));
}

} // namespace

// Expects to run once on a new model. The record comes first because the engine, the old reviews
// and the world are all built from it.
void AppModel::launch()
{
    std::optional<std::string> launchStorageText;
    tessavin::SessionSnapshot record = fallbackRecord(wallNow(), calendar_);
    openRecordAtLaunch(launchStorageText, record);
    // Read before the record is moved into the engine; the imported reviews are dated with it.
    const kit::Date recordUpdatedAt = record.lastUpdated;

    engine_ = tessavin::SessionEngine(std::move(record), calendar_);
    engine_.restoreAfterLaunch(wallNow(), uptime());
    importOldReviews(recordUpdatedAt);
    // The seed is always drawn, so the launch's draws do not depend on the record.
    const std::uint64_t freshSeed = randomSeed();
    adoptWorld(engine_.snapshot().ecosystem, freshSeed);

    // Set without a reaction, as this only repeats what the defaults already hold.
    worldInputPolicy.setWithoutReaction(ModelSettingReads::textEnum(*defaults_, "worldInputPolicy",
                                                                    &tessavin::parseWorldInputPolicy,
                                                                    tessavin::WorldInputPolicy::natural));
    installReactions();
    installWorldObservers();
    // Assigned after the reactions are installed, so the loaded state reaches the world feed and
    // the keepsakes through the same path as later changes.
    snapshot = engine_.snapshot();
    storageError = launchStorageText;
    // The read-only flag was set before any reaction existed, so the headband history has to be
    // told by hand here.
    subsystems_.muse->setHistoryWritesPaused(recordReadOnly);
    // Edited as a copy and assigned whole, so observers see one change. The ecosystem is switched
    // on at launch whatever the catalog said before.
    WorldCatalogSettings catalog = worldCatalog;
    catalog.ecosystemEnabled = true;
    worldCatalog = catalog;
    subsystems_.muse->setFeedbackEnabled(feedbackGate().eegFeedbackEnabled());

    // Must precede the protection handlers: they configure focus protection with the rules read
    // here, which are stored without a reaction.
    readSettings();
    installProtectionHandlers();
    mirrorNotificationState();

    subsystems_.notifications->restoreEnabledPreference(
        ModelSettingReads::boolRead(*defaults_, "returnNotifications"),
        holdingWeakly([](AppModel& model) { model.syncCompanion(true); }));

    subsystems_.worldFeed->send(worldDirector_.state());
    subsystems_.worldFeed->sendEcho(snapshot);
    // With no record path the folder stays empty, and the keepsakes are started with that.
    const std::filesystem::path recordFolder =
        recordURL_ ? recordURL_->parent_path() : std::filesystem::path();
    subsystems_.keepsakes->start(recordFolder, writer_ != nullptr, snapshot);
    subsystems_.worldFeed->sendGrowth(snapshot, focusGrowth);

    // Started after the record, world and settings are in place, so a tick finds a complete model.
    // Without a timer hook no ticks are scheduled.
    if (startTimer_) {
        startTimer_(0.5, 0.1, holdingWeakly([](AppModel& model) { model.tick(); }));
    }
    installSystemEvents();
    observeWithPublishTelemetry();
}

void AppModel::observeWithPublishTelemetry()
{
    if (publishTelemetry_) {
        publishTelemetry_->observe(willChange);
    }
}

// Fills the two arguments only where there is something to say: the record keeps its fallback
// unless one was read, and the text stays empty unless opening threw.
void AppModel::openRecordAtLaunch(std::optional<std::string>& launchStorageText,
                                  tessavin::SessionSnapshot& record)
{
    try {
        RecordOpening opening = SessionWriter::open(*recordURL_, writerEnvironment_);
        if (opening.record) {
            record = std::move(*opening.record);
        }
        recoveryNotice = opening.notice;
        if (opening.isWritable()) {
            writer_ = std::move(opening.writer);
        } else {
            // Another holder keeps the record, so this window shows it without a writer. The
            // primary bytes are kept because a later claim of the record needs them.
            recordReadOnly.setWithoutReaction(true);
            readOnlyPrimaryBytes_ = std::move(opening.primaryBytes);
        }
    } catch (const tessavin::SessionStoreError& error) {
        // The log gets a short label only, while the full description goes to the window. The
        // writer stays null, which later sends a retry to reopening.
        persistenceLog().error("record not loaded at launch: " + error.logLabel());
        launchStorageText = unreadableRecordText(error.description());
    } catch (const std::exception& error) {
        persistenceLog().error("record not loaded at launch: io");
        launchStorageText = unreadableRecordText(error.what());
    }
}

// Copies evening reviews kept in the defaults into the engine. The old entries are left where they
// are, so this runs over them at each launch and relies on the day check to add nothing twice.
void AppModel::importOldReviews(kit::Date recordUpdatedAt)
{
    for (const std::string& key : defaults_->keys()) {
        if (!key.starts_with(reviewPrefix)) {
            continue;
        }
        const std::string dayKey = key.substr(reviewPrefix.size());
        // The prefix has 7 characters, so only keys of exactly 17 characters pass.
        if (dayKey.size() != 10) {
            continue;
        }
        const auto& reviews = engine_.snapshot().eveningReviews;
        // A review already in the record wins over the old entry for the same day.
        if (std::any_of(reviews.begin(), reviews.end(), [&](const auto& r) { return r.dayKey == dayKey; })) {
            continue;
        }
        const auto entry = defaults_->objectValue(key);
        if (!entry) {
            continue;
        }
        // A score of 4 is taken; 4.5, the text "4" or a missing score gives no rating, and the
        // review is still imported.
        std::optional<std::int64_t> rating;
        if (auto score = entry->find("score"); score != entry->end() && score->is_number_integer()) {
            rating = score->get<std::int64_t>();
        }
        std::string note;
        if (auto text = entry->find("note"); text != entry->end() && text->is_string()) {
            note = text->get<std::string>();
        }
        engine_.saveEveningReview(tessavin::EveningReview::make(
            dayKey, rating, std::nullopt, std::nullopt, std::nullopt, std::nullopt, note, recordUpdatedAt));
    }
}

// Accepts the stored world if the director can be built from it, otherwise grows one from the
// seed. Other exception types pass through to the caller.
void AppModel::adoptWorld(const std::optional<tessavin::WorldEcosystemState>& stored, std::uint64_t freshSeed)
{
    std::optional<tessavin::WorldDirector> accepted;
    if (stored) {
        try {
            accepted.emplace(*stored);
        } catch (const tessavin::WorldDirectorException&) {
            // A sea the director refuses is replaced by a new one; the next save stores it.
        }
    }
    worldDirector_ = accepted ? std::move(*accepted) : tessavin::WorldDirector(freshSeed, launchLimits());
    // The published state and the engine's copy both come from the director, so the next save
    // writes the world that is shown.
    ecosystem = worldDirector_.state();
    engine_.setEcosystem(worldDirector_.state());
}

void AppModel::readSettings()
{
    using namespace ModelSettingReads;
    const kit::Defaults& d = *defaults_;
    useMuse = boolRead(d, "useMuse");
    eyeDimScope = textEnum(d, "eyeDimScope", &tessavin::parseEyeDimScope, tessavin::EyeDimScope::rest);
    reducedMotion = boolRead(d, "reducedMotion");
    const ShellPreferences shell = ShellPreferences::load(d);
    hideInterface = shell.hideInterface;
    developerToolsVisible = shell.developerToolsVisible;
    showTimer = boolOr(d, "showTimer", true);
    showMenuBarStatus = boolOr(d, "showMenuBarStatus", true);
    menuBarReminderEnabled = boolOr(d, "menuBarReminderEnabled", true);
    menuBarReminderMinutes = numberOr(d, "menuBarReminderMinutes", 5, 1, 60);
    strictRest = boolRead(d, "strictRest");
    lockPausesImmediately = boolRead(d, "lockPausesImmediately");
    stopCueGlow = boolOr(d, "stopCueGlow", true);
    stopCueSound = boolRead(d, "stopCueSound");
    fullScreenBreathingGuidance = boolOr(d, "fullScreenBreathingGuidance", true);
    restBreathingStyle =
        textEnum(d, "restBreathingStyle", &parseRestBreathingStyle, RestBreathingStyle::aurora);
    // Both lengths are read before either is assigned, so nothing set off by the first assignment
    // can affect the second reading.
    const double inhale = numberOr(d, "inhaleSeconds", 4, 2, 10);
    const double exhale = numberOr(d, "exhaleSeconds", 6, 2, 10);
    inhaleSeconds = inhale;
    exhaleSeconds = exhale;
    auroraFollowsFeedback = boolOr(d, "auroraFollowsFeedback", true);
    focusGrowth = boolOr(d, "focusGrowth", true);
    auroraManualSignal = unit(d, "auroraManualSignal", 0.5);
    auroraManualMinutes = numberOr(d, "auroraManualMinutes", 0, 0, 60);
    auroraAltitude = unit(d, "auroraAltitude", 0.5);
    auroraSpan = unit(d, "auroraSpan", 0.5);
    auroraFolds = unit(d, "auroraFolds", 0.5);
    auroraChroma = unit(d, "auroraChroma", 0.7);
    auroraFlow = unit(d, "auroraFlow", 0.5);
    auroraRing = unit(d, "auroraRing", 0.85);
    auroraLayers = unit(d, "auroraLayers", 0.75);
    auroraRays = unit(d, "auroraRays", 0.5);
    auroraIntensity = numberOr(d, "auroraIntensity", 1, 0, 2);
    soundVolume = numberOr(d, "soundVolume", 0.25, 0, 0.5);
    soundscape = textEnum(d, "soundscape", &parseAmbientSoundscape, AmbientSoundscape::dazir);
    // Same scaling as the volume reaction, and the two must stay in step: 0.25 becomes 0.075, and
    // the top, 0.5, becomes 0.15. The finite check is needed because a clamp lets NaN through.
    if (std::isfinite(soundVolume.get())) {
        subsystems_.audio->setDesiredVolume(static_cast<float>(std::clamp(soundVolume.get(), 0.0, 0.5)) *
                                            0.3f);
        subsystems_.audio->updateTargets();
    }
    worldAutonomous = boolOr(d, "worldAutonomous", true);
    subsystems_.worldInstrument->setOnReady(
        holdingWeakly([](AppModel& model) { model.worldInstrumentReady = true; }));
    recoveryChoice = d.stringValue("recoveryChoice").value_or("walk");
    // Missing data leaves the rules as they are, and so does data that cannot be decoded, which is
    // also logged.
    if (auto data = d.dataValue("protectionRules")) {
        if (auto rules = FocusProtectionRules::decode(*data)) {
            protectionRules.setWithoutReaction(std::move(*rules));
        } else {
            persistenceLog().error("focus protection rules unreadable (" + rules.reason() +
                                   "); protection starts from its defaults");
        }
    }
}

} // namespace velmora
