/*
 * Turns stored preferences into values the model can use without checking them again. Each read
 * asks the store for one type and puts a default in place of an absent answer; unit goes through
 * numberOr and so shares its finite check and clamp.
 */
#include "velmora/app/ModelSettingReads.hpp"

#include "kit/foundation/Defaults.hpp"

#include <algorithm>
#include <cmath>

namespace velmora::ModelSettingReads {

bool boolRead(const kit::Defaults& defaults, std::string_view key)
{
    if (auto value = defaults.boolValue(key)) {
        return *value;
    }
    if (auto number = defaults.doubleValue(key)) {
        return *number != 0;
    }
    // The match is exact, so "True" or "on" reads as false.
    if (auto stored = defaults.stringValue(key)) {
        return *stored == "true" || *stored == "YES" || *stored == "yes" || *stored == "1";
    }
    return false;
}

bool boolOr(const kit::Defaults& defaults, std::string_view key, bool fallback)
{
    return defaults.boolValue(key).value_or(fallback);
}

double numberOr(const kit::Defaults& defaults, std::string_view key, double fallback, double lower,
                double upper)
{
    double value = defaults.doubleValue(key).value_or(fallback);
    // Comes before the clamp, which would otherwise turn a stored infinity into a bound instead of
    // the fallback.
    if (!std::isfinite(value)) {
        value = fallback;
    }
    // The fallback is clamped too: unit with a fallback of 2 gives 1.
    return std::min(std::max(value, lower), upper);
}

double unit(const kit::Defaults& defaults, std::string_view key, double fallback)
{
    return numberOr(defaults, key, fallback, 0, 1);
}

std::string text(const kit::Defaults& defaults, std::string_view key)
{
    return defaults.stringValue(key).value_or(std::string());
}

} // namespace velmora::ModelSettingReads
