#pragma once

#include "kit/foundation/Defaults.hpp"
#include "kit/foundation/Published.hpp"
#include "tessavin/seawords/SeaWordSettings.hpp"

#include <functional>
#include <memory>
#include <vector>
#include <string_view>

namespace velmora {

/// The user's three sea-word settings, observable, written to the instance's suite the moment they are set
/// (also when the value is unchanged). Without a suite they live in memory for the run. Main thread only.
class SeaWordsPreferences {
  public:
    static constexpr std::string_view enabledKey = "seaWordsEnabled";
    static constexpr std::string_view frequencyKey = "seaWordsFrequency";
    static constexpr std::string_view whenHiddenKey = "seaWordsWhenHidden";

    /// Reads the three values from `suite` (null: the defaults, kept in memory).
    explicit SeaWordsPreferences(std::shared_ptr<kit::Defaults> suite);
    SeaWordsPreferences(const SeaWordsPreferences&) = delete;
    SeaWordsPreferences& operator=(const SeaWordsPreferences&) = delete;

    const kit::Published<bool>& enabled() const { return enabled_; }
    const kit::Published<tessavin::SeaWordFrequency>& frequency() const { return frequency_; }
    const kit::Published<bool>& showWhenInterfaceHidden() const { return showWhenInterfaceHidden_; }

    void setEnabled(bool value);
    void setFrequency(tessavin::SeaWordFrequency value);
    void setShowWhenInterfaceHidden(bool value);

    tessavin::SeaWordSettings settings() const;

    /// Called after any of the three values is set (views re-read them).
    [[nodiscard]] std::vector<kit::Subscription> subscribe(const std::function<void()>& handler);

  private:
    std::shared_ptr<kit::Defaults> suite_;
    kit::Published<bool> enabled_;
    kit::Published<tessavin::SeaWordFrequency> frequency_;
    kit::Published<bool> showWhenInterfaceHidden_;
};

} // namespace velmora
