#pragma once

#include "kit/foundation/Calendar.hpp"
#include "kit/foundation/Date.hpp"

#include <string>

namespace velmora::HeaderDay {

/// Today's month and day, two digits each, as both interface locales write a numeric month and day
/// ("12/13" in zh-Hans and in en).
std::string formatted(kit::Date now, const kit::Calendar& calendar);

} // namespace velmora::HeaderDay
