/*
 * Turns user commands into engine calls and sheet state. Most commands check the phase or the
 * record first, call the engine with both wall time and uptime where timing matters, and finish
 * with changed. Where a message depends on the record being kept, changed takes a callback that
 * receives the save result and holds the model weakly. Menu actions can be parked until the open
 * sheets have closed.
 */
#include "velmora/app/AppModel.hpp"

#include "kit/foundation/Text.hpp"

#include <algorithm>

namespace velmora {

void AppModel::openIntention(std::optional<kit::UUID> taskID, std::optional<double> minutes,
                             std::optional<std::string> firstStep)
{
    if (!canStart()) {
        return;
    }
    // The prefilled values are set before the sheet is shown, so it does not open with those of an
    // earlier request.
    intentTaskID = taskID;
    intentMinutes = minutes;
    intentFirstStep = std::move(firstStep);
    showIntent = true;
}

void AppModel::openCarriedStep()
{
    const auto carried = snapshot.get().pendingCarriedStep();
    if (!carried) {
        return;
    }
    const auto phase = snapshot.get().phase;
    // Narrower than canStart: a carried step is not offered while the session is returning.
    if (phase == tessavin::SessionPhase::idle || phase == tessavin::SessionPhase::ended) {
        openIntention(std::nullopt, std::nullopt, carried->text);
    }
}

// A blank title or a phase that cannot start is refused without a message. The trimmed title is
// used both to find a task and to name the round.
void AppModel::start(const std::string& title, const std::string& minimum, const std::string& firstAction,
                     double minutes, std::optional<kit::UUID> taskID)
{
    if (!canStart()) {
        return;
    }
    const std::string trimmed = kit::trimmed(title);
    if (trimmed.empty()) {
        return;
    }
    const auto& tasks = engine_.snapshot().tasks;
    auto open = [&](const tessavin::DailyTask& task) { return !task.isComplete && task.title == trimmed; };
    // The given ID counts only if that task is still open and its title equals the trimmed one. If
    // the user opened task A but typed the title of open task B, the second search links B; with
    // no match the round starts unlinked.
    auto found = std::find_if(tasks.begin(), tasks.end(),
                              [&](const auto& task) { return open(task) && taskID && task.id == *taskID; });
    if (found == tasks.end()) {
        found = std::find_if(tasks.begin(), tasks.end(), open);
    }
    std::optional<kit::UUID> linked;
    if (found != tasks.end()) {
        linked = found->id;
        engine_.setImportantTask(linked);
    }
    // The engine learns the current condition before the round begins, and the same condition is
    // then recorded as the round's own.
    syncFeedbackCondition();
    lastCondition_ = feedbackCondition();
    engine_.start(trimmed, minimum, firstAction, wallNow(), uptime(), lastCondition_, minutes, linked, false);
    showIntent = false;
    changed();
}

void AppModel::startRecovery(double minutes)
{
    if (!canBeginRecovery()) {
        return;
    }
    engine_.beginRecovery(minutes, wallNow(), uptime());
    showRecovery = false;
    changed();
}

void AppModel::rest()
{
    engine_.beginRest(snapshot.get().nextStep, wallNow(), uptime());
    changed();
}

void AppModel::completeCurrentTask()
{
    const auto* round = snapshot.get().activeWorkSession();
    if (!round || !round->importantTaskID) {
        return;
    }
    const auto& tasks = snapshot.get().tasks;
    // Finished tasks are left out, because the toggle below would otherwise act on one that is
    // already complete.
    auto task = std::find_if(tasks.begin(), tasks.end(),
                             [&](const auto& t) { return t.id == *round->importantTaskID && !t.isComplete; });
    if (task == tasks.end()) {
        return;
    }
    engine_.toggleTask(task->id, wallNow());
    // The confirmation waits for the save: a read-only record, a failed write or a restore keep nothing.
    changed([weak = weakSelf()](bool saved) {
        if (auto model = weak.lock(); model && saved) {
            model->showToast("这件事，已经留下了痕迹。");
        }
    });
}

// An empty answer means the question was skipped, which is recorded differently from a no.
void AppModel::assessRound(std::optional<bool> achieved)
{
    if (!snapshot.get().activeWorkSession()) {
        return;
    }
    if (achieved) {
        engine_.markMinimumAchieved(*achieved, wallNow());
    } else {
        engine_.skipRoundAssessment(wallNow());
    }
    changed();
}

void AppModel::reset()
{
    const auto& phases = tessavin::SessionEngine::resettablePhases;
    if (std::find(phases.begin(), phases.end(), engine_.snapshot().phase) == phases.end()) {
        return;
    }
    engine_.beginReset(wallNow(), uptime());
    changed();
}

void AppModel::endDay()
{
    // A day ended in the middle of a reset closes that reset instead of calling end.
    if (engine_.snapshot().phase == tessavin::SessionPhase::resetting) {
        engine_.finishReset(false, wallNow(), uptime());
    } else {
        syncFeedbackCondition();
        engine_.end(wallNow(), uptime());
    }
    changed();
    openReview();
}

// Fixes the day key when the sheet opens and seeds the draft from that day's saved review, if
// there is one. A review opened at 23:58 and saved at 00:03 is thus still filed under the day it
// was opened for.
void AppModel::openReview()
{
    reviewDayKey_ = snapshot.get().dayKey;
    const auto& reviews = snapshot.get().eveningReviews;
    auto existing = std::find_if(reviews.begin(), reviews.end(),
                                 [&](const auto& review) { return review.dayKey == *reviewDayKey_; });
    reviewDraft = tessavin::EveningReviewDraft(
        existing == reviews.end() ? std::nullopt : std::optional<tessavin::EveningReview>(*existing),
        snapshot.get().nextStep);
    reviewSaved = false;
    showReview = true;
    subsystems_.worldFeed->reviewSheet(showReview);
}

void AppModel::saveReview()
{
    const std::string dayKey = reviewDayKey_.value_or(snapshot.get().dayKey);
    engine_.saveEveningReview(reviewDraft.get().review(dayKey, wallNow()));
    changed([weak = weakSelf()](bool saved) {
        if (auto model = weak.lock()) {
            // A failed save sets the flag to false, so the sheet does not claim success, and the
            // world feed hears only of saved reviews.
            model->reviewSaved = saved;
            if (saved) {
                model->subsystems_.worldFeed->reviewSaved(model->wallNow());
            }
        }
    });
}

void AppModel::addLifeEvent(tessavin::LifeEvent::Kind kind, const std::string& title)
{
    engine_.addLifeEvent(kind, title, wallNow());
    changed([weak = weakSelf()](bool saved) {
        if (auto model = weak.lock(); model && saved) {
            model->showToast("这段生活已留下记录。");
        }
    });
}

// Searches from the newest round back and stops at the first with the current intention. Its task
// ID may be empty, so an empty result can mean either an unlinked round or no match.
std::optional<kit::UUID> AppModel::lastIntentionTaskID() const
{
    const auto& rounds = snapshot.get().workSessions;
    for (auto round = rounds.rbegin(); round != rounds.rend(); ++round) {
        if (round->intention == snapshot.get().intention) {
            return round->importantTaskID;
        }
    }
    return std::nullopt;
}

std::optional<std::string> AppModel::suggestedFirstStep(const std::string& title,
                                                        std::optional<kit::UUID> taskID) const
{
    // A step left over from one task is not suggested for another. Without a task ID the title
    // alone decides.
    if (taskID && taskID != lastIntentionTaskID()) {
        return std::nullopt;
    }
    return snapshot.get().continuationStep(title);
}

// Remembers the phase along with the action, so completeMenuAction can tell whether the session
// moved on in the meantime.
void AppModel::parkMenuAction(std::function<void()> action)
{
    pendingMenuAction_ = std::move(action);
    pendingMenuPhase_ = snapshot.get().phase;
    hasPendingMenuAction = true;
}

void AppModel::completeMenuAction()
{
    // With a sheet still open the action stays parked, and the call has to be repeated once the
    // sheet is gone.
    if (hasSessionSheet()) {
        return;
    }
    // The parked state is emptied before the action runs, so an action that parks another one does
    // not have it wiped afterwards.
    auto action = std::exchange(pendingMenuAction_, nullptr);
    auto phase = std::exchange(pendingMenuPhase_, std::nullopt);
    hasPendingMenuAction = false;
    if (!action || isPreparingToExit) {
        return;
    }
    if (phase && *phase == snapshot.get().phase) {
        action();
        return;
    }
    showToast("当前状态已改变，请从菜单重新选择操作。");
}

void AppModel::cancelMenuAction()
{
    pendingMenuAction_ = nullptr;
    pendingMenuPhase_ = std::nullopt;
    hasPendingMenuAction = false;
}

void AppModel::setShowConsole(bool show)
{
    if (show == subsystems_.muse->showConsole()) {
        return;
    }
    // Listeners are told before the Muse changes and again after it; an unchanged value returns
    // earlier and emits nothing.
    willChange.emit();
    subsystems_.muse->setShowConsole(show);
    showConsoleChanged.emit(show);
}

} // namespace velmora
