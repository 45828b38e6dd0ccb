/*
 * Looks up time zones through ICU and tells their offset from GMT at a given date. named does the
 * look-up that utc, zoneFromLink and current build on. current tries the TZ variable, then the
 * /etc/localtime link, then the name in /etc/timezone, and settles for UTC when none of them gives
 * a known zone.
 */
#include "kit/foundation/TimeZone.hpp"

#include "kit/foundation/TimeZoneRules.hpp"

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <system_error>
#include <unicode/unistr.h>

namespace kit {

TimeZone::TimeZone(std::string identifier, std::shared_ptr<const Rules> rules)
    : identifier_(std::move(identifier)), rules_(std::move(rules))
{
}

std::optional<TimeZone> TimeZone::named(std::string_view identifier)
{
    if (identifier.empty()) {
        return std::nullopt;
    }
    const icu::UnicodeString id = icu::UnicodeString::fromUTF8(
        icu::StringPiece(identifier.data(), static_cast<int32_t>(identifier.size())));
    auto rules = std::make_shared<Rules>();
    rules->zone.reset(icu::TimeZone::createTimeZone(id));
    icu::UnicodeString resolved;
    if (!rules->zone || rules->zone->getID(resolved) == icu::UnicodeString(UCAL_UNKNOWN_ZONE_ID)) {
        return std::nullopt;
    }
    return TimeZone(std::string(identifier), std::move(rules));
}

TimeZone TimeZone::utc()
{
    static const TimeZone zone = *named("UTC");
    return zone;
}

namespace {

/// "/usr/share/zoneinfo/Europe/Berlin" → "Europe/Berlin".
std::optional<std::string> zoneFromPath(const std::string& path)
{
    static const std::string marker = "zoneinfo/";
    // Searches from the end, so the last "zoneinfo/" in the path counts.
    const auto at = path.rfind(marker);
    if (at == std::string::npos) {
        return std::nullopt;
    }
    std::string name = path.substr(at + marker.size());
    // posix/ and right/ hold the same zones under a prefix.
    for (const char* prefix : {"posix/", "right/"}) {
        // "posix/Europe/Berlin" becomes "Europe/Berlin".
        if (name.rfind(prefix, 0) == 0) {
            name = name.substr(std::string(prefix).size());
        }
    }
    return name;
}

std::optional<TimeZone> zoneFromLink(const std::string& link)
{
    std::error_code error;
    // Resolves the whole chain of links. When /etc/localtime is a plain copy, the path holds no
    // "zoneinfo/", the result is nullopt and current goes on to /etc/timezone.
    const auto target = std::filesystem::canonical(link, error);
    if (error) {
        return std::nullopt;
    }
    if (auto name = zoneFromPath(target.string())) {
        return TimeZone::named(*name);
    }
    return std::nullopt;
}

} // namespace

TimeZone TimeZone::current()
{
    // An empty TZ counts as unset, and a value that names no known zone falls through to the
    // system settings.
    if (const char* tz = std::getenv("TZ"); tz != nullptr && *tz != '\0') {
        std::string value = tz;
        // A leading colon is allowed before a name or path: ":Europe/Berlin" is looked up as
        // "Europe/Berlin".
        if (value.front() == ':') {
            value.erase(0, 1);
        }
        if (!value.empty() && value.front() == '/') {
            if (auto zone = zoneFromLink(value)) {
                return *zone;
            }
        } else if (auto zone = named(value)) {
            return *zone;
        }
    }
    if (auto zone = zoneFromLink("/etc/localtime")) {
        return *zone;
    }
    if (std::ifstream file("/etc/timezone"); file) {
        std::string name;
        std::getline(file, name);
        if (auto zone = named(name)) {
            return *zone;
        }
    }
    return utc();
}

int TimeZone::secondsFromGMT(Date date) const
{
    if (!std::isfinite(date.seconds)) {
        return 0;
    }
    int32_t raw = 0;
    int32_t dst = 0;
    UErrorCode status = U_ZERO_ERROR;
    // ICU takes and returns milliseconds; false marks the date as GMT, not local time. Berlin in
    // summer gives 3600000 + 3600000, so 7200 seconds.
    rules_->zone->getOffset(date.unixTime() * 1000.0, false, raw, dst, status);
    if (U_FAILURE(status)) {
        return 0;
    }
    return (raw + dst) / 1000;
}

} // namespace kit
