/*
 * Writes a date as text for the sheets: the three entry points differ only in the style they name,
 * and one shared helper does the formatting.
 */
#include "velmora/sheets/SheetDates.hpp"

#include "kit/foundation/DateFormatter.hpp"
#include "velmora/l10n/L10n.hpp"

namespace velmora::SheetDates {
namespace {

// The language comes from the interface and the zone from the caller's calendar, both asked for on
// every call.
std::string written(kit::DateFormatter::Style style, kit::Date date, const kit::Calendar& calendar)
{
    return kit::DateFormatter::shared(style, L10n::resolvedLanguage(), calendar.timeZone()).string(date);
}

} // namespace

std::string abbreviatedDate(kit::Date date, const kit::Calendar& calendar)
{
    return written(kit::DateFormatter::Style::abbreviatedDate, date, calendar);
}

std::string shortTime(kit::Date date, const kit::Calendar& calendar)
{
    return written(kit::DateFormatter::Style::shortTime, date, calendar);
}

std::string abbreviatedDateShortTime(kit::Date date, const kit::Calendar& calendar)
{
    return written(kit::DateFormatter::Style::abbreviatedDateShortTime, date, calendar);
}

} // namespace velmora::SheetDates
