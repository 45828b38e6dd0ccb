#pragma once

#include "kit/foundation/Published.hpp"
#include "kit/foundation/Signal.hpp"
#include "tessavin/records/SessionPhase.hpp"

#include <functional>
#include <memory>
#include <optional>

namespace velmora {

class AppModel;

/// The ten values of the model that the main menu depends on. The menu observes this instead of the
/// model: every announcement of the model is recomputed on a later turn of the main queue (so the
/// announced change has landed), and published only when one of the ten values differs.
class WorldCommandState {
  public:
    struct Value {
        tessavin::SessionPhase phase = tessavin::SessionPhase::idle;
        bool isPreparingToExit = false;
        bool canStart = false;
        bool canBeginRecovery = false;
        bool isRunning = false;
        bool hideInterface = false;
        bool showReview = false;
        bool showSettings = false;
        /// The phase a pause interrupted (or the phase itself) is resting.
        bool canEndRest = false;
        /// The interrupted phase is working or wrapUp.
        bool canWrapUp = false;

        friend bool operator==(const Value&, const Value&) = default;
    };

    /// Posts a job to run on a later turn of the main queue.
    using Post = std::function<void(std::function<void()>)>;

    /// Holds the model weakly; `post` is the main queue's when empty.
    WorldCommandState(const std::shared_ptr<AppModel>& model, Post post = {});
    WorldCommandState(const WorldCommandState&) = delete;
    WorldCommandState& operator=(const WorldCommandState&) = delete;

    const Value& value() const { return value_.get(); }
    /// Called with each new value (never with an equal one).
    [[nodiscard]] kit::Subscription subscribe(std::function<void(const Value&)> handler)
    {
        return value_.subscribe(std::move(handler));
    }

    static Value value(const AppModel& model);
    /// The phase a pause interrupted, or the current phase when nothing is paused.
    static std::optional<tessavin::SessionPhase> interruptedPhase(const AppModel& model);

  private:
    void recompute(const AppModel& model);

    kit::Published<Value> value_;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
    kit::Subscription subscription_;
};

} // namespace velmora
