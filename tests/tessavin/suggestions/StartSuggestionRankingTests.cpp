#include "SuggestionTestSupport.hpp"

#include <gtest/gtest.h>

namespace {

using namespace suggestions_test;
namespace S = tessavin::StartSuggestions;
using Kind = StartSuggestion::Reason::Kind;
using Reason = StartSuggestion::Reason;
using Source = StartSuggestion::Source;

constexpr double hour = 3600;

std::vector<StartSuggestion> rankAt(const SessionSnapshot& d, double minutes, kit::Date now, int limit = 4,
                                    const std::optional<std::string>& carried = std::nullopt)
{
    return S::suggestions(d, minutes, now, shanghai(), carried, limit);
}

const StartSuggestion* find(const std::vector<StartSuggestion>& list, const std::string& id)
{
    for (const StartSuggestion& s : list)
        if (s.id == id)
            return &s;
    return nullptr;
}

bool has(const std::vector<StartSuggestion>& list, const std::string& id)
{
    return find(list, id) != nullptr;
}

int bodyCount(const std::vector<StartSuggestion>& list)
{
    int count = 0;
    for (const StartSuggestion& s : list)
        count += S::isBody(s.text) || s.category == StartSuggestionCategory::body;
    return count;
}

TEST(StartSuggestionRanking, AnEmptyRecordOnAWednesdayMorning)
{
    const kit::Date now = wednesdayMorning();
    const std::vector<StartSuggestion> answer = rankAt(record(now), 25, now);
    ASSERT_EQ(ids(answer), (std::vector<std::string>{"seed:three-points", "seed:laundry", "seed:one-folder",
                                                     "seed:walk-round"}));
    EXPECT_EQ(answer[0].reason, Reason::of(Kind::suitsHour));
    EXPECT_EQ(answer[1].reason, Reason::fitsMinutes(25));
    EXPECT_EQ(answer[2].reason, Reason::fitsMinutes(25));

    StartSuggestion walk;
    walk.id = "seed:walk-round";
    walk.text = "出门散步一圈";
    walk.source = Source::seed;
    walk.reason = Reason::of(Kind::body);
    walk.category = StartSuggestionCategory::body;
    walk.symbol = "figure.walk.motion";
    walk.keepsakeHint = "pebble";
    EXPECT_EQ(answer[3], walk);
    EXPECT_TRUE(answer[3].isSeedCopy());
    // The walk leads the scores: a seed with moments, the full body bonus and its share of the day's
    // rotation.
    EXPECT_NEAR(1.0 + 1.2 + 0.6 * S::rotation("2025-01-15", "walk-round"), 2.557, 5e-4);

    // Equal inputs, equal answers: nothing is kept between calls.
    EXPECT_EQ(rankAt(record(now), 25, now), answer);
    // Minutes that are not a number count as 25; below 1 as 1.
    EXPECT_EQ(rankAt(record(now), std::nan(""), now), answer);
    EXPECT_EQ(rankAt(record(now), -3, now), rankAt(record(now), 1, now));
    EXPECT_EQ(rankAt(record(now), 0.5, now)[0].reason.minutes().value_or(1), 1);
}

TEST(StartSuggestionRanking, LimitIsClampedToThreeToFive)
{
    const kit::Date now = wednesdayMorning();
    const std::vector<std::pair<int, std::size_t>> rows{{1, 3}, {-7, 3}, {3, 3}, {4, 4}, {5, 5}, {9, 5}};
    for (const auto& [limit, length] : rows)
        EXPECT_EQ(rankAt(record(now), 25, now, limit).size(), length) << limit;
    // No seed fits 300 minutes: an empty record yields nothing.
    EXPECT_TRUE(rankAt(record(now), 300, now).empty());
}

/// A record that offers a candidate from every source.
SessionSnapshot fullRecord(kit::Date now)
{
    SessionSnapshot d = record(now);
    d.intention = "写报告";
    d.nextStep = "列提纲";
    d.workSessions = {round(1, "写报告", before(now, hour), Outcome::completed)};
    WorkSessionRecord paper = round(2, " 读论文 ", before(now, day), Outcome::setAside);
    paper.firstAction = " 打开 PDF ";
    paper.importantTaskID = uuid(40);
    d.workSessions.insert(d.workSessions.begin(), paper);
    d.workSessions[1].importantTaskID = uuid(41);
    d.tasks = {task(30, "写周报"), task(31, " 交电费 ", true)};
    return d;
}

TEST(StartSuggestionRanking, HistoryCandidatesInTheirOrderLeaveTheLastPlaceToASeed)
{
    const kit::Date now = wednesdayMorning();
    const std::vector<StartSuggestion> five = rankAt(fullRecord(now), 25, now, 5, " 打开提纲 ");
    ASSERT_EQ(five.size(), 5u);

    StartSuggestion carried;
    carried.id = "carried";
    carried.text = "打开提纲";
    carried.firstStep = "打开提纲";
    carried.source = Source::carriedStep;
    carried.reason = Reason::of(Kind::lastNight);
    carried.symbol = "moon.stars";
    EXPECT_EQ(five[0], carried);

    StartSuggestion continued;
    continued.id = "continue";
    continued.text = "写报告";
    continued.firstStep = "列提纲";
    continued.taskID = uuid(41);
    continued.source = Source::continuation;
    continued.reason = Reason::of(Kind::leftLastTime);
    continued.symbol = "arrow.uturn.forward";
    EXPECT_EQ(five[1], continued);

    StartSuggestion unfinished;
    unfinished.id = "unfinished:" + uuid(2).uuidString();
    unfinished.text = "读论文";
    unfinished.firstStep = "打开 PDF";
    unfinished.taskID = uuid(40);
    unfinished.source = Source::unfinished;
    unfinished.reason = Reason::of(Kind::unfinished);
    unfinished.symbol = "arrow.uturn.forward";
    EXPECT_EQ(five[2], unfinished);
    EXPECT_EQ(unfinished.id.size(), 11u + 36u);

    StartSuggestion starred;
    starred.id = "task:" + uuid(31).uuidString();
    starred.text = "交电费";
    starred.taskID = uuid(31);
    starred.source = Source::starredTask;
    starred.reason = Reason::of(Kind::starred);
    starred.symbol = "star";
    EXPECT_EQ(five[3], starred);
    EXPECT_EQ(five[4].source, Source::seed); // the open task would be fifth: a seed keeps the last place

    // A step left on an earlier day than yesterday was left "last time", whether the caller passes it or not.
    SessionSnapshot earlier = record(now);
    earlier.carriedFirstStep = CarriedFirstStep{"打开提纲", "2025-01-12"};
    earlier.nextStep = "打开提纲";
    for (const std::optional<std::string>& given :
         {std::optional<std::string>(), std::optional<std::string>("打开提纲")}) {
        const std::vector<StartSuggestion> left = rankAt(earlier, 25, now, 4, given);
        ASSERT_FALSE(left.empty());
        EXPECT_EQ(left[0].id, "carried");
        EXPECT_EQ(left[0].reason, Reason::of(Kind::leftLastTime));
    }

    const std::vector<StartSuggestion> four = rankAt(fullRecord(now), 25, now, 4, " 打开提纲 ");
    ASSERT_EQ(four.size(), 4u);
    EXPECT_EQ(ids(four)[2], unfinished.id);
    EXPECT_EQ(four[3].source, Source::seed);

    // Without the carried step and the unfinished round, the open task (not the starred one) appears.
    SessionSnapshot d = fullRecord(now);
    d.workSessions.erase(d.workSessions.begin());
    const std::vector<StartSuggestion> tasks = rankAt(d, 25, now, 5);
    ASSERT_EQ(tasks.size(), 5u);
    EXPECT_EQ(tasks[2].id, "task:" + uuid(30).uuidString());
    EXPECT_EQ(tasks[2].reason, Reason::of(Kind::fromList));
    EXPECT_EQ(tasks[2].symbol, "checklist");
    EXPECT_EQ(tasks[2].taskID, uuid(30));
}

TEST(StartSuggestionRanking, TheSameTextIsOfferedOnceFromTheEarlierSource)
{
    const kit::Date now = wednesdayMorning();
    SessionSnapshot d = fullRecord(now);
    const std::vector<StartSuggestion> answer = rankAt(d, 25, now, 4, "写报告。");
    EXPECT_EQ(answer[0].id, "carried");
    EXPECT_FALSE(has(answer, "continue"));

    // An intention typed as a seed's English text takes that seed's place and its category.
    d = record(now);
    d.intention = "Tidy one folder";
    d.nextStep = "open the downloads";
    d.workSessions = {round(1, "Tidy one folder", before(now, hour), Outcome::completed)};
    const std::vector<StartSuggestion> seeded = rankAt(d, 25, now);
    EXPECT_EQ(seeded[0].id, "continue");
    EXPECT_FALSE(has(seeded, "seed:one-folder"));
    for (std::size_t i = 1; i < seeded.size(); ++i)
        EXPECT_NE(seeded[i].category, StartSuggestionCategory::tidy) << seeded[i].id;
}

TEST(StartSuggestionRanking, BodyCareGaps)
{
    // Two minutes at night fit one-shirt, water, stretch and mind-note: a body seed competes only
    // through the gaps since the last care for the body.
    const kit::Date now = at(2025, 1, 15, 23);
    struct Row {
        const char* what;
        std::optional<double> since;
        bool bodyOffered;
        bool bodyReason;
    };
    const std::vector<Row> rows{
        {"30 minutes ago", 1800, false, false}, {"45 minutes ago", 2700, true, false},
        {"one hour ago", hour, true, false},    {"two hours ago", 2 * hour, true, true},
        {"never", std::nullopt, true, true},
    };
    for (const Row& row : rows) {
        SessionSnapshot d = record(now);
        if (row.since)
            d.lifeEvents = {
                LifeEvent{uuid(1), LifeEvent::Kind::exercise, "跑步", before(now, *row.since), "2025-01-15"}};
        const std::vector<StartSuggestion> answer = rankAt(d, 2, now);
        ASSERT_FALSE(answer.empty()) << row.what;
        const StartSuggestion& last = answer.back();
        const bool body = last.category == StartSuggestionCategory::body;
        EXPECT_EQ(body, row.bodyOffered) << row.what;
        EXPECT_LE(bodyCount(answer), 1) << row.what;
        EXPECT_EQ(answer.size(), row.bodyOffered ? 3u : 2u)
            << row.what; // one-shirt, mind-note (+ a body seed)
        if (body) {
            EXPECT_EQ(last.reason, row.bodyReason ? Reason::of(Kind::body) : Reason::fitsMinutes(2))
                << row.what;
        }
    }
}

TEST(StartSuggestionRanking, AContinuedBodyIntentionRightAfterBodyCare)
{
    const kit::Date now = wednesdayMorning();
    SessionSnapshot d = record(now);
    d.intention = "Drink a glass of water";
    d.nextStep = "fill the glass";
    d.workSessions = {
        round(1, "Drink a glass of water", before(now, 10 * 60 + 120), Outcome::completed, 120)};
    const std::vector<StartSuggestion> answer = rankAt(d, 3, now);
    ASSERT_FALSE(answer.empty());
    EXPECT_EQ(answer[0].id, "continue");
    EXPECT_EQ(bodyCount(answer), 1);
    EXPECT_FALSE(has(answer, "seed:water"));

    // An unfinished round about the body is not offered within 45 minutes of body care (the round
    // itself counts as care from its start) ...
    d = record(now);
    d.workSessions = {round(1, "去散步", before(now, 50 * 60), Outcome::setAside, 60)};
    d.lifeEvents = {LifeEvent{uuid(2), LifeEvent::Kind::exercise, "跑步", before(now, 600), "2025-01-15"}};
    EXPECT_FALSE(has(rankAt(d, 25, now), "unfinished:" + uuid(1).uuidString()));
    // ... but is after it, and then a body seed is no longer offered beside it.
    d.lifeEvents.clear();
    const std::vector<StartSuggestion> later = rankAt(d, 25, now);
    EXPECT_EQ(later[0].id, "unfinished:" + uuid(1).uuidString());
    EXPECT_EQ(bodyCount(later), 1);
}

TEST(StartSuggestionRanking, ShortRoundsLeaveOutOldWork)
{
    const kit::Date now = wednesdayMorning();
    SessionSnapshot d = fullRecord(now);
    std::vector<std::string> got = ids(rankAt(d, 4, now, 5));
    EXPECT_EQ(got.front(), "continue");
    for (const std::string& id : got)
        EXPECT_TRUE(id == "continue" || id.starts_with("seed:")) << id;

    // A continuation without a step is offered only for five minutes or more, and only when unfinished.
    d.nextStep.clear();
    d.workSessions.back() = round(1, "写报告", before(now, hour), Outcome::setAside);
    EXPECT_FALSE(has(rankAt(d, 4, now), "continue"));
    const std::vector<StartSuggestion> five = rankAt(d, 5, now);
    ASSERT_NE(find(five, "continue"), nullptr);
    EXPECT_EQ(find(five, "continue")->reason, Reason::of(Kind::unfinished));
    EXPECT_EQ(find(five, "continue")->firstStep, std::nullopt);
    d.workSessions.back() = round(1, "写报告", before(now, hour), Outcome::completed);
    EXPECT_FALSE(has(rankAt(d, 25, now), "continue"));
}

TEST(StartSuggestionRanking, OftenFinishedByMedianLength)
{
    const kit::Date now = wednesdayMorning();
    const auto often = [&](int finished, int setAside) {
        SessionSnapshot d = record(now);
        std::uint64_t n = 1;
        const double lengths[] = {1200, 1800, 1500};
        for (int i = 0; i < finished; ++i, ++n)
            d.workSessions.push_back(
                round(n, "写周报", before(now, (5 + i) * day), Outcome::completed, lengths[i % 3]));
        for (int i = 0; i < setAside; ++i, ++n)
            d.workSessions.push_back(round(n, " 写周报", before(now, (10 + i) * day), Outcome::setAside));
        d.workSessions.push_back(round(99, "写周报", before(now, 60), Outcome::inProgress)); // not counted
        return d;
    };
    const std::vector<std::pair<double, bool>> minutes{
        {15, false}, {16, true}, {25, true}, {100, true}, {101, false}};
    for (const auto& [m, offered] : minutes) {
        const std::vector<StartSuggestion> answer = rankAt(often(2, 1), m, now);
        const StartSuggestion* s = find(answer, "often:text:写周报");
        ASSERT_EQ(s != nullptr, offered) << m;
        if (s) {
            EXPECT_EQ(s->text, "写周报");
            EXPECT_EQ(s->symbol, "checkmark.seal");
            EXPECT_EQ(s->reason, Reason::of(Kind::oftenFinished));
            EXPECT_EQ(s->category, std::nullopt);
        }
        EXPECT_FALSE(has(rankAt(often(2, 3), m, now), "often:text:写周报")) << m;
    }
    EXPECT_TRUE(has(rankAt(often(2, 2), 25, now), "often:text:写周报")); // every second attempt
    EXPECT_FALSE(has(rankAt(often(1, 0), 25, now), "often:text:写周报"));

    // A seed's group fits by the seed's own minutes and takes its look; the text is the latest one typed.
    SessionSnapshot d = record(now);
    d.workSessions = {round(1, "整理一个文件夹", before(now, 6 * day), Outcome::completed, 600),
                      round(2, " Tidy one folder ", before(now, 5 * day), Outcome::completed, 6000)};
    const std::vector<StartSuggestion> twenty = rankAt(d, 20, now);
    const StartSuggestion* folder = find(twenty, "often:seed:one-folder");
    ASSERT_NE(folder, nullptr);
    EXPECT_EQ(folder->text, "Tidy one folder");
    EXPECT_EQ(folder->category, StartSuggestionCategory::tidy);
    EXPECT_EQ(folder->symbol, "folder");
    EXPECT_EQ(folder->keepsakeHint, "folder");
    EXPECT_FALSE(has(twenty, "seed:one-folder"));
    EXPECT_FALSE(has(rankAt(d, 30, now), "often:seed:one-folder"));

    // On equal start times the round later in the record gives the text.
    d.workSessions[1].startedAt = d.workSessions[0].startedAt;
    const std::vector<StartSuggestion> tied = rankAt(d, 20, now);
    ASSERT_TRUE(has(tied, "often:seed:one-folder"));
    EXPECT_EQ(find(tied, "often:seed:one-folder")->text, "Tidy one folder");
    std::swap(d.workSessions[0], d.workSessions[1]);
    const std::vector<StartSuggestion> swapped = rankAt(d, 20, now);
    ASSERT_TRUE(has(swapped, "often:seed:one-folder"));
    EXPECT_EQ(find(swapped, "often:seed:one-folder")->text, "整理一个文件夹");
}

TEST(StartSuggestionRanking, OftenFinishedGroupsOrderedAndAtMostTwo)
{
    const kit::Date now = wednesdayMorning();
    SessionSnapshot d = record(now);
    std::uint64_t n = 1;
    const auto finish = [&](const std::string& text, int times, double age) {
        for (int i = 0; i < times; ++i)
            d.workSessions.push_back(round(n++, text, before(now, age + i * day), Outcome::completed));
    };
    finish("b 写周报", 2, 5 * day);
    finish("a 写周报", 2, 5 * day); // same count and latest start as "b": the key decides
    finish("c 写周报", 3, 9 * day); // most finished
    finish("d 写周报", 2, 4 * day); // latest among those finished twice
    const std::vector<StartSuggestion> answer = rankAt(d, 25, now, 5);
    std::vector<std::string> often;
    for (const StartSuggestion& s : answer)
        if (s.source == Source::oftenFinished)
            often.push_back(s.id);
    EXPECT_EQ(often, (std::vector<std::string>{"often:text:c 写周报", "often:text:d 写周报"}));

    d.workSessions.resize(d.workSessions.size() - 2); // without "d"
    std::vector<std::string> tie;
    for (const StartSuggestion& s : rankAt(d, 25, now, 5))
        if (s.source == Source::oftenFinished)
            tie.push_back(s.id);
    EXPECT_EQ(tie, (std::vector<std::string>{"often:text:c 写周报", "often:text:a 写周报"}));
}

TEST(StartSuggestionRanking, TheSeedOrderChangesOnlyWithTheLogicalDay)
{
    const kit::Date now = wednesdayMorning();
    const std::vector<StartSuggestion> morning = rankAt(record(now), 15, now, 5);
    // Later the same morning, and before 04:00 of the next calendar day the logical day is the same.
    EXPECT_EQ(ids(rankAt(record(now), 15, now.addingTimeInterval(hour), 5)), ids(morning));

    bool changed = false;
    for (int d = 1; d <= 14 && !changed; ++d) {
        const kit::Date other = at(2025, 2, 3 + d % 5, 9); // weekdays only, another day key each time
        changed = ids(rankAt(record(other), 15, other, 5)) != ids(morning);
    }
    EXPECT_TRUE(changed);
}

TEST(StartSuggestionRanking, HoldsOnlyHistoryWhenNoSeedFits)
{
    const kit::Date now = wednesdayMorning();
    SessionSnapshot d = record(now);
    d.tasks = {task(1, "搬家")};
    const std::vector<StartSuggestion> answer = rankAt(d, 300, now);
    ASSERT_EQ(answer.size(), 1u);
    EXPECT_EQ(answer[0].source, Source::openTask);
}

TEST(StartSuggestionRanking, YearsOfHistoryStayCheap)
{
    // Ten years of rounds, four a day: only the last thirty days are ranked, and body care is
    // found from the newest rounds without matching every old text against the catalogue.
    const kit::Date now = wednesdayMorning();
    SessionSnapshot d = record(now);
    const char* texts[] = {"写周报", "Drink a glass of water", "读论文", "整理一个文件夹"};
    std::uint64_t n = 1;
    d.workSessions.reserve(3650 * 4);
    for (int daysAgo = 3650; daysAgo >= 1; --daysAgo)
        for (int i = 0; i < 4; ++i, ++n)
            d.workSessions.push_back(
                round(n, texts[i], before(now, daysAgo * day - i * hour), Outcome::completed));
    const StartSuggestionContext x = S::context(d, 25, now, shanghai(), {});
    EXPECT_EQ(x.history.size(), 120u);
    ASSERT_TRUE(x.lastBodyAt);
    EXPECT_EQ(*x.lastBodyAt, before(now, day - hour).addingTimeInterval(1500));
    EXPECT_EQ(S::rank(x, 4).size(), 4u);
}

} // namespace
