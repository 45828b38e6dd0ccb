/*
 * Checks the per-frame values the catalog gets before drawing: how far settled species have faded
 * in, what the world clock reads, which settings come out of prepare(), and the tables of motion
 * emitters. The clock and fade rules are first tested alone with rows of numbers, then together
 * through prepare(), where the clock feeds the fade. The tables share one layout, a header record
 * with the count in x followed by the records, and the last test checks how they are filled up to
 * a fixed size.
 */
#include "velmora/world/catalog/DazirCatalogFrame.hpp"
#include "velmora/world/core/DazirRecordCapacity.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>

using velmora::DazirCatalogFrame;

namespace {

// The kind goes into properties.z and is expected back as w of the emitter, which lets a test see
// which vertex an emitter came from.
velmora::DazirVertex travelling(kit::Float3 anchor, float kind)
{
    velmora::DazirVertex v{};
    v.properties = {3, 0, kind, 0};
    v.anchor = {anchor.x, anchor.y, anchor.z, 1};
    return v;
}

tessavin::WorldEcosystemState stateWithSettlements()
{
    tessavin::WorldEcosystemState state;
    state.presentationTime = 100;
    tessavin::WorldSettlement early;
    early.assetNumber = 3;
    early.settledAt = 55; // 45 s before the world clock
    tessavin::WorldSettlement old;
    old.assetNumber = 7;
    old.settledAt = -500;
    tessavin::WorldSettlement again = early;
    again.settledAt = 99; // listed twice: the first, earlier settlement counts
    state.settlements = {early, old, again};
    return state;
}

} // namespace

TEST(CatalogFrame, SettledSpeciesFadeInOverNinetySecondsUnlessMotionIsReduced)
{
    struct Row {
        double clock, settledAt;
        bool reduced;
        float weight;
    };
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // An age of 45 s out of 90 gives half. A clock at or before the settling time gives 0, reduced
    // motion skips the fade, and a NaN clock gives full weight rather than spreading into the
    // result.
    for (const Row row :
         {Row{145, 100, false, 0.5f}, Row{190, 100, false, 1}, Row{500, 100, false, 1},
          Row{100, 100, false, 0}, Row{50, 100, false, 0}, Row{100, 100, true, 1}, Row{nan, 100, false, 1}}) {
        EXPECT_FLOAT_EQ(DazirCatalogFrame::settledWeight(row.clock, row.settledAt, row.reduced), row.weight)
            << row.clock << " " << row.reduced;
    }
}

TEST(CatalogFrame, TheWorldClockRunsOnAtMostOneAndAQuarterSecondsPastTheStatesArrival)
{
    struct Row {
        double time;
        bool paused, preview;
        double clock;
    };
    // The state arrived at 10 with its clock at 100. Time 10.5 adds 0.5, time 13 would add 3 but
    // is held to 1.25, and time 9, before the arrival, must not turn the clock back.
    for (const Row row : {Row{10.5, false, false, 100.5}, Row{13, false, false, 101.25},
                          Row{13, true, false, 100}, Row{13, false, true, 100}, Row{9, false, false, 100}}) {
        EXPECT_DOUBLE_EQ(DazirCatalogFrame::worldClock(100, row.time, 10, row.paused, row.preview),
                         row.clock);
    }
}

TEST(CatalogFrame, PreparingWithoutAnEcosystemTakesTheLocalGainsAndResetsVisibility)
{
    DazirCatalogFrame frame;
    velmora::WorldCatalogSettings stored;
    stored.settled = {{4, 0.3f}};
    velmora::DazirUniforms uniforms{};
    uniforms.skyLight = {0.2f, 1.1f, 0.9f, 2.5f};
    DazirCatalogFrame::Inputs inputs;
    // Inputs holds a pointer, so stored has to outlive the call to prepare().
    inputs.settings = &stored;
    const auto& settings = frame.prepare(inputs, uniforms);
    EXPECT_EQ(settings.localGlowGain, 1.1f);
    EXPECT_EQ(settings.localMotionGain, 0.9f);
    EXPECT_EQ(settings.localPulsePhase, 2.5f);
    EXPECT_EQ(settings.settled, stored.settled) << "passes through without a state";
    EXPECT_EQ(frame.lastEncounterSnapshot, velmora::DazirEncounterVisibility::Snapshot{});
    EXPECT_FALSE(frame.telemetryWorldClock.has_value());
}

TEST(CatalogFrame, PreparingWithAnEcosystemReplacesTheSettledMapAndKeepsTheWorldClock)
{
    DazirCatalogFrame frame;
    velmora::WorldCatalogSettings stored;
    stored.settled = {{4, 0.3f}};
    const auto state = stateWithSettlements();
    DazirCatalogFrame::Inputs inputs;
    inputs.settings = &stored;
    inputs.ecosystem = &state;
    inputs.ecosystemReceivedAt = 20;
    inputs.time = 30; // 10 s late: only 1.25 s count
    const auto& settings = frame.prepare(inputs, velmora::DazirUniforms{});
    ASSERT_TRUE(frame.telemetryWorldClock.has_value());
    EXPECT_DOUBLE_EQ(*frame.telemetryWorldClock, 101.25);
    // Two entries mean that the stored entry for 4 is gone: the ecosystem's list replaces the map
    // and is not merged into it.
    ASSERT_EQ(settings.settled.size(), 2u);
    // The age is 101.25 − 55 = 46.25 s, so the weight is about half. Had the second listing at 99
    // counted, the age would be 2.25 s and the weight near 0.
    EXPECT_NEAR(settings.settled.at(3), DazirCatalogFrame::settledWeight(101.25, 55, false), 1e-6);
    EXPECT_EQ(settings.settled.at(7), 1);

    inputs.reducedMotion = true;
    EXPECT_EQ(frame.prepare(inputs, velmora::DazirUniforms{}).settled.at(3), 1);
}

TEST(CatalogFrame, AtMostFortyEightEmittersWithTheSmallestKeysAndOneForEachGridPoint)
{
    std::vector<velmora::DazirVertex> vertices;
    std::vector<std::string> keys;
    for (int k = 1; k <= 60; ++k) {
        // On the 0.00001 grid this x becomes 10 · k, which is the number written into the key; y
        // and z are 0 and give the ":0:0".
        const float x = 0.0001f * static_cast<float>(k);
        vertices.push_back(travelling({x, 0, 0}, 2));
        vertices.push_back(travelling({x, 0, 0}, 2)); // a second vertex of the same object
        keys.push_back(std::to_string(10 * k) + ":0:0");
    }
    vertices.push_back(travelling({0.5f, 0.5f, 0}, 1)); // a drifting bottle leaves no wake
    const auto table = DazirCatalogFrame::makeMotionEmitters(vertices);
    ASSERT_EQ(table.size(), 49u);
    EXPECT_EQ(table[0], (kit::Float4{48, 0, 0, 0}));
    // The whole key is compared, and ':' sorts after the digits, so "100:0:0" comes before
    // "10:0:0". A numeric sort would keep a different set of 48.
    std::sort(keys.begin(), keys.end()); // as text: "10", "100", "110", …
    for (std::size_t i = 0; i < 48; ++i) {
        // Scaling by 100000 and rounding recovers the grid number despite the float error in x.
        EXPECT_EQ(std::to_string(static_cast<int>(std::lround(table[i + 1].x * 100000))) + ":0:0", keys[i]);
        EXPECT_EQ(table[i + 1].w, 2);
    }

    // Both anchors round to grid number 12345, although their floats differ.
    const auto shared = DazirCatalogFrame::makeMotionEmitters(
        std::vector{travelling({0.123451f, 0, 0}, 2), travelling({0.1234512f, 0, 0}, 3)});
    ASSERT_EQ(shared.size(), 2u) << "anchors on the same 0.00001 grid point share one emitter";
    EXPECT_EQ(shared[1].w, 2) << "the first vertex seen defines it";
    EXPECT_EQ(DazirCatalogFrame::makeMotionEmitters({}), (std::vector<kit::Float4>{{0, 0, 0, 0}}));
}

TEST(RecordCapacity, TablesAreBoundWholeWithZerosAfterTheirRecords)
{
    using namespace velmora::DazirRecordCapacity;
    // The capacities include the header: 49 is one header and 48 records.
    EXPECT_EQ(lights, 49u);
    EXPECT_EQ(wakes, 28u);
    EXPECT_EQ(emitters, 49u);
    std::vector<kit::Float4> table{{0, 0, 0, 0}}; // an empty list: the header alone, count 0
    padToCapacity(table, wakes);
    ASSERT_EQ(table.size(), 28u);
    EXPECT_EQ(table[0].x, 0);
    // The last record must be zero too, so nothing undefined is bound behind the records in use.
    EXPECT_EQ(table[27], (kit::Float4{}));
}
