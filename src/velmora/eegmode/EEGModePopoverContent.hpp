#pragma once

#include "kit/ui/View.hpp"
#include "tessavin/headband/EEGModeStatus.hpp"
#include "velmora/eegmode/EEGDeviceChoice.hpp"
#include "velmora/eegmode/EEGModeAction.hpp"

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace velmora {

/// What EEG mode's panel shows: the step on the way connect → wear → baseline → respond, the source and
/// battery, a head map of electrode contact, one guidance sentence, a detail that depends on the state
/// and the one next action the state calls for, with a few links. It keeps no state: every user action
/// leaves through `perform`; with `explainOnly` it only explains.
struct EEGModePopoverContent {
    /// The next action of a state: its label (a Chinese key) and what it performs.
    struct Primary {
        std::string label;
        EEGModeAction action;
    };

    tessavin::EEGModeStatus status;
    std::vector<EEGDeviceChoice> devices;
    std::optional<int> battery;
    double syntheticTrend = 0.5;
    bool explainOnly = false;
    /// The head map runs on its own clock; false: it shows `time`.
    bool animated = true;
    double time = 0.35;
    double width = 340;
    std::function<void(const EEGModeAction&)> perform;

    static std::optional<Primary> primary(const tessavin::EEGModeStatus& status);
    /// "关闭 EEG 模式" is offered besides the primary action.
    static bool offersStop(const tessavin::EEGModeStatus& status);
    /// The trial link "没有头带？试映合成脑电" shows.
    static bool offersTrial(const tessavin::EEGModeStatus& status);
    static const char* batterySymbol(int percent);

    kit::View body() const;
    operator kit::View() const { return body(); }

  private:
    kit::View header() const;
    kit::View headMap() const;
    kit::View guidance() const;
    kit::View detail() const;
    kit::View actions() const;
    kit::View mainButton() const;
    kit::View links() const;
};

} // namespace velmora
