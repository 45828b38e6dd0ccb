/*
 * Keeps a small comparable copy of the model's state and tells subscribers when it changes. The
 * constructor computes the first copy at once, so `model` must not be null; later copies come from
 * jobs posted on each announcement. `value()` builds the copy, looking through a pause for its
 * last two flags.
 */
#include "velmora/menubar/WorldCommandState.hpp"

#include "kit/foundation/MainQueue.hpp"
#include "velmora/app/AppModel.hpp"

namespace velmora {

using tessavin::SessionPhase;

WorldCommandState::WorldCommandState(const std::shared_ptr<AppModel>& model, Post post)
    : value_(value(*model), kit::Published<Value>::Notify::onlyOnChange)
{
    if (!post) {
        post = [](std::function<void()> job) { kit::MainQueue::shared().post(std::move(job)); };
    }
    // The model announces before it stores: the recomputation waits for a later turn, and neither side
    // keeps the other alive through it.
    std::weak_ptr<bool> alive = alive_;
    std::weak_ptr<AppModel> weakModel = model;
    subscription_ = model->willChange.subscribe([this, alive, weakModel, post] {
        post([this, alive, weakModel] {
            const auto held = weakModel.lock();
            // The job may outlive this object, so `alive` is tested before `recompute()` touches
            // `this`.
            if (!alive.lock() || !held) {
                return;
            }
            recompute(*held);
        });
    });
}

void WorldCommandState::recompute(const AppModel& model)
{
    value_.set(value(model));
}

std::optional<SessionPhase> WorldCommandState::interruptedPhase(const AppModel& model)
{
    const auto& snapshot = model.snapshot.get();
    if (snapshot.phase == SessionPhase::paused) {
        return snapshot.previousPhase;
    }
    return snapshot.phase;
}

WorldCommandState::Value WorldCommandState::value(const AppModel& model)
{
    // With a paused rest, `phase` is paused while `interrupted` is resting, so `canEndRest` is
    // true. An empty `interrupted` equals no phase and leaves both flags false.
    const auto interrupted = interruptedPhase(model);
    Value made;
    made.phase = model.snapshot.get().phase;
    made.isPreparingToExit = model.isPreparingToExit;
    made.canStart = model.canStart();
    made.canBeginRecovery = model.canBeginRecovery();
    made.isRunning = model.isRunning();
    made.hideInterface = model.hideInterface;
    made.showReview = model.showReview;
    made.showSettings = model.showSettings;
    made.canEndRest = interrupted == SessionPhase::resting;
    made.canWrapUp = interrupted == SessionPhase::working || interrupted == SessionPhase::wrapUp;
    return made;
}

} // namespace velmora
