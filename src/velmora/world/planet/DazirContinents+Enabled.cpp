/*
 * Settles whether continents exist in this process: the environment's word is weighed before the
 * stored preference, and the outcome lives in one process-wide flag. The deciding functions only
 * return an answer; it takes effect when passed to useEnabled(), and the isEnabled() without
 * arguments then reports it.
 */
#include "velmora/world/planet/DazirContinents.hpp"

#include "kit/foundation/Defaults.hpp"
#include "kit/foundation/Environment.hpp"

#include <algorithm>
#include <atomic>

namespace velmora::DazirContinents {

bool decideEnabled(const std::optional<std::string>& environmentValue, std::optional<bool> preference)
{
    if (environmentValue && !environmentValue->empty()) {
        std::string lower = *environmentValue;
        // Only A to Z are folded, so the locale has no say: "OFF" becomes "off" and disables,
        // while "off " with a trailing space enables.
        std::transform(lower.begin(), lower.end(), lower.begin(),
                       [](unsigned char c) { return static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c); });
        return lower != "0" && lower != "false" && lower != "no" && lower != "off";
    }
    return preference.value_or(true);
}

bool isEnabled(const kit::Environment& environment, const kit::Defaults* preferences)
{
    const auto value = environment.value("VELMORA_CONTINENTS");
    if (value && !value->empty()) {
        return decideEnabled(value, std::nullopt);
    }
    return decideEnabled(std::nullopt,
                         preferences ? preferences->boolValue("worldContinentsEnabled") : std::nullopt);
}

namespace {

std::atomic<bool>& decided()
{
    static std::atomic<bool> enabled{true};
    return enabled;
}

} // namespace

void useEnabled(bool enabled)
{
    // Relaxed order is enough because the flag stands alone and publishes no other data to the
    // reading thread.
    decided().store(enabled, std::memory_order_relaxed);
}

bool isEnabled()
{
    return decided().load(std::memory_order_relaxed);
}

} // namespace velmora::DazirContinents
