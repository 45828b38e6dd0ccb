/*
 * Converts between moments and their stored names through one table, and sorts an hour of the day
 * into a moment.
 */
#include "tessavin/suggestions/StartMoment.hpp"

#include "tessavin/ecosystem/Enumerations.hpp"

namespace tessavin {
namespace {
// Names pair with allStartMoments by position, so both lists must change together. Changing a name
// also changes what stored text parses.
constexpr enumerations::Table<StartMoment, 5> startMomentNames{
    allStartMoments, {"morning", "midday", "afternoon", "evening", "night"}};
} // namespace

std::string_view toString(StartMoment moment)
{
    return startMomentNames.text(moment);
}
std::optional<StartMoment> parseStartMoment(std::string_view text)
{
    return startMomentNames.parse(text);
}

StartMoment startMomentOf(int hour)
{
    if (hour >= 5 && hour <= 10)
        return StartMoment::morning;
    if (hour >= 11 && hour <= 13)
        return StartMoment::midday;
    if (hour >= 14 && hour <= 17)
        return StartMoment::afternoon;
    if (hour >= 18 && hour <= 21)
        return StartMoment::evening;
    // Reached by whatever the ranges above leave over: 22 and 4 both land here, which lets night
    // span midnight without a wrapping comparison.
    return StartMoment::night;
}

} // namespace tessavin
