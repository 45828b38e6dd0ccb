/*
 * Keeps notifications, focus protection and their settings in step with the session. syncCompanion
 * is the centre: it hands protection a new presentation when something in it differs, and replans
 * the notifications when the companion key differs. Changes that these comparisons cannot see,
 * such as edited rules or a new permission, pass force. Callbacks from services hold the model
 * weakly and do nothing once it is gone.
 */
#include "velmora/app/AppModel.hpp"

#include "kit/desktop/services/DesktopEntries.hpp"
#include "velmora/AppIdentity.hpp"
#include "velmora/l10n/L10n.hpp"

#include <cmath>

namespace velmora {

// The settings sheet reads the model: whatever turns the notifications on or off (the user's request and
// the service's answer, the restore at launch, a failure to schedule) shows there, not only a turn-off.
void AppModel::mirrorNotificationState()
{
    ReturnNotifications& notifications = *subsystems_.notifications;
    // The present values are copied first and the subscriptions carry later changes. The returned
    // handles are kept in members alongside the model.
    notificationsEnabled = notifications.isEnabled.get();
    notificationStatus = notifications.status.get();
    notificationsOn_ = notifications.isEnabled.subscribe([weak = weakSelf()](bool on) {
        if (auto model = weak.lock()) {
            model->notificationsEnabled = on;
        }
    });
    notificationText_ = notifications.status.subscribe([weak = weakSelf()](const std::string& text) {
        if (auto model = weak.lock()) {
            model->notificationStatus = text;
        }
    });
}

void AppModel::enableNotifications()
{
    using Answer = ReturnNotifications::PermissionAnswer;
    subsystems_.notifications->enableFromUserAction([weak = weakSelf()](Answer answer) {
        auto model = weak.lock();
        // An overtaken request says nothing about what the user wants now: storing its "no" would turn
        // notifications off at the next launch while they are on in this one.
        if (!model || answer == Answer::superseded) {
            return;
        }
        // Only a granted answer is stored as on. The forced sync then plans notifications for a
        // phase already running, whose key has not changed.
        model->defaults_->setBool("returnNotifications", answer == Answer::granted);
        model->syncCompanion(true);
    });
}

void AppModel::disableNotifications()
{
    defaults_->setBool("returnNotifications", false);
    subsystems_.notifications->disable();
    notificationsEnabled = false;
    notificationStatus = "通知未开启";
}

void AppModel::saveProtectionRules()
{
    // The rules are normalized before they are stored and handed over, so the saved copy and the
    // active one agree. The sync is forced because the rules are not part of either comparison.
    protectionRules = protectionRules.get().normalized();
    defaults_->setData("protectionRules", protectionRules.get().encode());
    subsystems_.protection->configure(protectionRules);
    syncCompanion(true);
}

} // namespace velmora

namespace velmora {
namespace {

using tessavin::SessionPhase;

std::string idText(const std::optional<kit::UUID>& id)
{
    return id ? id->uuidString() : std::string();
}

// Returning, resetting and ended share the word idle, so a move between them does not by itself
// change the companion key.
std::string phaseWord(SessionPhase phase)
{
    switch (phase) {
    case SessionPhase::working:
    case SessionPhase::wrapUp:
        return "work";
    case SessionPhase::resting:
        return "rest";
    case SessionPhase::paused:
        return "paused";
    default:
        return "idle";
    }
}

} // namespace

double AppModel::progress() const
{
    return snapshot.get().dailyProgress();
}

std::optional<std::string> AppModel::protectionScope() const
{
    const auto& record = snapshot.get();
    std::optional<SessionPhase> phase = record.phase;
    // A pause keeps the scope of the phase it interrupted: a work round paused and resumed stays
    // "work:" plus the same session ID.
    if (phase == SessionPhase::paused) {
        phase = record.previousPhase;
    }
    if (phase == SessionPhase::working || phase == SessionPhase::wrapUp) {
        if (record.sessionID) {
            return "work:" + record.sessionID->uuidString();
        }
    } else if (phase == SessionPhase::resting) {
        // A rest without its own ID borrows the session's; with neither there is no scope.
        if (const auto id = record.restID ? record.restID : record.sessionID) {
            return "rest:" + id->uuidString();
        }
    }
    return std::nullopt;
}

// Unlike the scope, the phase turns idle during a pause, and also while the system is asleep.
FocusProtectionPhase AppModel::protectionPhase() const
{
    if (!isSystemAwake) {
        return FocusProtectionPhase::idle;
    }
    switch (snapshot.get().phase) {
    case SessionPhase::working:
    case SessionPhase::wrapUp:
        return FocusProtectionPhase::working;
    case SessionPhase::resting:
        return FocusProtectionPhase::resting;
    default:
        return FocusProtectionPhase::idle;
    }
}

// Gathers everything protection shows into one value, so syncCompanion can compare it whole with
// the last one handed over. A field added here also takes part in that comparison.
ProtectionPresentationValues AppModel::protectionValues(double remaining) const
{
    const auto& record = snapshot.get();
    ProtectionPresentationValues values;
    // NaN, infinite and negative times become 0.
    values.remainingSeconds = std::isfinite(remaining) && remaining >= 0 ? remaining : 0;
    values.recoveryPrompt = recoveryPrompt();
    values.breathingEpoch = breathingEpoch();
    values.breathingStyle = restBreathingStyle;
    values.inhaleSeconds = inhaleSeconds;
    values.exhaleSeconds = exhaleSeconds;
    values.breathingRequested =
        RestGuidanceRules::resolve(recoveryChoice.get(), fullScreenBreathingGuidance) ==
        RestGuidance::breathing;
    values.reducedMotion = effectiveReducedMotion();
    values.worldProgress = progress();
    values.worldRichness = richness();
    values.aurora = auroraScene();
    values.canPostponeRest = engine_.canPostponeRest(wallNow(), uptime());
    // A standalone rest gets no next step, since it does not follow a work round.
    if (record.phase == SessionPhase::resting && !record.isStandaloneRest()) {
        values.nextStep = record.nextStep;
    }
    return values;
}

// Identifies the stretch that notifications are planned for. Time left is not part of it, so the
// plan is not rebuilt each second, while falling asleep or waking changes the last part and does
// trigger a new plan.
std::string AppModel::companionKey() const
{
    const auto& record = snapshot.get();
    return phaseWord(record.phase) + idText(record.sessionID) + idText(record.restID) +
           (isSleeping_ ? "false" : "true");
}

// Only a pause caused by sleep or a locked screen gets an anchor. The session and the moment the
// pause began are both in it, so a later pause of the same round can be told apart.
std::optional<std::string> AppModel::stillPausedAnchor() const
{
    const auto& record = snapshot.get();
    const bool pausedByAbsence = record.pauseCause == tessavin::PauseCause::sleep ||
                                 record.pauseCause == tessavin::PauseCause::screenLock;
    if (record.phase != SessionPhase::paused || !pausedByAbsence || !record.phaseEnteredAt) {
        return std::nullopt;
    }
    return StillPausedReminder::anchorFor(idText(record.sessionID), *record.phaseEnteredAt);
}

// The two comparisons are separate: a ticking timer alters the protection values each second but
// not the key, so panels keep up while the notifications stay as planned.
void AppModel::syncCompanion(bool force)
{
    const double remaining = engine_.remainingSeconds(wallNow(), uptime()).value_or(0);
    auto& protection = *subsystems_.protection;
    // Each second's sync while nothing moves (an idle, hidden program) hands protection nothing: it would
    // only republish the same presentation and check its panels again.
    auto handed = std::make_tuple(protectionPhase(), protectionScope(), protectionValues(remaining));
    if (force || handed != lastProtection_) {
        protection.update(std::get<0>(handed), std::get<1>(handed), std::get<2>(handed));
        lastProtection_ = std::move(handed);
    }
    protection.setRestPresentation(
        RestGuidanceRules::resolve(recoveryChoice.get(), fullScreenBreathingGuidance), recoveryChoice,
        showTimer);
    const std::string key = companionKey();
    if (!force && key == lastCompanionKey_) {
        return;
    }
    lastCompanionKey_ = key;
    planReturnNotifications(remaining);
}

void AppModel::planReturnNotifications(double remaining)
{
    using Kind = ReturnNotifications::Kind;
    auto& notifications = *subsystems_.notifications;
    // Pending notifications are cancelled before new ones are scheduled, so a replan does not
    // leave an old end time waiting beside the new one.
    notifications.cancelPending(true);
    const auto phase = snapshot.get().phase;
    // The end of work is not announced while the system sleeps, but the end of a rest still is.
    if ((phase == SessionPhase::working || phase == SessionPhase::wrapUp) && !isSleeping_) {
        notifications.schedule(Kind::workEnded, remaining);
    } else if (phase == SessionPhase::resting) {
        notifications.schedule(Kind::restEnded, remaining);
    }
    // The plan takes the previous reminder and returns the one to keep, so the result must be
    // stored for the next call. Withdrawing comes before scheduling, or it could remove the
    // reminder just set.
    const auto plan = StillPausedReminder::plan(stillPausedReminder_, stillPausedAnchor(), isSleeping_,
                                                menuBarReminderMinutes, wallNow());
    stillPausedReminder_ = plan.reminder;
    if (plan.withdraw) {
        notifications.withdraw(Kind::stillPaused);
    }
    if (plan.scheduleAfter) {
        notifications.schedule(Kind::stillPaused, *plan.scheduleAfter);
    }
}

void AppModel::chooseBlockedApplications()
{
    kit::OpenPanelOptions options;
    options.title = L10n::text("选择工作期间暂时屏蔽的应用");
    options.extensions = {"desktop"};
    options.allowsMultiple = true;
    options.folder = subsystems_.applications->chooserFolder();
    subsystems_.filePanels->runOpen(
        std::nullopt, options, [weak = weakSelf()](std::vector<std::filesystem::path> chosen) {
            auto model = weak.lock();
            // A cancelled chooser and a model already gone both leave the rules as they were.
            if (!model || chosen.empty()) {
                return;
            }
            auto rules = model->protectionRules.get();
            for (const auto& location : chosen) {
                const auto application = model->subsystems_.applications->application(location);
                // Entries that cannot be resolved are skipped, and so is this program's own, which
                // keeps it from blocking itself.
                if (application && application->identifier != kit::DesktopEntries::canonicalFileID(
                                                                  AppIdentity::bundleIdentifier())) {
                    rules.blockedBundleIDs.push_back(application->identifier);
                }
            }
            // The edited copy replaces the rules in one assignment, and saving then normalizes,
            // stores and applies them.
            model->protectionRules = rules;
            model->saveProtectionRules();
        });
}

} // namespace velmora
