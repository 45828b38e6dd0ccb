/*
 * Answers questions about the current state from the snapshot, the settings and the engine,
 * without changing any of it. Commands use the phase checks as guards, and views take the texts
 * and numbers ready to show. Most answers follow the snapshot's phase, so they are only as fresh
 * as that snapshot.
 */
#include "velmora/app/AppModel.hpp"

#include "tessavin/world/WorldFeedbackGate.hpp"
#include "tessavin/world/WorldSuccession.hpp"
#include "velmora/app/SnapshotPresentation.hpp"

namespace velmora {

using tessavin::SessionPhase;

bool AppModel::canBeginRecovery() const
{
    const auto phase = snapshot.get().phase;
    return phase == SessionPhase::idle || phase == SessionPhase::ended;
}

// Returning is allowed here but not in canBeginRecovery, so the next round can follow a rest
// directly while a new recovery cannot.
bool AppModel::canStart() const
{
    const auto phase = snapshot.get().phase;
    return phase == SessionPhase::idle || phase == SessionPhase::returning || phase == SessionPhase::ended;
}

bool AppModel::isRunning() const
{
    const auto phase = snapshot.get().phase;
    return phase == SessionPhase::working || phase == SessionPhase::wrapUp || phase == SessionPhase::resting;
}

bool AppModel::hasSessionSheet() const
{
    return showIntent || showRecovery || showSettings || showReview || showFootprints || showWrapUp ||
           subsystems_.muse->showConsole();
}

// A length set for the current cycle wins over the one in the settings.
double AppModel::nextWorkMinutes() const
{
    return snapshot.get().cycleWorkMinutes.value_or(snapshot.get().settings.workMinutes());
}

double AppModel::richness() const
{
    // The lab's preview of the sea's future replaces what the ecosystem has grown, for every reader.
    if (previewEvolution) {
        return evolutionValue;
    }
    // Maps maturity onto a narrower range: 0 gives 0.12, 0.5 gives 0.51 and 1 gives 0.90, so even
    // an untouched world is not empty.
    return tessavin::WorldSuccession::maturity(ecosystem.get()) * 0.78 + 0.12;
}

std::string AppModel::recoveryPrompt() const
{
    const std::string& choice = recoveryChoice;
    if (choice == "water") {
        return "离开键盘，喝一点水。此刻不需要把任何事做得更好。";
    }
    if (choice == "lookAway") {
        return "看看窗外或远处，让眼睛离开近处的文字。";
    }
    if (choice == "breathe") {
        return "感受几次自然呼吸。不必屏息，也不必达到某种状态。";
    }
    if (choice == "quiet") {
        return "只是坐一会儿。注意到念头，再把注意带回身体。";
    }
    // Any choice not matched above ends here, so an unknown stored value still gets a prompt.
    return "起身走几步，松开肩膀。回来时，下一步已经替你留好。";
}

std::string AppModel::remainingText() const
{
    return SnapshotPresentation::remainingText(engine_.remainingSeconds(now, uptime()));
}

std::string AppModel::phaseLabel() const
{
    switch (snapshot.get().phase) {
    case SessionPhase::working:
        return "做一件重要的事";
    case SessionPhase::wrapUp:
        return "慢慢收尾";
    case SessionPhase::resting:
        return "让自己离开一会儿";
    case SessionPhase::returning:
        return "准备好了，再回来";
    case SessionPhase::paused:
        return "已经替你留住这里";
    case SessionPhase::resetting:
        return "停一下，也可以";
    case SessionPhase::idle:
    case SessionPhase::ended:
        break;
    }
    return "此刻 · 无需匆忙";
}

kit::Date AppModel::breathingEpoch() const
{
    const auto& record = snapshot.get();
    if (record.phase == SessionPhase::resting && record.timer) {
        // Works back to when the rest would have begun without pauses. With a duration of 300
        // seconds and 240 left at the anchor, the epoch lies 60 seconds before the anchor.
        return record.timer->wallAnchor.addingTimeInterval(record.timer->remainingAtAnchor -
                                                           record.phaseDuration);
    }
    return ambientBreathingEpoch_;
}

bool AppModel::needsRoundAssessment() const
{
    // There may be no active session, so the pointer is tested before the round is read. A
    // recorded skip keeps the question from coming back.
    const auto* round = snapshot.get().activeWorkSession();
    return snapshot.get().phase == SessionPhase::returning && round && round->isCompletedRound() &&
           !round->minimumAchieved && !round->assessmentSkippedAt;
}

tessavin::BiofeedbackCondition AppModel::feedbackCondition() const
{
    return feedbackGate().condition();
}

} // namespace velmora
