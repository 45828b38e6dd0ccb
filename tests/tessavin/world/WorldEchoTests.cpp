/*
 * Checks how WorldEcho turns the stored work rounds of a session record into drawn traces, and the
 * day arithmetic and texts behind them. Small builders make rounds and wrap them in a snapshot;
 * the tests pass that to `traces`, `scene`, `summary` or `bottle` and compare the results. Storage
 * order in the snapshot is often shuffled on purpose, since the traces must come out by day, then
 * finishing time, then id text.
 */
#include "tessavin/world/WorldEcho.hpp"

#include <gtest/gtest.h>

#include <limits>

namespace tessavin {
namespace {

// The parse result is dereferenced unchecked, so pass well-formed UUID literals.
kit::UUID uuid(const char* text)
{
    return *kit::UUID::parse(text);
}

// Ids differ only in the last byte, so their text order follows n. Keep n within 0 to 255: 256 is
// cut to 0 and would repeat `numbered(0)`.
kit::UUID numbered(int n)
{
    kit::UUID::Bytes bytes{};
    bytes[15] = static_cast<std::uint8_t>(n);
    bytes[0] = 0x40;
    return kit::UUID(bytes);
}

// The default of 1500 seconds is a 25-minute round; tests that clear `completedAt` afterwards pass
// 0 for `finishedAt` because the value is thrown away.
WorkSessionRecord round(kit::UUID id, std::string day, double finishedAt, double workSeconds = 1500)
{
    WorkSessionRecord record;
    record.id = id;
    record.dayKey = std::move(day);
    record.completedAt = kit::Date{finishedAt};
    record.workSeconds = workSeconds;
    return record;
}

SessionSnapshot recordWith(std::vector<WorkSessionRecord> rounds)
{
    SessionSnapshot record;
    record.dayKey = "2026-09-22";
    record.workSessions = std::move(rounds);
    return record;
}

TEST(WorldEcho, jitterIsAHashOfTheRoundIdAlone)
{
    // FNV-1a over the id's 16 bytes, top 53 bits; the values were worked out independently.
    EXPECT_EQ(WorldEcho::jitter(uuid("E621E1F8-C36C-495A-93FC-0C247A3E6E5F")), 0.8569120329261926);
    // Exact comparison works here because 53 bits fit a double without rounding.
    EXPECT_EQ(WorldEcho::jitter(kit::UUID{}), 0.5317401721558759);

    const kit::UUID id = uuid("E621E1F8-C36C-495A-93FC-0C247A3E6E5F");
    const auto alone = WorldEcho::traces(recordWith({round(id, "2026-09-20", 1000)}));
    // The neighbours shift the round's position but not its jitter: the round finishing at 500
    // takes ordinal 0 of 2026-09-20, so this id moves to index 1, and the 2026-09-21 round comes
    // last despite its finishing time of 1.
    const auto crowded =
        WorldEcho::traces(recordWith({round(numbered(1), "2026-09-20", 500), round(id, "2026-09-20", 1000),
                                      round(numbered(2), "2026-09-21", 1)}));
    ASSERT_EQ(alone.size(), 1u);
    ASSERT_EQ(crowded.size(), 3u);
    EXPECT_EQ(alone[0].slot.jitter, crowded[1].slot.jitter);
    EXPECT_EQ(crowded[1].slot.ordinal, 1);
}

TEST(WorldEcho, roundsBeforeTheEpochNeverFloat)
{
    // Of five rounds, two lie before 2026-09-19 (day 0) and one has a key that is no date; these
    // are dropped without leaving gaps in the result.
    const auto traces = WorldEcho::traces(
        recordWith({round(numbered(1), "2026-09-18", 1), round(numbered(2), "2025-12-31", 2),
                    round(numbered(3), "2026-09-19", 3), round(numbered(4), "2026-09-20", 4),
                    round(numbered(5), "someday", 5)}));
    ASSERT_EQ(traces.size(), 2u);
    EXPECT_EQ(traces[0].dayKey, "2026-09-19");
    EXPECT_EQ(traces[0].slot.day, 0);
    EXPECT_EQ(traces[1].slot.day, 1);
    EXPECT_EQ(WorldEcho::dayIndex("2026-09-18"), std::nullopt);
    EXPECT_EQ(WorldEcho::dayIndex("2026-09-19"), 0);
    // 11 days are left in September after the 19th, plus 19 in October, gives 30.
    EXPECT_EQ(WorldEcho::dayIndex("2026-10-19"), 30);
}

TEST(WorldEcho, sixFloatsADayInFinishingOrder)
{
    std::vector<WorkSessionRecord> rounds;
    // Stored latest first, so a pass depends on sorting. Seven rounds share the day, and the one
    // finishing at 700 falls past the limit of six.
    for (int i = 7; i >= 1; --i)
        rounds.push_back(round(numbered(i), "2026-09-21", 100.0 * i));
    rounds.push_back(round(numbered(9), "2026-09-20", 50));
    const auto traces = WorldEcho::traces(recordWith(rounds));
    ASSERT_EQ(traces.size(), 7u);
    EXPECT_EQ(traces[0].id, numbered(9)) << "days in order whatever the stored order";
    // Index 0 belongs to the earlier day, which is why trace i is round i here while its ordinal
    // within the day is i - 1.
    for (int i = 1; i <= 6; ++i) {
        EXPECT_EQ(traces[i].id, numbered(i));
        EXPECT_EQ(traces[i].slot.ordinal, i - 1);
        EXPECT_EQ(traces[i].completedAt, kit::Date{100.0 * i});
    }
}

TEST(WorldEcho, equalFinishingTimesGoByIdText)
{
    const kit::UUID a = uuid("0A000000-0000-4000-8000-000000000000");
    const kit::UUID b = uuid("B0000000-0000-4000-8000-000000000000");
    // The later id is stored first, so keeping the stored order on a tie would fail.
    const auto traces =
        WorldEcho::traces(recordWith({round(b, "2026-09-20", 10), round(a, "2026-09-20", 10)}));
    ASSERT_EQ(traces.size(), 2u);
    EXPECT_EQ(traces[0].id, a);
    EXPECT_EQ(traces[1].id, b);
}

TEST(WorldEcho, finishingTimeAndCompletion)
{
    // Without `completedAt`, a round counts as finished when its end reason is "returned" or
    // "ended", and its time then comes from `endedAt` or `closedAt`. A finished round with no time
    // at all is dropped, and so is "setAside" even though it has an `endedAt`.
    WorkSessionRecord ended = round(numbered(1), "2026-09-20", 0);
    ended.completedAt.reset();
    ended.endedAt = kit::Date{700};
    ended.endReason = "returned";
    WorkSessionRecord closedOnly = round(numbered(2), "2026-09-20", 0);
    closedOnly.completedAt.reset();
    closedOnly.closedAt = kit::Date{800};
    closedOnly.endReason = "ended";
    WorkSessionRecord undated = round(numbered(3), "2026-09-20", 0);
    undated.completedAt.reset();
    undated.restEndedAt.reset();
    undated.endReason = "returned";
    WorkSessionRecord unfinished = round(numbered(4), "2026-09-20", 0);
    unfinished.completedAt.reset();
    unfinished.endedAt = kit::Date{900};
    unfinished.endReason = "setAside";

    const auto traces = WorldEcho::traces(recordWith({ended, closedOnly, undated, unfinished}));
    ASSERT_EQ(traces.size(), 2u);
    EXPECT_EQ(traces[0].completedAt, kit::Date{700});
    EXPECT_EQ(traces[1].completedAt, kit::Date{800});
}

TEST(WorldEcho, minutesRoundHalvesAwayFromZero)
{
    const double inf = std::numeric_limits<double>::infinity();
    // 30 s is 0.5 min and gives 1; 89 s is 1.48 and gives 1; 90 s is 1.5 and gives 2. Negative and
    // non-finite lengths give 0, while a huge finite one is held at the largest integer instead of
    // overflowing in the conversion.
    const std::pair<double, std::int64_t> rows[] = {{29, 0},
                                                    {30, 1},
                                                    {89, 1},
                                                    {90, 2},
                                                    {-90, 0},
                                                    {inf, 0},
                                                    {std::numeric_limits<double>::quiet_NaN(), 0},
                                                    {1e300, std::numeric_limits<std::int64_t>::max()}};
    for (const auto& [seconds, minutes] : rows) {
        const auto traces = WorldEcho::traces(recordWith({round(numbered(1), "2026-09-20", 1, seconds)}));
        ASSERT_EQ(traces.size(), 1u);
        EXPECT_EQ(traces[0].minutes, minutes) << seconds;
    }
}

TEST(WorldEcho, civilDays)
{
    // Days count from 1970-01-01. Padding is optional, a plus sign is accepted and empty pieces
    // between dashes are skipped, but exactly three numeric parts must remain. Months outside 1 to
    // 12, year 0 and numbers too large are refused, whereas a day past the month's end runs on
    // into the next month.
    const std::pair<const char*, std::optional<std::int64_t>> rows[] = {
        {"1970-01-01", 0},
        {"2026-09-19", 20715},
        {"2026-9-19", 20715},
        {"2000-03-01", 11017},
        {"2026-02-31", 20515},
        {"+2026-09-19", 20715},
        {"2026--09--19", 20715},
        {"2026-13-01", std::nullopt},
        {"2026-00-10", std::nullopt},
        {"0-01-01", std::nullopt},
        {"2026-09", std::nullopt},
        {"2026-09-19-1", std::nullopt},
        {"2026-09-1x", std::nullopt},
        {"99999999999999999999-01-01", std::nullopt},
    };
    for (const auto& [key, day] : rows)
        EXPECT_EQ(WorldEcho::civilDay(key), day) << key;
    EXPECT_EQ(WorldEcho::civilDay("2026-02-31"), WorldEcho::civilDay("2026-03-03"));
}

TEST(WorldEcho, shortDayTexts)
{
    // The year is left out when it matches today's, and the key's own digits are kept, so
    // "2026-9-1" gives "9/1". Today needs no more than a year ("2026" is enough); an empty today
    // matches nothing, so the year is shown. A key that is no date comes back unchanged.
    const std::tuple<const char*, const char*, const char*> rows[] = {
        {"2026-09-19", "2026-12-12", "09/19"}, {"2026-09-19", "2027-01-02", "2026/09/19"},
        {"2026-9-1", "2026-12-12", "9/1"},     {"someday", "2026-12-12", "someday"},
        {"2025-12-31", "", "2025/12/31"},      {"2026-09-19", "2026", "09/19"},
    };
    for (const auto& [key, today, text] : rows)
        EXPECT_EQ(WorldEcho::shortDay(key, today), text) << key << " " << today;
}

TEST(WorldEcho, bottleWaitsOnlyWhileTheDayIsIdleOrEnded)
{
    SessionSnapshot record = recordWith({});
    record.carriedFirstStep = CarriedFirstStep{"Write the outline", "2026-09-21"};
    // Differs from the carried step only in outer whitespace, so the bottle appears only if the
    // comparison trims it.
    record.nextStep = "  Write the outline\n";
    for (SessionPhase phase : allSessionPhases) {
        record.phase = phase;
        const bool waits = phase == SessionPhase::idle || phase == SessionPhase::ended;
        EXPECT_EQ(WorldEcho::bottle(record),
                  waits ? std::optional(WorldEchoBottle{"2026-09-21"}) : std::nullopt)
            << toString(phase);
    }
    record.phase = SessionPhase::idle;
    // Back in a waiting phase, so the changed step alone must remove the bottle.
    record.nextStep = "Something else";
    EXPECT_EQ(WorldEcho::bottle(record), std::nullopt);
}

TEST(WorldEcho, sceneAndSummary)
{
    SessionSnapshot record = recordWith({});
    const WorldEchoScene nothing = WorldEcho::scene(record);
    EXPECT_TRUE(nothing.isEmpty());
    EXPECT_EQ(nothing.todayKey, "2026-09-22");
    EXPECT_EQ(WorldEcho::summary(nothing), (WorldEchoSummary{0, std::nullopt}));
    EXPECT_TRUE(WorldEchoScene::empty().isEmpty());
    EXPECT_EQ(WorldEchoScene::empty().todayKey, "");

    // Stored newest first, so the summary's day, 2026-09-21, must come from the ordered traces and
    // not from the first stored round.
    record.workSessions = {round(numbered(2), "2026-09-22", 9), round(numbered(1), "2026-09-21", 5)};
    const WorldEchoScene scene = WorldEcho::scene(record);
    EXPECT_FALSE(scene.isEmpty());
    EXPECT_EQ(WorldEcho::summary(scene), (WorldEchoSummary{2, std::string("2026-09-21")}));
    EXPECT_EQ(WorldEcho::scene(record), scene) << "the same record gives the same scene";
}

} // namespace
} // namespace tessavin
