#include "tessavin/engine/SessionEngine.hpp"
#include "tessavin/engine/SessionEngineHelpers.hpp"

#include "tessavin/records/AlignmentRecord.hpp"
#include "tessavin/records/BiofeedbackConditionChange.hpp"

#include "kit/foundation/Text.hpp"

#include <algorithm>
#include <cmath>
#include <utility>

// The day's small records kept beside the rhythm: tasks, the next step, the evening review, life
// events, answers to direction checks, the feedback condition, the settings and the world's state.

namespace tessavin {

using namespace SessionEngineHelpers;

namespace {

WorldEvent::Kind worldEventKind(LifeEvent::Kind kind)
{
    switch (kind) {
    case LifeEvent::Kind::exercise:
        return WorldEvent::Kind::exercise;
    case LifeEvent::Kind::meditation:
        return WorldEvent::Kind::meditation;
    case LifeEvent::Kind::milestone:
        return WorldEvent::Kind::milestone;
    }
    return WorldEvent::Kind::milestone;
}

} // namespace

// Tasks -----------------------------------------------------------------------------------------------

void SessionEngine::addTask(std::string_view title, std::optional<kit::Date> now)
{
    std::string text = kit::trimmed(title);
    if (text.empty()) {
        return;
    }
    DailyTask task;
    task.id = newIdentifier();
    task.title = std::move(text);
    // A creation time that is not a number could not be saved; it is simply not known.
    if (now && std::isfinite(now->seconds)) {
        task.createdAt = now;
    }
    snapshot_.tasks.push_back(std::move(task));
}

void SessionEngine::removeTask(const kit::UUID& id)
{
    SessionSnapshot& s = snapshot_;
    std::erase_if(s.tasks, [&](const DailyTask& task) { return task.id == id; });
    if (s.importantTaskID == id) {
        s.importantTaskID.reset();
    }
}

void SessionEngine::toggleTask(const kit::UUID& id, kit::Date now)
{
    if (!std::isfinite(now.seconds)) {
        return;
    }
    updateDay(now);
    SessionSnapshot& s = snapshot_;
    const auto it =
        std::find_if(s.tasks.begin(), s.tasks.end(), [&](const DailyTask& task) { return task.id == id; });
    if (it == s.tasks.end()) {
        return;
    }
    it->isComplete = !it->isComplete;
    if (it->isComplete) {
        it->completedAt = now;
        WorldEvent event;
        event.id = "task:" + id.uuidString();
        event.kind = WorldEvent::Kind::taskCompleted;
        event.date = now;
        event.taskID = id;
        // The history files put an event under the day of the round it names. After the day has
        // rolled, `sessionID` still names yesterday's round; naming it would file today's
        // completion under yesterday, so only a round of the current day is named.
        if (s.sessionID) {
            for (auto round = s.workSessions.rbegin(); round != s.workSessions.rend(); ++round) {
                if (round->id == *s.sessionID) {
                    if (round->dayKey == s.dayKey) {
                        event.sessionID = s.sessionID;
                    }
                    break;
                }
            }
        }
        appendEvent(std::move(event));
    } else {
        it->completedAt.reset();
    }
    s.lastUpdated = now;
}

void SessionEngine::setImportantTask(std::optional<kit::UUID> id)
{
    SessionSnapshot& s = snapshot_;
    if (id &&
        std::none_of(s.tasks.begin(), s.tasks.end(), [&](const DailyTask& task) { return task.id == *id; })) {
        return;
    }
    s.importantTaskID = id;
    for (DailyTask& task : s.tasks) {
        if (!task.isComplete) {
            task.isImportant = id && task.id == *id;
        }
    }
    if (id) {
        for (DailyTask& task : s.tasks) {
            if (task.id == *id) {
                task.isImportant = true;
                break;
            }
        }
    }
}

// The next step and the evening review ------------------------------------------------------------------

void SessionEngine::setNextStep(std::string_view text)
{
    SessionSnapshot& s = snapshot_;
    const std::string before = kit::trimmed(s.nextStep);
    s.nextStep = std::string(text);
    if (s.phase != SessionPhase::idle && s.phase != SessionPhase::ended) {
        return;
    }
    if (!s.carriedFirstStep) {
        return;
    }
    const std::string after = kit::trimmed(text);
    // Editing the step shown from last night's review lets go of it. Saving the field as it
    // stands is no edit: an empty field saved over an empty step (the carried step not shown
    // yet) must not throw away the words the user left for today.
    if (after != s.carriedFirstStep->text && after != before) {
        s.carriedFirstStep.reset();
    }
}

void SessionEngine::saveEveningReview(EveningReview review)
{
    SessionSnapshot& s = snapshot_;
    // A review date that is not a number could not be saved; the review is kept, dated by the
    // record's last step instead.
    if (!std::isfinite(review.updatedAt.seconds)) {
        review.updatedAt = s.lastUpdated;
    }
    const kit::Date updatedAt = review.updatedAt;
    const std::string reviewDay = review.dayKey;
    const std::string step = kit::trimmed(review.tomorrowFirstStep);

    const auto same =
        std::find_if(s.eveningReviews.begin(), s.eveningReviews.end(),
                     [&](const EveningReview& existing) { return existing.dayKey == reviewDay; });
    if (same != s.eveningReviews.end()) {
        *same = std::move(review);
    } else {
        s.eveningReviews.push_back(std::move(review));
    }

    const bool laterDay = reviewDay > s.dayKey;
    const bool beforeCarried = s.carriedFirstStep && reviewDay != s.carriedFirstStep->dayKey &&
                               reviewDay < s.carriedFirstStep->dayKey;
    if (!laterDay && !beforeCarried) {
        if (!step.empty()) {
            s.carriedFirstStep = CarriedFirstStep{step, reviewDay};
            if (s.phase == SessionPhase::idle || s.phase == SessionPhase::ended) {
                s.nextStep = step;
            }
        } else if (s.carriedFirstStep && s.carriedFirstStep->dayKey == reviewDay) {
            s.carriedFirstStep.reset();
        }
    }
    if (s.lastUpdated < updatedAt) {
        s.lastUpdated = updatedAt;
    }
}

// Life events ------------------------------------------------------------------------------------------

void SessionEngine::addLifeEvent(LifeEvent::Kind kind, std::string_view title, kit::Date now)
{
    if (!std::isfinite(now.seconds)) {
        return;
    }
    updateDay(now);
    SessionSnapshot& s = snapshot_;
    LifeEvent life;
    life.id = newIdentifier();
    life.kind = kind;
    life.title = kit::trimmed(title);
    if (life.title.empty()) {
        life.title = std::string(label(kind));
    }
    life.date = now;
    life.dayKey = s.dayKey;

    WorldEvent event;
    event.id = "life:" + life.id.uuidString();
    event.kind = worldEventKind(kind);
    event.date = now;
    s.lifeEvents.push_back(std::move(life));
    appendEvent(std::move(event));
    s.lastUpdated = now;
}

// Direction checks and the feedback condition -----------------------------------------------------------

void SessionEngine::respondToAlignment(AlignmentResponse response, kit::Date now, double uptime)
{
    if (!finite(now, uptime)) {
        return;
    }
    tick(now, uptime);
    SessionSnapshot& s = snapshot_;
    if (!s.alignmentPrompt) {
        return;
    }
    WorkSessionRecord* round = activeRecord();
    if (!round) {
        return;
    }
    round->alignments.push_back(AlignmentRecord{now, response, round->workSeconds});
    round->nextAlignmentAtWorkSeconds = round->workSeconds + alignmentInterval;
    s.alignmentPrompt.reset();
}

void SessionEngine::setBiofeedbackCondition(BiofeedbackCondition condition)
{
    nextCondition_ = condition;
    WorkSessionRecord* round = activeRecord();
    if (!round) {
        return;
    }
    const BiofeedbackCondition latest =
        round->conditionChanges.empty() ? round->condition : round->conditionChanges.back().condition;
    if (latest != condition) {
        round->conditionChanges.push_back(BiofeedbackConditionChange{snapshot_.lastUpdated, condition});
    }
}

// Settings and the world ----------------------------------------------------------------------------------

void SessionEngine::setDurations(double workMinutes, double restMinutes)
{
    // The settings clamp on construction and take 40 and 8 for values that are not numbers.
    snapshot_.settings = SessionSettings(workMinutes, restMinutes, snapshot_.settings.dayStartHour());
}

void SessionEngine::setSettings(SessionSettings settings)
{
    snapshot_.settings = settings;
}

void SessionEngine::setEcosystem(WorldEcosystemState ecosystem)
{
    snapshot_.ecosystem = std::move(ecosystem);
}

} // namespace tessavin
