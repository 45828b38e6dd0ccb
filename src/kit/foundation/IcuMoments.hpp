#pragma once

#include "kit/foundation/Date.hpp"

#include <algorithm>
#include <cmath>
#include <unicode/utypes.h>

/// Moments handed to ICU and read back from it. Only the foundation's sources include this.
namespace kit::IcuMoments {

/// Dates are kept within ICU's comfortable range (about ±300 000 years); anything further out is
/// clamped, and not-a-number is the reference date rather than undefined behaviour inside ICU.
inline double clampedSeconds(Date date)
{
    constexpr double maximumSeconds = 1.0e13;
    return std::isnan(date.seconds) ? 0 : std::clamp(date.seconds, -maximumSeconds, maximumSeconds);
}

/// Seconds since the reference date as ICU's milliseconds since 1970, and back.
inline UDate toUDate(double seconds)
{
    return (seconds + Date::unixEpochOffset) * 1000.0;
}
inline double fromUDate(UDate milliseconds)
{
    return milliseconds / 1000.0 - Date::unixEpochOffset;
}

} // namespace kit::IcuMoments
