#pragma once

#include <string_view>

namespace velmora {

/// What the middle of a rest shows for the activity the user chose.
enum class RestGuidance {
    breathing,      ///< the breathing caption
    awayFromScreen, ///< the activity's card, then after 30 s a dimmed screen with one line
    quiet,          ///< nothing
    prompt,         ///< the activity's card
};

namespace RestGuidanceRules {

/// The guidance for a rest-activity identifier, compared exactly: "breathe" breathes only while the
/// breathing guidance setting is on; unknown identifiers (and a capitalised "Walk") get the card.
RestGuidance resolve(std::string_view choice, bool breathingGuidance);

} // namespace RestGuidanceRules
} // namespace velmora
