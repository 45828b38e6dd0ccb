#pragma once

#include <string_view>

namespace velmora {

/// What the middle of a rest shows for the activity the user chose.
enum class RestGuidance { breathing, awayFromScreen, quiet, prompt };

namespace RestGuidanceRules {
/// "breathe" breathes with the guide only while guidance is on; the away activities leave the screen;
/// "quiet" shows nothing; anything else (case matters) shows the activity's card.
RestGuidance resolve(std::string_view choice, bool breathingGuidance);
} // namespace RestGuidanceRules

} // namespace velmora
