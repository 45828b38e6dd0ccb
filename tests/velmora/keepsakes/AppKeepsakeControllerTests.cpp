#include "KeepsakeControllerHarness.hpp"

#include "kit/foundation/Log.hpp"
#include "tessavin/keepsake/KeepsakeConsent.hpp"

#include <gtest/gtest.h>

#include <cerrno>

namespace {

using namespace keepsake_controller_test;
using tessavin::KeepsakeMode;
using tessavin::SessionPhase;
using tessavin::SessionSnapshot;

/// The active round `n` in `phase`, finished at `completedAt`.
SessionSnapshot activeRound(int n, SessionPhase phase, std::optional<kit::Date> completedAt,
                            std::optional<SessionPhase> previous = std::nullopt)
{
    SessionSnapshot snapshot;
    snapshot.phase = phase;
    snapshot.previousPhase = previous;
    snapshot.workSessions.push_back(round(n, completedAt));
    snapshot.sessionID = uuid(n);
    return snapshot;
}

SessionSnapshot rounds(int count, double firstCompletion)
{
    SessionSnapshot snapshot;
    for (int n = 1; n <= count; ++n) {
        snapshot.workSessions.push_back(round(n, at(firstCompletion + n)));
    }
    return snapshot;
}

std::optional<std::string> offeredRound(const kit::Defaults& defaults)
{
    return defaults.stringValue(velmora::AppKeepsakeController::offeredRoundKey);
}

// What the user meets for the one round at a time: the mode handed to the keeper, whether the offer shows,
// and which round is noted as the one it was made for. The index starts at 1000.
TEST(KeepsakeController, ConsentAndThePhaseOfTheActiveRoundChooseTheMode)
{
    using P = SessionPhase;
    struct Case {
        const char* name;
        bool relay;
        std::optional<bool> consent;
        std::optional<int> offeredBefore;
        P phase;
        std::optional<P> previous;
        std::optional<double> completedAt;
        std::string mode;
        bool offers;
        std::optional<int> offeredAfter;
    };
    const std::vector<Case> cases{
        {"no relay, consent stored as on",
         false,
         true,
         {},
         P::returning,
         {},
         1005,
         "library not-configured",
         false,
         {}},
        {"no relay, undecided", false, {}, {}, P::returning, {}, 1005, "library not-configured", false, {}},
        {"consent on", true, true, {}, P::returning, {}, 1005, "live", false, {}},
        {"declined", true, false, {}, P::returning, {}, 1005, "library not-enabled", false, {}},
        {"resting, undecided", true, {}, {}, P::resting, {}, 1005, "hold", false, {}},
        {"paused from the rest", true, {}, {}, P::paused, P::resting, 1005, "hold", false, {}},
        {"paused from work", true, {}, {}, P::paused, P::working, 1005, "library undecided", false, {}},
        {"returning: the one offer", true, {}, {}, P::returning, {}, 1005, "hold", true, 1},
        {"returning, finished exactly at the start", true, {}, {}, P::returning, {}, 1000, "hold", true, 1},
        {"returning, this round offered at an earlier launch",
         true,
         {},
         1,
         P::returning,
         {},
         1005,
         "hold",
         true,
         1},
        {"returning, another round was offered",
         true,
         {},
         2,
         P::returning,
         {},
         1005,
         "library undecided",
         false,
         2},
        {"resting, another round was offered",
         true,
         {},
         2,
         P::resting,
         {},
         1005,
         "library undecided",
         false,
         2},
        {"working", true, {}, {}, P::working, {}, 1005, "library undecided", false, {}},
        {"returning, finished before the index start",
         true,
         {},
         {},
         P::returning,
         {},
         995,
         "library undecided",
         false,
         {}},
        {"returning, round not finished", true, {}, {}, P::returning, {}, {}, "library undecided", false, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Harness h(c.relay);
        if (c.consent) {
            h.defaults->setBool(tessavin::KeepsakeConsent::enabledKey, *c.consent);
        }
        if (c.offeredBefore) {
            h.defaults->setString(velmora::AppKeepsakeController::offeredRoundKey,
                                  uuid(*c.offeredBefore).uuidString());
        }
        const std::optional<kit::Date> completed =
            c.completedAt ? std::optional<kit::Date>(at(*c.completedAt)) : std::nullopt;
        const SessionSnapshot snapshot = activeRound(1, c.phase, completed, c.previous);
        h.start(snapshot);
        const auto syncs = h.syncs();
        ASSERT_EQ(syncs.size(), 1u) << "the forced observation after the opening";
        EXPECT_EQ(describe(syncs.back().mode), c.mode);
        EXPECT_EQ(h.controller->offersChoice(snapshot), c.offers);
        EXPECT_EQ(offeredRound(*h.defaults),
                  c.offeredAfter ? std::optional<std::string>(uuid(*c.offeredAfter).uuidString())
                                 : std::nullopt);
    }
}

// The offer runs its course: held through the rest, offered on return, and once left unanswered every later
// round goes to the library without being asked about.
TEST(KeepsakeController, AnUnansweredOfferIsNeverMadeForAnotherRound)
{
    Harness h;
    h.start(activeRound(1, SessionPhase::resting, at(1005)));
    h.observe(activeRound(1, SessionPhase::returning, at(1005)));
    h.observe(activeRound(1, SessionPhase::working, at(1005)));
    SessionSnapshot second = activeRound(1, SessionPhase::returning, at(1005));
    second.workSessions.push_back(round(2, at(1100)));
    second.sessionID = uuid(2);
    EXPECT_FALSE(h.controller->offersChoice(second));
    h.observe(second);
    std::vector<std::string> modes;
    for (const auto& sync : h.syncs()) {
        modes.push_back(describe(sync.mode));
    }
    // Returning keeps the mode of the rest, and brings no fresh round: no call for it.
    EXPECT_EQ(modes, (std::vector<std::string>{"hold", "library undecided", "library undecided"}));
    EXPECT_EQ(offeredRound(*h.defaults), uuid(1).uuidString());
}

// Before an index is applied nothing is fresh and nothing is offered; at the index start a round counts.
TEST(KeepsakeController, OnlyRoundsFinishedAtOrAfterTheIndexStartAreHandedOver)
{
    Harness h;
    const SessionSnapshot returning = activeRound(1, SessionPhase::returning, at(1000));
    EXPECT_FALSE(h.controller->offersChoice(returning)) << "no index yet: the start is the distant future";
    h.controller->observe(returning, true);
    EXPECT_TRUE(h.keepers.empty()) << "nothing to hand anything to before start";

    SessionSnapshot snapshot = rounds(0, 0);
    snapshot.workSessions = {round(1, at(999)), round(2, at(1000)), round(3, at(1001)),
                             round(4, std::nullopt)};
    h.start(snapshot);
    const auto syncs = h.syncs();
    ASSERT_EQ(syncs.size(), 1u);
    std::vector<kit::UUID> handed;
    for (const auto& r : syncs[0].rounds) {
        handed.push_back(r.id);
    }
    EXPECT_EQ(handed, (std::vector<kit::UUID>{uuid(2), uuid(3)}));
}

// Without force only the last 24 rounds are looked at; a forced observation looks at all. A snapshot that
// brings nothing new makes no keeper call, unless forced.
TEST(KeepsakeController, ObservationLooksAtTheLastRoundsAndSkipsWhatBringsNothing)
{
    Harness h;
    h.start(rounds(0, 0));
    const SessionSnapshot thirty = rounds(30, 2000);
    h.observe(thirty);
    h.observe(thirty);
    h.observe(thirty, true);
    h.observe(thirty, true);
    const auto syncs = h.syncs();
    ASSERT_EQ(syncs.size(), 4u) << "the opening's, then one per observation except the repeated unforced one";
    EXPECT_EQ(syncs[1].rounds.size(), 24u);
    EXPECT_EQ(syncs[1].rounds.front().id, uuid(7));
    EXPECT_EQ(syncs[2].rounds.size(), 6u) << "forced: the six older rounds too";
    EXPECT_EQ(syncs[2].rounds.front().id, uuid(1));
    EXPECT_TRUE(syncs[3].rounds.empty());
    EXPECT_EQ(describe(syncs[3].mode), "library undecided");
}

// Answering the offer hands the new mode at once, to every pending keepsake, and the offer is gone.
TEST(KeepsakeController, AnsweringTheOfferHandsTheModeAtOnce)
{
    for (const bool answer : {true, false}) {
        SCOPED_TRACE(answer ? "开启" : "先不用");
        Harness h;
        const SessionSnapshot returning = activeRound(1, SessionPhase::returning, at(1005));
        h.start(returning);
        ASSERT_TRUE(h.controller->offersChoice(returning));
        h.controller->setEnabled(answer);
        h.settle();
        EXPECT_FALSE(h.controller->offersChoice(returning));
        EXPECT_EQ(h.controller->enabled.get(), answer);
        EXPECT_TRUE(h.controller->decided.get());
        const auto syncs = h.syncs();
        ASSERT_EQ(syncs.size(), 2u);
        EXPECT_TRUE(syncs[1].rounds.empty()) << "the round was handed over already";
        EXPECT_EQ(describe(syncs[1].mode), answer ? "live" : "library not-enabled");
        EXPECT_EQ(h.defaults->boolValue(tessavin::KeepsakeConsent::enabledKey), std::optional<bool>(answer));
    }
}

// One opening per controller; a writable one is not opened again; a read-only one is opened again writable,
// and an opening outrun by a newer one installs nothing.
TEST(KeepsakeController, OpeningsAndTheirOrder)
{
    {
        Harness h;
        h.start(rounds(0, 0));
        h.controller->start(h.folder / "elsewhere", false, rounds(0, 0));
        h.controller->reopenWritable();
        h.settle();
        EXPECT_EQ(h.keepers.size(), 1u);
        EXPECT_FALSE(h.controller->launchedReadOnly());
    }
    Harness h;
    h.controller->start(h.folder / "data", false, rounds(0, 0));
    EXPECT_TRUE(h.controller->launchedReadOnly());
    h.controller->reopenWritable();
    ASSERT_EQ(h.openings.size(), 2u);
    // The writable opening finishes first; the read-only one, late, must not replace it.
    auto readOnly = std::move(h.openings.front());
    h.openings.pop_front();
    h.settle();
    h.onDisk = tessavin::KeepsakeIndex(at(1000), {keepsake_testing::record(9)});
    readOnly();
    h.settle();
    ASSERT_EQ(h.keepers.size(), 2u);
    EXPECT_TRUE(h.keepers[0]->writable);
    EXPECT_FALSE(h.keepers[1]->writable);
    EXPECT_TRUE(h.controller->records.get().empty()) << "the outrun opening's index is not applied";
    EXPECT_EQ(h.keepers[0]->syncs.size(), 1u);
    EXPECT_TRUE(h.keepers[1]->syncs.empty()) << "nothing is handed to the dropped keeper";
    EXPECT_FALSE(h.controller->launchedReadOnly());
}

// Indexes reach the main thread in any order; only one newer than the last applied counts.
TEST(KeepsakeController, AStaleIndexChangesNothing)
{
    Harness h;
    h.start(rounds(0, 0));
    tessavin::KeepsakeRecord ready = keepsake_testing::record(1, tessavin::KeepsakeState::ready);
    ready.modelFile = "one.glb";
    const tessavin::KeepsakeIndex older(at(1000), {keepsake_testing::record(1)});
    const tessavin::KeepsakeIndex newer(at(1000), {ready});
    h.keeper().commit(older);
    h.keeper().commit(newer);
    const std::size_t scenesBefore = h.feed->scenes.size();
    h.runMain(true);
    EXPECT_EQ(h.controller->records.get(), newer.records);
    EXPECT_EQ(h.feed->scenes.size(), scenesBefore + 1) << "the older index sends no scene";

    // An opening's stamp is taken after the keeper commits it: one from an earlier keeper still loses.
    const tessavin::KeepsakeIndex later(at(2000), {});
    h.keeper().commit(later);
    h.settle();
    EXPECT_TRUE(h.controller->records.get().empty());
    const std::size_t calls = h.syncs().size();
    h.observe(rounds(1, 1500));
    EXPECT_EQ(h.syncs().size(), calls) << "the applied start is 2000: a round of 1501 is not fresh";
}

} // namespace
