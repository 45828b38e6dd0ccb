#pragma once

#include "tessavin/records/SessionSnapshot.hpp"
#include "tessavin/world/WorldEchoBottle.hpp"
#include "tessavin/world/WorldEchoScene.hpp"
#include "tessavin/world/WorldEchoSummary.hpp"
#include "tessavin/world/WorldEchoTrace.hpp"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tessavin {

/// The rules that turn the user's record into the floats and the bottle of the bay. Pure: no state, no
/// clock, no randomness; a float's small jitter is a hash of its round's id, so the same record gives
/// the same scene on every run and every machine.
namespace WorldEcho {

/// Rounds of days before this one never become floats.
inline constexpr std::string_view epochDayKey = "2026-09-19";
/// At most this many floats a day; later rounds of the day make none.
inline constexpr std::int64_t tracesPerDay = 6;

/// One trace per finished round (at most six a day, from the epoch day on), ordered by day and ordinal.
std::vector<WorldEchoTrace> traces(const SessionSnapshot& record);
/// The bottle: while the day is idle or ended and a carried first step waits.
std::optional<WorldEchoBottle> bottle(const SessionSnapshot& record);
WorldEchoScene scene(const SessionSnapshot& record);
WorldEchoSummary summary(const WorldEchoScene& scene);

/// Days since the epoch day; none when the key does not parse or lies before it.
std::optional<std::int64_t> dayIndex(std::string_view dayKey);
/// Days since 1970-01-01 of a year-month-day key (pieces split at "-", an optional sign, year 1 to
/// 9999, month 1 to 12, day 1 to 31 whatever the month's length); none otherwise.
std::optional<std::int64_t> civilDay(std::string_view dayKey);
/// The caption form: "09/19" within the year of `today`, "2026/09/19" otherwise; a key without three
/// pieces comes back unchanged.
std::string shortDay(std::string_view dayKey, std::string_view today);

/// The float's jitter for a round id: 64-bit FNV-1a over the id's 16 bytes, top 53 bits as [0, 1).
double jitter(const kit::UUID& id);

} // namespace WorldEcho
} // namespace tessavin
