#pragma once

#include "kit/foundation/TimeZone.hpp"

#include <memory>
#include <unicode/timezone.h>

namespace kit {

/// The ICU zone behind a TimeZone. Only the foundation's sources include this; ICU's const
/// offset queries are safe from several threads.
struct TimeZone::Rules {
    std::unique_ptr<icu::TimeZone> zone;
};

} // namespace kit
