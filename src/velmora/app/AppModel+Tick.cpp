/*
 * Moves the model through time and follows sleep and screen lock. A tick steps the headband and
 * the world, and the first tick of a new wall-clock second also runs the per-second pass, which
 * ticks the engine, publishes its record, saves when due and clears an expired toast. System
 * events go through handle(), mostly to changePresence(), which tells the engine, folds the sleep
 * and lock flags into isSystemAwake and saves. The world update then reads that same
 * isSystemAwake.
 */
#include "velmora/app/AppModel.hpp"

#include "velmora/app/SnapshotPresentation.hpp"

#include <cmath>

namespace velmora {

void AppModel::tick()
{
    if (isPreparingToExit) {
        return;
    }
    subsystems_.muse->tick(uptime());
    updateWorld(uptime());
    const kit::Date tickNow = wallNow();
    const auto second = static_cast<std::int64_t>(std::trunc(tickNow.unixTime()));
    // Ticks at 100.2 and 100.7 both truncate to 100, so the later one stops here. Equality is
    // tested, not order, so a clock set back still gets its pass.
    if (second == lastDisplaySecond_) {
        return;
    }
    lastDisplaySecond_ = second;
    perSecondPass(tickNow);
}

void AppModel::perSecondPass(kit::Date tickNow)
{
    // While the main window is hidden the published time stands still, but the engine below still
    // gets tickNow.
    if (isWindowVisible) {
        now = tickNow;
    }
    // Read from the engine before its tick, so the comparison further down notices a change the
    // tick makes.
    const tessavin::SessionPhase before = engine_.snapshot().phase;
    engine_.tick(tickNow, uptime());
    if (!SnapshotPresentation::presentsSame(snapshot, engine_.snapshot())) {
        snapshot = engine_.snapshot();
    }
    updateSensorPreview(tickNow);
    updateAuroraFeedback();
    updateAudio();
    if (sourceStatus_) {
        sourceStatus_->update(worldFeedbackSources());
    }
    updateEEGModeStatus();
    secondPassed.emit();
    const tessavin::SessionPhase after = snapshot.get().phase;
    if (after != before) {
        persist({}, false, false);
        using tessavin::SessionPhase;
        if ((before == SessionPhase::working || before == SessionPhase::wrapUp) &&
            after == SessionPhase::resting) {
            stopMoment();
        }
        if (after == SessionPhase::wrapUp) {
            showToast("快到休息时间了，给回来留下一句话。");
        } else if (after == SessionPhase::returning) {
            showToast("休息结束了。准备好以后，再回来。");
        }
    }
    syncFeedbackCondition();
    syncCompanion(false);
    // Counted on uptime, so setting the wall clock neither hastens nor delays this save.
    if (uptime() - lastSaveUptime_ > 30) {
        persist({}, false, false);
    }
    // A toast set at 100.4 runs until 105.4: a pass at 105.0 keeps it and one at 106.0 clears it.
    if (toast.get() && tickNow > toastUntil_) {
        toast = std::nullopt;
    }
}

void AppModel::stopMoment()
{
    if (stopCueGlow) {
        stopCueToken = stopCueToken + 1;
    }
    if (stopCueSound) {
        subsystems_.sound->play("Glass");
    }
}

// System events ----------------------------------------------------------------------------------------

void AppModel::installSystemEvents()
{
    eventsSubscription_ = systemEvents_->events.subscribe([weak = weakSelf()](const kit::SystemEvent& event) {
        if (auto model = weak.lock()) {
            model->handle(event);
        }
    });
}

void AppModel::handle(kit::SystemEvent event)
{
    switch (event) {
    case kit::SystemEvent::willSleep:
        sleep();
        releaseSleepDelayAfterSave();
        break;
    case kit::SystemEvent::didWake:
        wake();
        break;
    case kit::SystemEvent::sessionDidResign:
    case kit::SystemEvent::screenLocked:
        lockScreen();
        break;
    case kit::SystemEvent::sessionDidBecome:
    case kit::SystemEvent::screenUnlocked:
        unlockScreen();
        break;
    case kit::SystemEvent::screensDidSleep:
    case kit::SystemEvent::screensDidWake:
        awakeContinuity_.presenceChanged();
        break;
    case kit::SystemEvent::willTerminate:
        willTerminate();
        break;
    }
}

void AppModel::changePresence(bool& flag, bool raised, const std::function<void()>& tellEngine)
{
    // Counted before the repeat check, so even a repeated event reaches the continuity that
    // updateWorld() asks.
    awakeContinuity_.presenceChanged();
    // The same transition may arrive twice (a session switch and the locker, say): once is enough.
    if (flag == raised) {
        return;
    }
    tellEngine();
    // Set before applyPresence(), which reads it, and before changed() saves.
    flag = raised;
    applyPresence();
    changed();
}

void AppModel::sleep()
{
    changePresence(isSleeping_, true, [this] { engine_.handleSleep(wallNow(), uptime()); });
}

void AppModel::wake()
{
    changePresence(isSleeping_, false, [this] { engine_.handleWake(wallNow(), uptime()); });
}

void AppModel::lockScreen()
{
    const double pauseAfter = lockPausesImmediately ? 0 : tessavin::SessionEngine::screenLockGrace;
    changePresence(isScreenLocked_, true,
                   [this, pauseAfter] { engine_.handleScreenLock(wallNow(), uptime(), pauseAfter); });
}

void AppModel::unlockScreen()
{
    changePresence(isScreenLocked_, false, [this] { engine_.handleScreenUnlock(wallNow(), uptime()); });
}

void AppModel::applyPresence()
{
    // Both flags must be down. If the machine sleeps while locked, waking leaves isScreenLocked_
    // raised, so the model counts as awake only after the unlock.
    const bool present = !isSleeping_ && !isScreenLocked_;
    if (present == isSystemAwake) {
        return;
    }
    isSystemAwake = present;
    switchAmbientAudio();
    if (!present) {
        subsystems_.muse->pauseTraining();
        subsystems_.muse->disconnect();
        subsystems_.muse->record("systemSleep", "系统睡眠或会话锁定，已释放头带；返回后可重新连接");
    }
}

void AppModel::releaseSleepDelayAfterSave()
{
    // The sleep save was queued by sleep(); once the writer has run everything queued so far it is on
    // disk and the machine may suspend. Without a writer there is nothing to wait for.
    auto release = [events = systemEvents_] { events->sleepPreparationFinished(); };
    if (!writer_) {
        release();
        return;
    }
    // Holds the event source and not the model, so sleep is released even if the model is gone.
    // The result is not looked at, so a failed write releases it too.
    writer_->flush([release](const SessionWriteResult&) { release(); });
}

void AppModel::willTerminate()
{
    subsystems_.worldInstrument->stopAll();
    subsystems_.muse->shutdown();
    subsystems_.protection->stop();
    subsystems_.notifications->cancelPending(false);
}

} // namespace velmora
