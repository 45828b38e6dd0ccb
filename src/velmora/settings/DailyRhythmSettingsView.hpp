#pragma once

#include "kit/ui/View.hpp"

#include <memory>

namespace velmora {

class AppModel;

/// The two moments of the day's rhythm: what happens when the work timer runs out (full-screen rest,
/// the menu-bar glow, a short sound) and what a screen lock does to a running round. Every control
/// writes the model at once; the view keeps nothing.
struct DailyRhythmSettingsView {
    std::shared_ptr<AppModel> model;

    /// The explanation under the lock picker for the chosen behaviour (Chinese source text).
    static const char* lockExplanation(bool pausesImmediately);

    kit::View body() const;
    operator kit::View() const { return body(); }
};

} // namespace velmora
