/*
 * Converts journey milestones to and from their stored names through one table, shared by the text
 * function, the parser and the JSON coding. A lookup in either direction therefore uses the same
 * pairing of case and name.
 */
#include "tessavin/collection/JourneyMilestone.hpp"

#include "tessavin/ecosystem/EnumTexts.hpp"
#include "tessavin/ecosystem/Enumerations.hpp"

namespace tessavin {
namespace {
// Position is the only link between a name and its enum case, so reordering one list alone would
// make stored texts read back as other milestones. A new case needs the enum, this list and
// journeyMilestoneCount changed together.
constexpr std::array<std::string_view, journeyMilestoneCount> names{
    "firstFloat",     "firstFullRest",  "firstReturn",     "firstTomorrowStep", "nightReview",
    "firstDayClosed", "firstMovement",  "firstMeditation", "firstMoment",       "firstKeepsake",
    "firstNewLife",   "sevenNewLives",  "firstVisitor",    "threeDays",         "tenDays",
    "hundredMinutes", "backAfterAWhile"};
constexpr enumerations::Table<JourneyMilestone, journeyMilestoneCount> journeyMilestoneNames{
    enumCases<JourneyMilestone, journeyMilestoneCount>(), names};
} // namespace

std::array<JourneyMilestone, journeyMilestoneCount> allJourneyMilestones()
{
    return journeyMilestoneNames.cases;
}

std::string_view toString(JourneyMilestone milestone)
{
    return journeyMilestoneNames.text(milestone);
}

std::optional<JourneyMilestone> parseJourneyMilestone(std::string_view text)
{
    return journeyMilestoneNames.parse(text);
}

} // namespace tessavin

kit::Json kit::JsonCoding<tessavin::JourneyMilestone>::encode(tessavin::JourneyMilestone value)
{
    return tessavin::journeyMilestoneNames.encode(value);
}
tessavin::JourneyMilestone kit::JsonCoding<tessavin::JourneyMilestone>::decode(const Json& value,
                                                                               const std::string& path)
{
    return tessavin::journeyMilestoneNames.decode(value, path);
}
