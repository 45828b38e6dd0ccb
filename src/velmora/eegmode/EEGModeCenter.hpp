#pragma once

#include "kit/foundation/Clock.hpp"
#include "kit/foundation/Defaults.hpp"
#include "kit/foundation/Environment.hpp"
#include "kit/foundation/Signal.hpp"
#include "tessavin/headband/EEGModeDisplay.hpp"
#include "tessavin/headband/EEGModeStatus.hpp"
#include "velmora/app/ModelValue.hpp"
#include "velmora/eegmode/EEGDeviceChoice.hpp"
#include "velmora/eegmode/EEGModeAction.hpp"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace velmora {

class AppModel;
class EEGModeHeadband;

/// The one controller behind EEG mode's button, panel and overlay. It condenses the model's headband,
/// world-input and session state into one published status with the few values the views draw, carries
/// out every action they send, and keeps the world input policy in force before a synthetic preview so
/// that it comes back exactly once. Main thread only; the model's tick calls `update` once a second.
class EEGModeCenter : public std::enable_shared_from_this<EEGModeCenter> {
  public:
    static constexpr const char* policyKey = "eegModePolicyBeforePreview";

    struct Environment {
        /// The instance's preferences suite; none when it could not be opened: the saved policy then
        /// lives in memory for this run, never in another suite.
        std::shared_ptr<kit::Defaults> store;
        /// Whether this is the released instance (it never forces a sample status).
        bool formalInstance = true;
        kit::Environment process = kit::Environment(kit::Environment::Variables{});
        /// The live headband model's road for devices, battery and connection commands; none: no headband.
        std::shared_ptr<EEGModeHeadband> headband;
        /// The model's uptime clock, which the display's smoothing runs on.
        std::shared_ptr<const kit::UptimeClock> uptimeClock;
    };

    explicit EEGModeCenter(Environment environment);
    EEGModeCenter(const EEGModeCenter&) = delete;
    EEGModeCenter& operator=(const EEGModeCenter&) = delete;

    /// Announced before every published value is stored.
    kit::Signal<> willChange;

    ModelValue<tessavin::EEGModeStatus> status{willChange, tessavin::EEGModeStatus::off()};
    ModelValue<std::vector<EEGDeviceChoice>> devices{willChange, {}};
    ModelValue<std::optional<int>> battery{willChange, std::nullopt};
    ModelValue<double> syntheticTrend{willChange, 0.5};
    ModelValue<bool> reducedMotion{willChange, false};
    ModelValue<bool> resting{willChange, false};
    ModelValue<bool> strictRest{willChange, false};
    /// Counters: each increment asks the button to open, or an open panel to close.
    ModelValue<std::int64_t> openRequest{willChange, 0};
    ModelValue<std::int64_t> closeRequest{willChange, 0};

    /// Has the model's once-a-second pass update this centre (after the world-source status), for as long as
    /// both live; following another model ends following the first.
    void follow(AppModel& model);

    /// Condenses the model's state and publishes only what changed.
    void update(AppModel& model);
    /// Runs one action on the model of the last update, then updates.
    void perform(const EEGModeAction& action);

    /// The live headband model's connection word ("idle", "scanning", "connected", ...); "none" without a
    /// headband.
    std::string headbandState() const;

    /// The forced sample status of an acceptance run, if any.
    const std::optional<tessavin::EEGModeStatus>& acceptance() const { return acceptance_; }

  private:
    std::optional<std::string> savedPolicy() const;
    void savePolicy(const std::string& raw);
    void removeSavedPolicy();
    void restorePolicyAfterPreview(AppModel& model, bool synthetic);
    void performOn(AppModel& model, const EEGModeAction& action);
    template <class T> static void assignIfChanged(ModelValue<T>& value, const T& next)
    {
        if (!(value.get() == next)) {
            value = next;
        }
    }

    std::weak_ptr<AppModel> model_;
    /// To the followed model's second.
    kit::Subscription followsSecond_;
    std::shared_ptr<EEGModeHeadband> headband_;
    std::shared_ptr<const kit::UptimeClock> uptimeClock_;
    tessavin::EEGModeDisplay display_;
    std::shared_ptr<kit::Defaults> store_;
    /// The saved policy while no persistent suite holds it.
    std::optional<std::string> memoryPolicy_;
    bool loggedMemoryStore_ = false;
    bool wasSynthetic_ = false;
    bool checkedLaunch_ = false;
    std::optional<tessavin::EEGModeStatus> acceptance_;
};

} // namespace velmora
