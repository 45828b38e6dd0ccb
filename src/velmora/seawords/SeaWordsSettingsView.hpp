#pragma once

#include "kit/ui/View.hpp"
#include "tessavin/seawords/SeaWordSettings.hpp"

#include <string>

namespace velmora {

class SeaWordsPreferences;

/// The sea-words section of the settings: the switch, how often, whether lines come while only the world
/// shows, and what the chosen frequency means. Every change is written at once.
struct SeaWordsSettingsView {
    SeaWordsPreferences* preferences = nullptr;

    /// The explanation under the controls for a frequency (the Chinese source text).
    static std::string explanation(tessavin::SeaWordFrequency frequency);

    kit::View body() const;
    operator kit::View() const { return body(); }
};

} // namespace velmora
