/*
 * Compares staged durations with the values they were loaded with, then merges just the edited
 * ones into the record's current settings.
 */
#include "velmora/settings/SettingsDurations.hpp"

namespace velmora {

SettingsDurations SettingsDurations::loaded(const tessavin::SessionSettings& settings)
{
    return {settings.workMinutes(), settings.restMinutes(), settings.workMinutes(), settings.restMinutes()};
}

std::optional<SettingsDurations::Write>
SettingsDurations::toWrite(const tessavin::SessionSettings& current) const
{
    const bool workEdited = work != loadedWork;
    const bool restEdited = rest != loadedRest;
    if (!workEdited && !restEdited)
        return std::nullopt;
    // Loaded 40 and 8, work staged at 50, record now at 45 and 10: the result is 50 and 10.
    const Write write{workEdited ? work : current.workMinutes(), restEdited ? rest : current.restMinutes()};
    if (write.workMinutes == current.workMinutes() && write.restMinutes == current.restMinutes())
        return std::nullopt;
    return write;
}

} // namespace velmora
