/*
 * Checks how the collection is derived from a world: JourneyRules works out the day each milestone
 * was reached, SeaCollection::observe records first sightings and milestones in a ledger, and
 * SeaCollection::build turns world and ledger into ordered lists. The tests change a World and
 * call inputs() again before each step, because the results depend on what the world holds at that
 * moment. Where a ledger already exists, the one returned by observe is passed to the next call,
 * so that earlier days survive. The helpers reduce results to ids or single days, which keeps the
 * expectations short.
 */
#include "CollectionFixtures.hpp"
#include "tessavin/collection/JourneyRules.hpp"
#include "tessavin/collection/SeaCollection.hpp"

#include <limits>

using namespace collection_test;
using M = JourneyMilestone;

namespace {

// Keeps the order of the entries, so comparing the result checks sorting as well as membership.
std::vector<std::string> idsOf(const std::vector<CollectionEntry>& entries)
{
    std::vector<std::string> ids;
    for (const auto& entry : entries)
        ids.push_back(entry.id);
    return ids;
}

// Returns the day of the first row with this milestone. No value means that the milestone has not
// been reached, which the tests check as often as the days themselves.
std::optional<CollectionDay> dayOf(const JourneyRules::Reached& reached, M milestone)
{
    for (const auto& [m, day] : reached) {
        if (m == milestone)
            return day;
    }
    return std::nullopt;
}

// The step is empty unless given, so a review built without one cannot count towards
// firstTomorrowStep.
EveningReview review(const std::string& dayKey, kit::Date updatedAt, std::string step = {})
{
    EveningReview r;
    r.dayKey = dayKey;
    r.updatedAt = updatedAt;
    r.tomorrowFirstStep = std::move(step);
    return r;
}

LifeEvent lifeEvent(LifeEvent::Kind kind, kit::Date date, const std::string& dayKey)
{
    LifeEvent e;
    e.kind = kind;
    e.date = date;
    e.dayKey = dayKey;
    return e;
}

const std::string today = "2026-10-10";

} // namespace

TEST(SeaCollection, FirstLedgerOnAFreshWorldIsNotQuiet)
{
    World world;
    world.ecosystem.settlements = {settlement(3, WorldSettlementCause::founding),
                                   settlement(5, WorldSettlementCause::founding)};
    world.snapshot.workSessions = {finishedRound(1, on(2026, 10, 10, 9))};
    const CollectionLedger ledger = SeaCollection::observe(std::nullopt, world.inputs(), today);
    EXPECT_EQ(ledger.startedDayKey, today);
    // The flag is off because nothing here points to an earlier life of the world: both
    // settlements are founders and the only round is from today. With older history the same call
    // sets the flag, as the next test shows.
    EXPECT_EQ(ledger.firstSeen.at("life.3"), CollectionDay(today, false));
    EXPECT_EQ(ledger.reached.at("firstFloat"), CollectionDay(today));
    // The first observe marks its own finds as announced, which is why nothing is pending
    // afterwards.
    EXPECT_EQ(ledger.announced, std::vector<std::string>{"firstFloat"});
    EXPECT_TRUE(SeaCollection::pendingAnnouncements(ledger).empty())
        << "what the first ledger finds is never toasted";
}

TEST(SeaCollection, FirstLedgerOverHistoryIsQuietAndKeepsHistoricalDays)
{
    // Two forms of history are tried: a founder settled at world age 5 with no rounds, and a
    // founder settled at age 0 with a round from 2026-10-02. Both must lead to days flagged as on
    // or before today, since the true day of a sighting is not known.
    for (bool predates : {false, true}) {
        World world;
        auto founding = settlement(3, WorldSettlementCause::founding);
        founding.worldAgeAtSettlement = predates ? 5 : 0;
        world.ecosystem.settlements = {founding, settlement(8)};
        world.ecosystem.discoveries = {discovery(11, 4)};
        if (!predates)
            world.snapshot.workSessions = {finishedRound(1, on(2026, 10, 2, 9))};
        const CollectionLedger ledger = SeaCollection::observe(std::nullopt, world.inputs(), today);
        EXPECT_EQ(ledger.firstSeen.at("life.3"), CollectionDay(today, true)) << predates;
        EXPECT_EQ(ledger.firstSeen.at("visitor.11"), CollectionDay(today, true)) << predates;
        EXPECT_EQ(ledger.reached.at("firstNewLife"), CollectionDay(today, true)) << "copied from first seen";
        // Only the second form has a round. Its own date gives an exact day, so the milestone gets
        // 2026-10-02 without the flag, even in a quiet first ledger.
        if (!predates) {
            EXPECT_EQ(ledger.reached.at("firstFloat"), CollectionDay("2026-10-02")) << "its historical day";
        }
    }
}

TEST(SeaCollection, AnExistingLedgerOnlyGrows)
{
    World world;
    world.ecosystem.settlements = {settlement(4)};
    CollectionLedger ledger = SeaCollection::observe(std::nullopt, world.inputs(), "2026-10-01");
    // An unknown name must neither be dropped by later observes nor turn up among the pending
    // announcements.
    ledger.reached["notAMilestone"] = CollectionDay("2026-09-01");
    world.ecosystem.discoveries = {discovery(9, 1)};
    ledger = SeaCollection::observe(ledger, world.inputs(), today);
    EXPECT_EQ(ledger.firstSeen.at("visitor.9"), CollectionDay(today, false));
    // life.4 keeps the day of the first observe; a later call adds entries but does not move
    // existing days.
    EXPECT_EQ(ledger.firstSeen.at("life.4"), CollectionDay("2026-10-01"));
    EXPECT_EQ(SeaCollection::pendingAnnouncements(ledger), std::vector<M>{M::firstVisitor});

    // The visitor settles: it moves to the lives, its visitor id stays in the ledger.
    world.ecosystem.settlements.push_back(settlement(9));
    ledger = SeaCollection::observe(ledger, world.inputs(), "2026-10-12");
    const CollectionModel model = SeaCollection::build(world.inputs(), ledger);
    EXPECT_EQ(idsOf(model.lives), (std::vector<std::string>{"life.9", "life.4"}));
    EXPECT_TRUE(model.visitors.empty());
    // Settling is a new sighting with its own id, so life.9 gets the day of this observe and not
    // the day on which visitor.9 was first seen.
    EXPECT_EQ(model.lives[0].day, CollectionDay("2026-10-12"));
    EXPECT_TRUE(ledger.firstSeen.count("visitor.9"));
    EXPECT_TRUE(ledger.reached.count("notAMilestone"));

    // Naming a milestone twice is harmless, and the announced list stays sorted.
    SeaCollection::markAnnounced({M::firstVisitor, M::firstVisitor}, ledger);
    EXPECT_TRUE(SeaCollection::pendingAnnouncements(ledger).empty());
    EXPECT_TRUE(std::is_sorted(ledger.announced.begin(), ledger.announced.end()));
}

TEST(SeaCollection, BuildOrders)
{
    World world;
    world.ecosystem.settlements = {settlement(4), settlement(9)};
    // Number 20 comes twice and its first row counts: with 9 instead of 5 it would come before 21.
    // 21 and 20 tie at 5, so the higher number goes first, and 22 follows with 1. Number 9 is left
    // out because it has already settled.
    world.ecosystem.discoveries = {discovery(20, 5), discovery(21, 5), discovery(22, 1), discovery(20, 9),
                                   discovery(9, 0)};
    CollectionKeepsake older;
    older.id = records_test::uuid(1);
    older.createdAt = on(2026, 10, 1);
    older.dayKey = "2026-10-01";
    older.state = CollectionKeepsake::State::from("ready");
    // Copies share dayKey, so only createdAt can put newer before older.
    CollectionKeepsake newer = older;
    newer.id = records_test::uuid(2);
    newer.createdAt = on(2026, 10, 3);
    CollectionKeepsake waiting = older;
    waiting.id = records_test::uuid(3);
    waiting.state = CollectionKeepsake::State::from("pending");
    world.keepsakes = {older, waiting, newer};
    world.flora = 0;
    CollectionLedger ledger("2026-10-01");
    // Latest day first, so threeDays leads. The two days of 2026-10-02 tie and come out in the
    // reverse of the order given here. The unknown name has the latest day of all and is still
    // left out.
    ledger.reached = {{"firstFullRest", CollectionDay("2026-10-02")},
                      {"firstReturn", CollectionDay("2026-10-02")},
                      {"threeDays", CollectionDay("2026-10-05")},
                      {"unknown", CollectionDay("2026-10-09")}};
    CollectionModel model = SeaCollection::build(world.inputs(), ledger);
    EXPECT_EQ(idsOf(model.lives), (std::vector<std::string>{"life.9", "life.4"}));
    EXPECT_EQ(idsOf(model.visitors), (std::vector<std::string>{"visitor.21", "visitor.20", "visitor.22"}));
    EXPECT_EQ(idsOf(model.keepsakes), (std::vector<std::string>{newer.entryID(), older.entryID()}));
    // A flora count of zero gives no value instead of a zero, and the absence of rounds does the
    // same for floats below.
    EXPECT_EQ(model.floraClusters, std::nullopt);
    EXPECT_EQ(idsOf(model.journey), (std::vector<std::string>{"journey.threeDays", "journey.firstReturn",
                                                              "journey.firstFullRest"}));
    EXPECT_EQ(model.floats, std::nullopt);

    // Being submitted is enough to show the pending keepsake, which raises the count from two to
    // three.
    waiting.relaySubmittedAt = on(2026, 10, 2);
    world.keepsakes = {older, waiting, newer};
    world.flora = 3;
    world.snapshot.workSessions = {finishedRound(1, on(2026, 10, 1)), finishedRound(2, on(2026, 10, 4))};
    model = SeaCollection::build(world.inputs(), ledger);
    EXPECT_EQ(model.keepsakes.size(), 3u);
    EXPECT_EQ(model.floraClusters, 3);
    EXPECT_EQ(model.floats, (CollectionFloats{2, "2026-10-01", "2026-10-04"}));
}

TEST(JourneyRules, HistoryRows)
{
    World world;
    auto& s = world.snapshot;
    // The finite rounds add up to 2400 + 1800 + 1800 = 6000 seconds, exactly one hundred minutes,
    // so the limit itself counts. The last two rounds are listed out of time order.
    s.workSessions = {finishedRound(1, on(2026, 10, 1, 10), 2400),
                      finishedRound(2, on(2026, 10, 3, 10), 1800),
                      finishedRound(3, on(2026, 10, 10, 10), 1800),
                      finishedRound(4, on(2026, 10, 10, 9), std::numeric_limits<double>::infinity())};
    s.workSessions[1].returnedAt = on(2026, 10, 3, 11);
    s.eveningReviews = {review("2026-10-03", on(2026, 10, 3, 19, 59), " \n "),
                        review("2026-10-10", on(2026, 10, 10, 20, 0), "写信")};
    // Both events have the same date but different day keys. The first listed one wins and its
    // dayKey becomes the milestone's day, although the other key is earlier.
    s.lifeEvents = {lifeEvent(LifeEvent::Kind::exercise, on(2026, 10, 3), "2026-10-03"),
                    lifeEvent(LifeEvent::Kind::exercise, on(2026, 10, 3), "2026-10-01")};
    const auto reached = JourneyRules::reached(world.inputs(), {});
    EXPECT_EQ(dayOf(reached, M::firstFloat), CollectionDay("2026-10-01"));
    EXPECT_EQ(dayOf(reached, M::hundredMinutes), CollectionDay("2026-10-10"))
        << "2400 + 1800 + 1800, infinity adds nothing";
    EXPECT_EQ(dayOf(reached, M::firstReturn), CollectionDay("2026-10-03"));
    EXPECT_EQ(dayOf(reached, M::firstTomorrowStep), CollectionDay("2026-10-10"))
        << "blank steps do not count";
    EXPECT_EQ(dayOf(reached, M::nightReview), CollectionDay("2026-10-10")) << "19:59 is not night, 20:00 is";
    EXPECT_EQ(dayOf(reached, M::firstMovement), CollectionDay("2026-10-03")) << "same date: the first listed";
    // The third distinct day after 2026-10-01 and 2026-10-03; two rounds on one day count once.
    EXPECT_EQ(dayOf(reached, M::threeDays), CollectionDay("2026-10-10"));
    EXPECT_EQ(dayOf(reached, M::backAfterAWhile), CollectionDay("2026-10-10")) << "7 days after 2026-10-03";
    EXPECT_EQ(dayOf(reached, M::tenDays), std::nullopt);
    EXPECT_EQ(dayOf(reached, M::firstDayClosed), std::nullopt);

    // An ended phase closes the day named by dayKey. Before this change firstDayClosed had no day.
    s.phase = SessionPhase::ended;
    s.dayKey = "2026-10-10";
    s.workSessions[2].workSeconds = 1799;
    s.workSessions.erase(s.workSessions.begin() + 2);
    // Added last but dated before the review of 20:00 on 2026-10-10, so it becomes the first night
    // review. It also splits the seven-day gap after 2026-10-03 into six days and one, neither
    // long enough for backAfterAWhile.
    s.eveningReviews.push_back(review("2026-10-09", on(2026, 10, 9, 4, 59)));
    const auto later = JourneyRules::reached(world.inputs(), {});
    EXPECT_EQ(dayOf(later, M::firstDayClosed), CollectionDay("2026-10-10")) << "the day was closed";
    EXPECT_EQ(dayOf(later, M::nightReview), CollectionDay("2026-10-09")) << "04:59 is night";
    EXPECT_EQ(dayOf(later, M::backAfterAWhile), std::nullopt) << "a gap of 6 days does not count";
    // The remaining finite rounds give 2400 + 1800 = 4200 seconds, short of 6000. The infinite
    // round is still in the list, so this fails if it is ever added to the sum.
    EXPECT_EQ(dayOf(later, M::hundredMinutes), std::nullopt);
}

TEST(JourneyRules, WorldAndKeepsakeRows)
{
    World world;
    for (int i = 0; i < 3; ++i)
        world.ecosystem.settlements.push_back(settlement(100 + i, WorldSettlementCause::founding));
    std::map<std::string, CollectionDay> seen;
    // Three founders are present, yet none counts as a new life.
    EXPECT_EQ(dayOf(JourneyRules::reached(world.inputs(), seen), M::firstNewLife), std::nullopt);
    for (int i = 1; i <= 7; ++i) {
        world.ecosystem.settlements.push_back(settlement(i));
        // Life i is first seen on day i of October, and only the first carries the flag. The first
        // new life therefore passes its flag on, while the seventh gives a plain 2026-10-07.
        seen[SeaCollection::lifeID(i)] = CollectionDay(key(2026, 10, i), i == 1);
    }
    const auto reached = JourneyRules::reached(world.inputs(), seen);
    EXPECT_EQ(dayOf(reached, M::firstNewLife), CollectionDay("2026-10-01", true));
    EXPECT_EQ(dayOf(reached, M::sevenNewLives), CollectionDay("2026-10-07"));

    // The failed keepsake has the earlier day, so a rule that forgot to skip it would answer
    // 2026-10-01 instead of 2026-10-04.
    CollectionKeepsake failed;
    failed.id = records_test::uuid(1);
    failed.dayKey = "2026-10-01";
    failed.state = CollectionKeepsake::State::from("failed");
    world.keepsakes = {failed};
    EXPECT_EQ(dayOf(JourneyRules::reached(world.inputs(), seen), M::firstKeepsake), std::nullopt);
    CollectionKeepsake ready = failed;
    ready.dayKey = "2026-10-04";
    ready.state = CollectionKeepsake::State::from("ready");
    world.keepsakes.push_back(ready);
    EXPECT_EQ(dayOf(JourneyRules::reached(world.inputs(), seen), M::firstKeepsake),
              CollectionDay("2026-10-04"));
}
