#pragma once

#include "tessavin/records/SessionSettings.hpp"

#include <optional>

namespace velmora {

/// The default work and rest minutes as the settings sheet stages them: the record's values when the
/// sheet came on screen, and what the steppers made of them since. Only a value the user changed in the
/// sheet is ever written back, so a record restored or reloaded while the sheet is open keeps the
/// durations nobody touched.
struct SettingsDurations {
    double loadedWork = 40;
    double loadedRest = 8;
    double work = 40;
    double rest = 8;

    static SettingsDurations loaded(const tessavin::SessionSettings& settings);

    struct Write {
        double workMinutes;
        double restMinutes;
    };
    /// What closing the sheet writes over the record's current `settings`: the staged value of each
    /// duration the user changed, the record's own value of the other; none when the user changed
    /// neither or when the result equals what the record already holds.
    std::optional<Write> toWrite(const tessavin::SessionSettings& current) const;

    friend bool operator==(const SettingsDurations&, const SettingsDurations&) = default;
};

} // namespace velmora
