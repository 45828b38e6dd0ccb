/*
 * Turns the session record into the scene's traces and bottle. Rounds are grouped by day key,
 * ordered by finishing time, capped per day and given a slot of day, ordinal and jitter; scene
 * adds the record's day and the bottle, and summary reads the finished scene. Day numbers come
 * from civilDay, which measures both the rounds' keys and the epoch. The ordering made in traces
 * is part of the contract, because summary takes the first trace as the earliest.
 */
#include "tessavin/world/WorldEcho.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <map>

namespace tessavin {

namespace {

/// The pieces of a key between hyphens, empty pieces dropped.
std::vector<std::string_view> pieces(std::string_view text)
{
    std::vector<std::string_view> result;
    std::size_t start = 0;
    while (start <= text.size()) {
        // Without a further hyphen the search result is clamped to the text's end, and the next
        // start then lies past it and ends the loop. The pieces are views and must not outlive the
        // text.
        const std::size_t end = std::min(text.find('-', start), text.size());
        if (end > start)
            result.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return result;
}

/// A decimal integer with an optional leading sign and nothing else; none on overflow.
std::optional<std::int64_t> integer(std::string_view text)
{
    bool negative = false;
    // Keys are split at hyphens before they get here, so of the two signs only a plus can reach
    // this from a day key.
    if (!text.empty() && (text[0] == '+' || text[0] == '-')) {
        negative = text[0] == '-';
        text.remove_prefix(1);
    }
    if (text.empty())
        return std::nullopt;
    std::int64_t value = 0;
    for (char c : text) {
        if (c < '0' || c > '9')
            return std::nullopt;
        // Tests the bound before multiplying, so the value itself never overflows. The magnitude
        // is read as positive, which means the lowest 64-bit integer is refused as well.
        if (value > (std::numeric_limits<std::int64_t>::max() - (c - '0')) / 10)
            return std::nullopt;
        value = value * 10 + (c - '0');
    }
    return negative ? -value : value;
}

std::int64_t floorDiv(std::int64_t a, std::int64_t b)
{
    // Integer division truncates towards zero; the correction rounds down instead, so -1 over 400
    // gives -1 and not 0.
    const std::int64_t q = a / b;
    return (a % b != 0 && (a < 0) != (b < 0)) ? q - 1 : q;
}

/// Minutes of counted work, halves away from zero; 0 for anything not finite. Bounded so that an
/// absurd stored value cannot overflow.
std::int64_t wholeMinutes(double workSeconds)
{
    if (!std::isfinite(workSeconds))
        return 0;
    // 89 seconds become 1 minute and 90 become 2; negative work counts as 0.
    const double minutes = std::round(std::max(workSeconds, 0.0) / 60);
    // Converting a double beyond the integer's range is undefined, so values near the limit are
    // cut off before the cast.
    if (minutes >= 9.2e18)
        return std::numeric_limits<std::int64_t>::max();
    return static_cast<std::int64_t>(minutes);
}

// Takes the first time present in this order of preference, not the earliest of them. A round with
// none of the four gets no trace.
std::optional<kit::Date> finishingTime(const WorkSessionRecord& round)
{
    if (round.completedAt)
        return round.completedAt;
    if (round.endedAt)
        return round.endedAt;
    if (round.restEndedAt)
        return round.restEndedAt;
    if (round.closedAt)
        return round.closedAt;
    return std::nullopt;
}

// Points into the record, so it is valid only while the record is. The id text is made once here
// instead of in each sort comparison.
struct Finished {
    const WorkSessionRecord* round;
    kit::Date at;
    std::string idText;
};

} // namespace

std::optional<std::int64_t> WorldEcho::civilDay(std::string_view dayKey)
{
    const std::vector<std::string_view> parts = pieces(dayKey);
    if (parts.size() != 3)
        return std::nullopt;
    const auto year = integer(parts[0]);
    const auto month = integer(parts[1]);
    const auto day = integer(parts[2]);
    if (!year || !month || !day)
        return std::nullopt;
    if (*year < 1 || *year > 9999 || *month < 1 || *month > 12 || *day < 1 || *day > 31)
        return std::nullopt;

    // Years are counted from March, which puts the leap day last, so January and February belong
    // to the year before.
    const std::int64_t y = *month <= 2 ? *year - 1 : *year;
    const std::int64_t era = floorDiv(y, 400);
    const std::int64_t yoe = y - 400 * era;
    // Day within that March-based year: 1 March is 0 and 1 January is 306. Day 30 of February is
    // not refused but runs on, landing on 2 March in a common year.
    const std::int64_t doy = (153 * (*month > 2 ? *month - 3 : *month + 9) + 2) / 5 + *day - 1;
    const std::int64_t doe = 365 * yoe + yoe / 4 - yoe / 100 + doy;
    // A 400-year era has 146097 days, and the final constant moves day 0 to 1970-01-01. That date
    // has era 4 and day 135080 within it: 584388 + 135080 - 719468 = 0.
    return 146097 * era + doe - 719468;
}

std::optional<std::int64_t> WorldEcho::dayIndex(std::string_view dayKey)
{
    const auto day = civilDay(dayKey);
    const auto epoch = civilDay(epochDayKey);
    if (!day || *day < *epoch)
        return std::nullopt;
    return *day - *epoch;
}

std::string WorldEcho::shortDay(std::string_view dayKey, std::string_view today)
{
    const std::vector<std::string_view> key = pieces(dayKey);
    if (key.size() != 3)
        return std::string(dayKey);
    const std::vector<std::string_view> now = pieces(today);
    // Only the year pieces are compared, as text. The pieces are not padded, so "2026-9-1" becomes
    // "9/1" within its year.
    if (!now.empty() && now[0] == key[0])
        return std::string(key[1]) + "/" + std::string(key[2]);
    return std::string(key[0]) + "/" + std::string(key[1]) + "/" + std::string(key[2]);
}

double WorldEcho::jitter(const kit::UUID& id)
{
    std::uint64_t hash = 0xcbf29ce484222325ULL;
    for (std::uint8_t byte : id.bytes()) {
        hash ^= byte;
        hash *= 0x100000001b3ULL;
    }
    // The shift leaves 53 bits, which a double holds exactly, so the result cannot round up to 1.
    return static_cast<double>(hash >> 11) * 0x1.0p-53;
}

std::vector<WorldEchoTrace> WorldEcho::traces(const SessionSnapshot& record)
{
    std::map<std::string, std::vector<Finished>> days;
    for (const WorkSessionRecord& round : record.workSessions) {
        if (!round.isCompletedRound())
            continue;
        const auto at = finishingTime(round);
        if (!at)
            continue;
        days[round.dayKey].push_back(Finished{&round, *at, round.id.uuidString()});
    }

    const std::int64_t epoch = *civilDay(epochDayKey);
    std::vector<WorldEchoTrace> result;
    for (auto& [key, rounds] : days) {
        const auto day = civilDay(key);
        if (!day || *day < epoch)
            continue;
        std::stable_sort(rounds.begin(), rounds.end(), [](const Finished& a, const Finished& b) {
            if (a.at.seconds != b.at.seconds)
                return a.at.seconds < b.at.seconds;
            return a.idText < b.idText;
        });
        // The cap follows the sort, so the day's earliest rounds keep their places: of eight
        // rounds the first six get ordinals 0 to 5.
        const std::size_t kept = std::min<std::size_t>(rounds.size(), tracesPerDay);
        for (std::size_t i = 0; i < kept; ++i) {
            const WorkSessionRecord& round = *rounds[i].round;
            result.push_back(
                WorldEchoTrace{round.id, key, rounds[i].at, wholeMinutes(round.workSeconds),
                               WorldEchoSlot{*day - epoch, static_cast<std::int64_t>(i), jitter(round.id)}});
        }
    }
    // The map is ordered by key text, which can differ from day order: "2026-10-1" sorts before
    // "2026-9-30". Sorting by day number corrects that.
    std::stable_sort(result.begin(), result.end(), [](const WorldEchoTrace& a, const WorldEchoTrace& b) {
        if (a.slot.day != b.slot.day)
            return a.slot.day < b.slot.day;
        return a.slot.ordinal < b.slot.ordinal;
    });
    return result;
}

std::optional<WorldEchoBottle> WorldEcho::bottle(const SessionSnapshot& record)
{
    if (record.phase != SessionPhase::idle && record.phase != SessionPhase::ended)
        return std::nullopt;
    const auto step = record.pendingCarriedStep();
    if (!step)
        return std::nullopt;
    return WorldEchoBottle{step->dayKey};
}

WorldEchoScene WorldEcho::scene(const SessionSnapshot& record)
{
    return WorldEchoScene{traces(record), record.dayKey, bottle(record)};
}

WorldEchoSummary WorldEcho::summary(const WorldEchoScene& scene)
{
    WorldEchoSummary summary;
    summary.count = static_cast<std::int64_t>(scene.traces.size());
    if (!scene.traces.empty())
        summary.earliestDayKey = scene.traces.front().dayKey;
    return summary;
}

} // namespace tessavin
