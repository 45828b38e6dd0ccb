/*
 * Drives the keepsake arrival one frame at a time without a renderer. The first tests check its
 * pure parts by table: which item is brought next, which stage a clock value gives and how the
 * glow fades. ArrivalRun then plays the renderer, passing its items and sets to advance on each
 * step and recording a landed keepsake as reported, so that the next step can move on. The later
 * tests read the stage, current, clock and sinceLanding that advance leaves in the arrival between
 * steps.
 */
#include "velmora/world/keepsake/KeepsakeArrival.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

using namespace velmora;
using tessavin::KeepsakeSceneItem;
using Phase = KeepsakeSceneItem::Phase;
using Stage = KeepsakeArrival::Stage;

kit::UUID idOf(std::uint64_t high)
{
    return kit::UUID::fromRandomWords(high, 0x1234);
}

KeepsakeSceneItem item(std::uint64_t key, std::int64_t ordinal, Phase phase = Phase::arriving("m.glb"))
{
    KeepsakeSceneItem made;
    made.id = idOf(key);
    made.ordinal = ordinal;
    made.phase = std::move(phase);
    return made;
}

TEST(KeepsakeArrivalTest, NextTakesTheSmallestOrdinalThenTheSmallerIdentifierText)
{
    // The two ordinals of 3 make a tie that the identifier must break. With its top bit set, a
    // would come before b if the high words were compared as signed numbers.
    const auto a = item(0x9000000000000000, 3), b = item(0x1000000000000000, 3),
               c = item(0x0500000000000000, 5);
    ASSERT_LT(b.id.uuidString(), a.id.uuidString());
    const auto first = item(0x0100000000000000, 0);
    struct Row {
        const char* label;
        std::vector<KeepsakeSceneItem> items;
        std::unordered_set<kit::UUID> reported, failed;
        std::optional<kit::UUID> expected;
    };
    const std::vector<Row> rows = {
        {"empty", {}, {}, {}, std::nullopt},
        {"placed and drifting only",
         {item(1, 0, Phase::placed("m.glb")), item(2, 1, Phase::drifting())},
         {},
         {},
         std::nullopt},
        {"5, 3, 3", {c, a, b}, {}, {}, b.id},
        {"3, 3, 5 the other way", {b, c, a}, {}, {}, b.id},
        {"3, 5, 3", {a, c, b}, {}, {}, b.id},
        {"reported smallest skipped", {first, c}, {first.id}, {}, c.id},
        {"failed smallest skipped", {first, c}, {}, {first.id}, c.id},
        {"all reported or failed", {first, c}, {first.id}, {c.id}, std::nullopt},
    };
    for (const auto& row : rows) {
        const KeepsakeSceneItem* chosen = KeepsakeArrival::next(row.items, row.reported, row.failed);
        EXPECT_EQ(chosen ? std::optional(chosen->id) : std::nullopt, row.expected) << row.label;
    }
}

TEST(KeepsakeArrivalTest, StageAtClock)
{
    // Drifting lasts 16 s, opening 1.4 s and flying 4 s, 21.4 s in all. A clock of 21.3 is 3.9 s
    // into the flight, 3.9 / 4 = 0.975, and 40, past the end, stays at 1. At a boundary such as 16
    // the later stage begins at 0.
    const std::vector<std::pair<float, Stage>> rows = {
        {0, Stage::drifting(0)},        {8, Stage::drifting(0.5f)}, {16, Stage::opening(0)},
        {16.7f, Stage::opening(0.5f)},  {17.4f, Stage::flying(0)},  {19.4f, Stage::flying(0.5f)},
        {21.3f, Stage::flying(0.975f)}, {40, Stage::flying(1)},
    };
    for (const auto& [clock, expected] : rows) {
        const Stage stage = KeepsakeArrival::stageAt(clock);
        EXPECT_EQ(stage.kind, expected.kind) << clock;
        EXPECT_NEAR(stage.progress, expected.progress, 1e-5) << clock;
    }
    EXPECT_EQ(Stage::idle(), Stage::idle());
    EXPECT_NE(Stage::drifting(0.1f), Stage::drifting(0.2f));
    EXPECT_NE(Stage::opening(0.1f), Stage::flying(0.1f));
}

TEST(KeepsakeArrivalTest, GlowEasesOutOverThreeSecondsForTheLandedKeepsakeOnly)
{
    KeepsakeArrival arrival;
    EXPECT_EQ(arrival.glow(idOf(1)), 0) << "nothing has landed";
    arrival.landed = idOf(1);
    // The values fit the square of the share of three seconds still left: at 1.5 s half is left
    // and 0.5 × 0.5 = 0.25.
    const std::vector<std::pair<float, float>> rows = {{0, 1}, {1.5f, 0.25f}, {3, 0}, {10, 0}};
    for (const auto& [since, expected] : rows) {
        arrival.sinceLanding = since;
        EXPECT_FLOAT_EQ(arrival.glow(idOf(1)), expected) << since;
        EXPECT_EQ(arrival.glow(idOf(2)), 0) << since;
    }
}

// One renderer's view of the arrival over many frames.
struct ArrivalRun {
    std::vector<KeepsakeSceneItem> items;
    std::unordered_set<kit::UUID> reported, failed, loaded;
    // The lambda holds this, so a copied run would still look in the first run's loaded set. Keep
    // a run where it was made.
    std::function<bool(const kit::UUID&)> hasModel = [this](const kit::UUID& id) {
        return loaded.contains(id);
    };
    KeepsakeArrival arrival;
    std::size_t slots = 10;
    bool inView = true;
    bool reducedMotion = false;

    std::optional<kit::UUID> step(double elapsed)
    {
        const auto landed =
            arrival.advance({elapsed, reducedMotion, inView, items, &reported, &failed, slots, &hasModel});
        if (landed) {
            // Without this the landed keepsake could be chosen again on the next step, as next
            // skips the reported ones.
            reported.insert(*landed);
        }
        return landed;
    }
};

TEST(KeepsakeArrivalTest, AnArrivalInViewRunsEveryFrameThroughEachStageAndLandsAfterItsFullTime)
{
    ArrivalRun run;
    run.items = {item(1, 0), item(2, 1)};
    run.loaded = {idOf(1), idOf(2)};
    std::vector<Stage::Kind> seen;
    int frames = 0;
    std::optional<kit::UUID> landed;
    // 2000 frames are about 33 s, well past the 21.4 s needed, so an arrival that stalls fails the
    // test instead of looping for ever.
    while (!landed && frames < 2000) {
        landed = run.step(1.0 / 60);
        ++frames;
        // Notes a stage when it differs from the last one seen. The landing frame is left out
        // because the stage is idle by then.
        if (!landed && (seen.empty() || seen.back() != run.arrival.stage.kind)) {
            seen.push_back(run.arrival.stage.kind);
        }
    }
    ASSERT_EQ(landed, idOf(1)) << "the arrival never got past " << static_cast<int>(run.arrival.stage.kind);
    EXPECT_EQ(seen, (std::vector{Stage::Kind::drifting, Stage::Kind::opening, Stage::Kind::flying}));
    // 21.4 s at 60 frames a second is 1284 frames; the margin of 2 allows for rounding in the
    // summed clock.
    EXPECT_NEAR(frames, 21.4 * 60, 2);
    EXPECT_EQ(run.arrival.stage, Stage::idle());
    EXPECT_EQ(run.arrival.landed, idOf(1));
    EXPECT_EQ(run.arrival.glow(idOf(1)), 1);
    // The next keepsake starts from the beginning on the following frame; the landed one glows on.
    EXPECT_FALSE(run.step(1.0 / 60));
    EXPECT_EQ(run.arrival.current, idOf(2));
    EXPECT_NEAR(run.arrival.clock, 1.0f / 60, 1e-6);
    EXPECT_LT(run.arrival.glow(idOf(1)), 1);
}

TEST(KeepsakeArrivalTest, ElapsedTimeIsCappedAndNonsenseAdvancesNothing)
{
    const std::vector<std::pair<double, float>> rows = {{1, 0.25f}, {0.1, 0.1f}, {0, 0},
                                                        {-1, 0},    {NAN, 0},    {INFINITY, 0}};
    for (const auto& [elapsed, clock] : rows) {
        ArrivalRun run;
        run.items = {item(1, 0)};
        run.loaded = {idOf(1)};
        // A step of no time makes the keepsake current with its clock at 0, so the clock read
        // below comes from the second step alone.
        run.step(0);
        run.step(elapsed);
        EXPECT_FLOAT_EQ(run.arrival.clock, clock) << elapsed;
    }
}

TEST(KeepsakeArrivalTest, WhatHoldsAnArrivalBackAndWhatLandsItAtOnce)
{
    struct Row {
        const char* label;
        std::int64_t ordinal;
        bool loaded, inView, reducedMotion;
        bool landsAtOnce;
        Stage stage; // after three frames of 0.1 s when nothing landed
    };
    // A keepsake in view gains three steps of 0.1 s, 0.3 / 16 of its drift. Ordinals 10 and -1
    // have no place among the 10 slots and land at once even with no model loaded. A row that
    // lands ends idle, since its one item is then reported.
    const std::vector<Row> rows = {
        {"running in view", 0, true, true, false, false, Stage::drifting(0.3f / 16)},
        {"out of view keeps its clock", 0, true, false, false, false, Stage::drifting(0)},
        {"model still loading", 0, false, true, false, false, Stage::waiting()},
        {"reduced motion", 0, true, true, true, true, Stage::idle()},
        {"reduced motion out of view", 0, true, false, true, true, Stage::idle()},
        {"no slot for the ordinal", 10, false, true, false, true, Stage::idle()},
        {"negative ordinal", -1, false, false, false, true, Stage::idle()},
    };
    for (const auto& row : rows) {
        ArrivalRun run;
        run.items = {item(1, row.ordinal)};
        if (row.loaded) {
            run.loaded = {idOf(1)};
        }
        run.inView = row.inView;
        run.reducedMotion = row.reducedMotion;
        const auto first = run.step(0.1);
        EXPECT_EQ(first.has_value(), row.landsAtOnce) << row.label;
        run.step(0.1);
        run.step(0.1);
        EXPECT_EQ(run.arrival.stage.kind, row.stage.kind) << row.label;
        EXPECT_NEAR(run.arrival.stage.progress, row.stage.progress, 1e-6) << row.label;
        if (!row.landsAtOnce) {
            EXPECT_EQ(run.arrival.current, idOf(1)) << row.label;
        }
    }
}

TEST(KeepsakeArrivalTest, WithNothingToBringTheStageSaysWhetherOneIsBeingMade)
{
    ArrivalRun run;
    run.step(0.1);
    EXPECT_EQ(run.arrival.stage, Stage::idle());
    run.items = {item(1, 0, Phase::drifting()), item(2, 1, Phase::placed("m.glb"))};
    run.step(0.1);
    // An item still in the drifting phase cannot be brought yet, so the stage waits and current
    // stays empty.
    EXPECT_EQ(run.arrival.stage, Stage::waiting());
    EXPECT_FALSE(run.arrival.current);
}

TEST(KeepsakeArrivalTest, TheGlowFadesOnlyWhileTheCoveIsSeenOrMotionIsReduced)
{
    ArrivalRun run;
    run.items = {item(1, 0)};
    run.loaded = {idOf(1)};
    // Reduced motion lands the keepsake on the first step, which starts the glow without 21.4 s of
    // frames. The 0.2 s steps that follow stay below the 0.25 s cap, so they can count in full.
    run.reducedMotion = true;
    ASSERT_EQ(run.step(0.1), idOf(1));
    run.reducedMotion = false;
    run.inView = false;
    run.step(0.2);
    EXPECT_EQ(run.arrival.sinceLanding, 0) << "unseen";
    run.inView = true;
    run.step(0.2);
    EXPECT_FLOAT_EQ(run.arrival.sinceLanding, 0.2f);
    run.inView = false;
    run.reducedMotion = true;
    run.step(0.2);
    EXPECT_FLOAT_EQ(run.arrival.sinceLanding, 0.4f);
}

} // namespace
