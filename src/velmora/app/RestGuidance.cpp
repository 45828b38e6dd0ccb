/*
 * Maps the text of the chosen activity to what the rest shows, by exact comparison, with an empty
 * or unknown text falling through to the prompt.
 */
#include "velmora/app/RestGuidance.hpp"

namespace velmora::RestGuidanceRules {

RestGuidance resolve(std::string_view choice, bool breathingGuidance)
{
    if (choice == "breathe") {
        return breathingGuidance ? RestGuidance::breathing : RestGuidance::prompt;
    }
    if (choice == "walk" || choice == "water" || choice == "lookAway") {
        return RestGuidance::awayFromScreen;
    }
    if (choice == "quiet") {
        return RestGuidance::quiet;
    }
    return RestGuidance::prompt;
}

} // namespace velmora::RestGuidanceRules
