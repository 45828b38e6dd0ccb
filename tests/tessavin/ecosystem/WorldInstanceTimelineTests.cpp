/*
 * Samples a world visit at chosen moments and checks the phase, progress, intensity, travel and
 * local time that come back. One builder supplies the visit used throughout, so each expected
 * number follows from its start and three durations. A table covers times before, inside and after
 * the visit as well as times that are not finite. The remaining tests check what a sample copies
 * from its instance and how gently the intensity meets the phase edges.
 */
#include "tessavin/ecosystem/WorldEcosystemInstance.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace tessavin {
namespace {

// Starting at 100 with 20, 900 and 25 seconds per phase, the edges fall at 120, 1020 and 1045, 945
// seconds in all. Changing a duration here shifts the expected values in the tests below.
WorldEcosystemInstance visit(WorldEncounterKind kind = WorldEncounterKind::lanternTide)
{
    WorldEcosystemInstance instance;
    instance.id = "world-1-0-lanternTide-0";
    instance.encounterID = "world-1-0-lanternTide";
    instance.scenario = kind;
    instance.assetNumber = 2;
    instance.startsAt = 100;
    instance.arrivalDuration = 20;
    instance.residentDuration = 900;
    instance.departureDuration = 25;
    instance.animationOffset = 12.5;
    instance.scale = 1.1;
    instance.strength = 0.9;
    instance.routeSeed = 77;
    return instance;
}

struct Row {
    double t;
    WorldInstancePhase phase;
    double progress;
    double intensity;
    double travel;
    double local;
};

TEST(WorldInstanceTimeline, phasesEnvelopeAndTravel)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    // Local time stops at 0 before the start but runs on past the end: 5000 gives 4900 while
    // travel stays at 1. NaN and both infinities read like a moment before the start.
    const Row rows[] = {
        {90, WorldInstancePhase::arriving, 0, 0, 0, 0},
        {100, WorldInstancePhase::arriving, 0, 0, 0, 0},
        {110, WorldInstancePhase::arriving, 0.5, 0.45, 10.0 / 945, 10},
        {120, WorldInstancePhase::resident, 0, 0.9, 20.0 / 945, 20},
        {570, WorldInstancePhase::resident, 0.5, 0.9, 470.0 / 945, 470},
        {1032.5, WorldInstancePhase::departing, 0.5, 0.45, 932.5 / 945, 932.5},
        {1045, WorldInstancePhase::finished, 1, 0, 1, 945},
        {5000, WorldInstancePhase::finished, 1, 0, 1, 4900},
        {nan, WorldInstancePhase::arriving, 0, 0, 0, 0},
        {inf, WorldInstancePhase::arriving, 0, 0, 0, 0},
        {-inf, WorldInstancePhase::arriving, 0, 0, 0, 0},
    };
    const WorldEcosystemInstance instance = visit();
    for (const Row& row : rows) {
        SCOPED_TRACE(row.t);
        const WorldInstanceSample sample = instance.sample(row.t);
        EXPECT_EQ(sample.phase, row.phase);
        EXPECT_NEAR(sample.phaseProgress, row.progress, 1e-12);
        EXPECT_NEAR(sample.intensity, row.intensity, 1e-12);
        EXPECT_NEAR(sample.travelProgress, row.travel, 1e-12);
        EXPECT_EQ(sample.localTime, row.local);
    }
}

TEST(WorldInstanceTimeline, copiesTheInstanceAndMarksWindowAccents)
{
    for (WorldEncounterKind kind : allWorldEncounterKindCases()) {
        const WorldEcosystemInstance instance = visit(kind);
        // One time before the start, one in each phase and one after the end.
        for (double t : {50.0, 110.0, 500.0, 1040.0, 2000.0}) {
            const WorldInstanceSample sample = instance.sample(t);
            EXPECT_EQ(sample.accentsExistingScenery, kind == WorldEncounterKind::windowWind);
            EXPECT_EQ(sample.instanceID, instance.id);
            EXPECT_EQ(sample.encounterID, instance.encounterID);
            EXPECT_EQ(sample.scenario, kind);
            EXPECT_EQ(sample.assetNumber, 2);
            EXPECT_EQ(sample.animationOffset, 12.5);
            EXPECT_EQ(sample.scale, 1.1);
            EXPECT_EQ(sample.routeSeed, 77u);
        }
    }
}

// A straight ramp would fail here: at 119.999 it gives 0.9 × 19.999 / 20 = 0.899955, which is
// 4.5e-5 short against a tolerance of 1e-6. The curve has to flatten out at its edges.
TEST(WorldInstanceTimeline, envelopeIsSmoothAtThePhaseEdges)
{
    const WorldEcosystemInstance instance = visit();
    // Just inside each edge the envelope is close to the value on the other side: no visible pop.
    EXPECT_NEAR(instance.sample(119.999).intensity, 0.9, 1e-6);
    EXPECT_NEAR(instance.sample(1020.001).intensity, 0.9, 1e-6);
    EXPECT_NEAR(instance.sample(1044.999).intensity, 0.0, 1e-6);
}

} // namespace
} // namespace tessavin
