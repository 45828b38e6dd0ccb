/*
 * Checks the patches that grow with the day's work rounds, in two layers. `WorldGrowth::scene`
 * derives the target from a session record: how many patches are finished and how far the running
 * round has come. `WorldGrowthPresentation::advance` then eases the drawn state toward successive
 * scenes and keeps its own memory, so the order of calls and the time steps matter. The tests
 * cover growing, finishing, receding and the list of patches to draw.
 */
#include "WorldTestNumbers.hpp"

#include "tessavin/world/WorldGrowth.hpp"
#include "tessavin/world/WorldGrowthPresentation.hpp"

#include <cmath>
#include <gtest/gtest.h>
#include <limits>
#include <vector>

namespace {

using namespace tessavin;

using world_test::inf;
using world_test::nan;

// The same n gives the same id on each call, so tests can compare against it. The record builder
// uses 1 for the running round and 100 upward for finished ones, which keeps them apart.
kit::UUID roundID(std::uint64_t n)
{
    return kit::UUID::fromRandomWords(n, n * 7 + 1);
}

// A record of `finished` completed rounds on `day`, and a running round of `workSeconds` in `phase`.
SessionSnapshot record(int finished, SessionPhase phase, double workSeconds, std::string day = "2026-10-01")
{
    SessionSnapshot s;
    s.phase = phase;
    s.previousPhase = SessionPhase::working;
    // A declared length of 25 minutes makes 1500 s the divisor for progress.
    s.cycleWorkMinutes = 25;
    for (int i = 0; i < finished; ++i) {
        WorkSessionRecord done;
        done.id = roundID(100 + i);
        done.dayKey = day;
        done.workSeconds = 1500;
        done.completedAt = kit::Date{8e8 + i * 3600.0};
        s.workSessions.push_back(done);
    }
    WorkSessionRecord running;
    running.id = roundID(1);
    running.dayKey = day;
    running.workSeconds = workSeconds;
    // The running round goes last, and a test below reaches it through `back()`. It is added in
    // every phase, so scenes for idle or ended days must ignore it by phase.
    s.workSessions.push_back(running);
    s.sessionID = running.id;
    return s;
}

TEST(WorldGrowth, SceneFromTheRecord)
{
    const auto growing = WorldGrowth::scene(record(2, SessionPhase::working, 720));
    EXPECT_EQ(growing.clusters, 2);
    ASSERT_TRUE(growing.growing);
    EXPECT_EQ(growing.growing->id, roundID(1));
    EXPECT_NEAR(growing.growing->progress, 0.48, 1e-12) << "12 of 25 minutes";

    EXPECT_EQ(WorldGrowth::scene(record(2, SessionPhase::paused, 720)).growing->progress,
              growing.growing->progress)
        << "a paused round holds its patch";
    for (const SessionPhase phase : {SessionPhase::idle, SessionPhase::resting, SessionPhase::ended}) {
        const auto scene = WorldGrowth::scene(record(2, phase, 720));
        EXPECT_EQ(scene.clusters, 2) << toString(phase);
        EXPECT_FALSE(scene.growing) << toString(phase);
    }
    // 3000 s of a 1500 s round would be 2, and progress is held at 1.
    EXPECT_EQ(WorldGrowth::scene(record(1, SessionPhase::working, 3000)).growing->progress, 1);
    EXPECT_FALSE(WorldGrowth::scene(record(6, SessionPhase::working, 60)).growing)
        << "the day has its six patches";
    EXPECT_TRUE(WorldGrowth::scene(record(5, SessionPhase::working, 60)).growing);
    EXPECT_FALSE(WorldGrowth::scene(record(0, SessionPhase::working, 60, "2026-09-18")).growing)
        << "before the epoch";
    EXPECT_TRUE(WorldGrowth::scene(record(0, SessionPhase::working, 60, "2026-09-19")).growing);
    EXPECT_FALSE(WorldGrowth::scene(record(0, SessionPhase::working, 60, "someday")).growing);

    // The phase and length alone would look like a full running round; the completion time is what
    // moves it from growing to counted.
    SessionSnapshot completed = record(0, SessionPhase::wrapUp, 1500);
    completed.workSessions.back().completedAt = kit::Date{9e8};
    const auto done = WorldGrowth::scene(completed);
    EXPECT_EQ(done.clusters, 1) << "a completed round is a finished patch, not a growing one";
    EXPECT_FALSE(done.growing);

    // Without a declared cycle length the divisor is 40 minutes, so 1200 / 2400 gives 0.5.
    SessionSnapshot fromSettings = record(0, SessionPhase::working, 1200);
    fromSettings.cycleWorkMinutes.reset();
    EXPECT_NEAR(WorldGrowth::scene(fromSettings).growing->progress, 0.5, 1e-12)
        << "40 minutes from the settings";
}

TEST(WorldGrowth, ProgressStageAndValues)
{
    EXPECT_EQ(WorldGrowth::progress(600, 0), 0);
    EXPECT_EQ(WorldGrowth::progress(600, nan), 0);
    EXPECT_EQ(WorldGrowth::progress(inf, 1500), 0);
    EXPECT_EQ(WorldGrowth::progress(-10, 1500), 0);
    // Both arguments are finite and positive, yet the quotient is infinite, so the result has to
    // be checked as well as the inputs.
    EXPECT_EQ(WorldGrowth::progress(1e300, 1e-300), 0) << "a share that overflows is no share";

    EXPECT_EQ(WorldGrowth::stage(0), WorldGrowthStage{});
    EXPECT_EQ(WorldGrowth::stage(0.5).butterflies, 1);
    EXPECT_EQ(WorldGrowth::stage(0.4999).butterflies, 0);
    EXPECT_EQ(WorldGrowth::stage(0.8).butterflies, 2);
    EXPECT_EQ(WorldGrowth::stage(1), (WorldGrowthStage{1, 1, 1, 2}));
    // An infinite progress gives the empty stage, not the full one, unlike a finite value above 1
    // in `WorldGrowthRound`, which is clamped to 1.
    for (const double bad : {-1.0, nan, inf}) {
        EXPECT_EQ(WorldGrowth::stage(bad), WorldGrowthStage{}) << bad;
    }
    EXPECT_EQ(WorldGrowthRound(roundID(1), nan).progress, 0);
    EXPECT_EQ(WorldGrowthRound(roundID(1), 3).progress, 1);
    EXPECT_EQ(WorldGrowthScene(-4, std::nullopt).clusters, 0);
    EXPECT_EQ(WorldGrowthScene::empty(), WorldGrowthScene(0, std::nullopt));
}

// Slots count from 0, so the number of finished patches is also the slot of the growing one: with
// two finished, the round grows in slot 2.
WorldGrowthScene growingScene(int clusters, double progress, std::uint64_t id = 1)
{
    return WorldGrowthScene(clusters, WorldGrowthRound(roundID(id), progress));
}

TEST(WorldGrowthPresentation, GrowsAndHoldsItsPlants)
{
    WorldGrowthPresentation p;
    p.advance(growingScene(2, 0.6), 0.5, false);
    EXPECT_EQ(p.slot, 2);
    EXPECT_EQ(p.growth, 0.6) << "the first scene shows at once";
    EXPECT_EQ(p.butterflies, 1);
    EXPECT_EQ(p.phase(), WorldGrowthPresentation::Phase::growing);

    WorldGrowthPresentation q;
    q.advance(growingScene(2, 0.3), 0, false);
    q.advance(growingScene(2, 0.5), 1, false);
    // Growth closes the gap to its target with a time constant of 2.5 s: after 1 s about 0.33 of
    // the 0.2 gap is covered, giving roughly 0.366.
    EXPECT_NEAR(q.growth, 0.3 + (1 - std::exp(-0.4)) * 0.2, 1e-12);
    const double held = q.growth;
    q.advance(growingScene(2, 0.2), 1, false);
    EXPECT_EQ(q.growth, held) << "a longer declared length doesn't shrink the patch";

    // A different round in the same slot keeps the plants; a new slot starts from nothing.
    q.advance(growingScene(2, 0.9, 7), 0, false);
    EXPECT_EQ(q.growth, held);
    EXPECT_EQ(q.roundID, roundID(7));
    q.advance(growingScene(3, 0.9, 8), 0, false);
    // Unlike the very first scene, a later slot does not jump to its target; with a zero time step
    // it stays at 0.
    EXPECT_EQ(q.growth, 0);
    EXPECT_EQ(q.slot, 3);
}

// After the round ends: with the finished count up the patch completes; without it the sprout recedes.
TEST(WorldGrowthPresentation, FinishAndRecedeTimelines)
{
    struct Case {
        const char* name;
        int clustersAfter;
        WorldGrowthPresentation::Phase phase;
        double clearsWithin;
    };
    // The round grew in slot 2, so a count of 3 means that it was finished, while an unchanged 2
    // means that it was given up.
    for (const Case c : {Case{"finish", 3, WorldGrowthPresentation::Phase::finishing, 20},
                         Case{"recede", 2, WorldGrowthPresentation::Phase::receding, 60}}) {
        WorldGrowthPresentation p;
        p.advance(growingScene(2, 0.7), 0, false);
        p.advance(WorldGrowthScene(c.clustersAfter, std::nullopt), 1.0 / 60, false);
        EXPECT_EQ(p.phase(), c.phase) << c.name;
        EXPECT_FALSE(p.roundID);
        EXPECT_GT(p.butterflies, 0.9) << c.name << ": butterflies fade, not vanish";
        double t = 1.0 / 60;
        // The 120 s cap ends the loop if the slot is never cleared, so a regression fails the time
        // check instead of hanging.
        while (p.slot && t < 120) {
            const double before = p.growth;
            p.advance(WorldGrowthScene(c.clustersAfter, std::nullopt), 1.0 / 60, false);
            t += 1.0 / 60;
            // The step that clears the slot also sets growth to 0, so the direction is compared
            // only while the slot is still held.
            if (p.slot) {
                EXPECT_EQ(c.clustersAfter == 3, p.growth > before) << c.name;
            }
        }
        EXPECT_LT(t, c.clearsWithin) << c.name;
        EXPECT_EQ(p.growth, 0);
        EXPECT_EQ(p.phase(), WorldGrowthPresentation::Phase::none);
        EXPECT_EQ(p.permanent, c.clustersAfter);
        EXPECT_EQ(p.butterflies, 0) << "falls to exactly 0 below 0.002";
        EXPECT_EQ(p.butterflySlot(), std::nullopt);
    }

    for (const int after : {3, 2}) {
        WorldGrowthPresentation p;
        p.advance(growingScene(2, 0.7), 0, false);
        // The time step is 0, so the clearing can't come from easing.
        p.advance(WorldGrowthScene(after, std::nullopt), 0, true);
        EXPECT_EQ(p.slot, std::nullopt) << "reduced motion clears the slot in the same step";
        EXPECT_EQ(p.butterflies, 0);
    }
}

TEST(WorldGrowthPresentation, PatchesToDraw)
{
    using Patch = WorldGrowthPresentation::Patch;
    WorldGrowthPresentation p;
    p.advance(growingScene(5, 0.5), 0, false);
    // The argument limits how many slots are listed: 3 cuts off the growing patch in slot 5, 6
    // includes it, and a negative limit gives an empty list.
    EXPECT_EQ(p.clusters(3), (std::vector<Patch>{{0, 1.0}, {1, 1.0}, {2, 1.0}}));
    EXPECT_EQ(p.clusters(6).back(), (Patch{5, 0.5}));
    EXPECT_EQ(p.clusters(6).size(), 6u);
    EXPECT_TRUE(p.clusters(-2).empty());

    // A finishing patch in slot 1 is drawn at its own growth, in order among the permanent ones.
    WorldGrowthPresentation f;
    f.advance(growingScene(1, 0.5), 0, false);
    // The count jumps from 1 to 3, so slot 1 is both finishing and within the permanent range. It
    // must appear once, still below full growth, and not twice.
    f.advance(WorldGrowthScene(3, std::nullopt), 0.1, false);
    const auto patches = f.clusters(6);
    ASSERT_EQ(patches.size(), 3u);
    EXPECT_EQ(patches[0], (Patch{0, 1.0}));
    EXPECT_EQ(patches[1].slot, 1);
    EXPECT_LT(patches[1].growth, 1.0);
    EXPECT_EQ(patches[2], (Patch{2, 1.0}));

    WorldGrowthPresentation tiny;
    // A growth of 0.003 is above zero but too small to be listed.
    tiny.advance(growingScene(0, 0.003), 0, false);
    EXPECT_TRUE(tiny.clusters(6).empty()) << "below the visible threshold";
}

} // namespace
