/*
 * Checks the cell list that DazirCloudCells::build fills from a set of inputs. Each test sets a
 * few fields, leaves the others at their defaults and builds through one small helper, so an
 * expectation depends on those inputs alone. One test pins kind, height, bounds and seed by cell
 * number, one compares a calm sky with a stormy one, and one shows that out-of-range settings give
 * the same cells as the limits they are held to.
 */
#include "velmora/world/planet/DazirCloudCells.hpp"

#include "kit/simd/Simd.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

namespace {

using namespace velmora;

kit::Float3 centreOf(const DazirCloudCell& cell)
{
    return {cell.centerDensity[0], cell.centerDensity[1], cell.centerDensity[2]};
}

DazirCloudCells::List built(const DazirCloudCells::Inputs& inputs)
{
    DazirCloudCells::List cells;
    DazirCloudCells::build(inputs, cells);
    return cells;
}

TEST(DazirCloudCellsTest, KindsPlacesAndBoundsFollowTheCellNumber)
{
    DazirCloudCells::Inputs inputs;
    inputs.coverage = 0.6f;
    inputs.climateEvolution = 30;
    inputs.altitude = 0.05f;
    const auto cells = built(inputs);
    for (std::size_t i = 0; i < DazirCloudCells::count; ++i) {
        const DazirCloudCell& cell = cells[i];
        // Cells from 18 up are kind 1; below that 0, 5, 10 and 15 are kind 2 and the others kind
        // 0.
        const float expectedKind = i >= 18 ? 1.0f : (i % 5 == 0 ? 2.0f : 0.0f);
        EXPECT_EQ(cell.shape[3], expectedKind) << i;
        // The planet has radius 1, so taking off 1 and the base altitude leaves the height the
        // cell adds by itself.
        const float lift = kit::length(centreOf(cell)) - 1 - inputs.altitude;
        if (i >= 18) {
            EXPECT_NEAR(lift, 0.13f, 1e-5) << i;
            EXPECT_FLOAT_EQ(cell.detail[3], 0.62f) << i;
        } else {
            EXPECT_GE(lift, -1e-5f) << i;
            EXPECT_LE(lift, 0.027f + 1e-5f) << i;
            EXPECT_FLOAT_EQ(cell.detail[3], 0.27f) << i;
        }
        // The bounding sphere holds the whole sampled box.
        const float bound = std::hypot(1.4f * cell.shape[0], cell.shape[2], 1.7f * cell.shape[1]);
        EXPECT_FLOAT_EQ(cell.detail[2], bound) << i;
        EXPECT_GE(cell.centerDensity[3], 0) << i;
        EXPECT_GE(cell.detail[0], 0) << i;
        EXPECT_LE(cell.detail[0], 1) << i;
    }
    // Cell 0 is the storm, along the storm direction; the seed counters start at 7185 and 53130.
    const kit::Float3 storm = kit::normalize(kit::Float3{-0.48f, 0.38f, 0.78f});
    EXPECT_NEAR(kit::dot(kit::normalize(centreOf(cells[0])), storm), 1, 1e-6);
    EXPECT_FLOAT_EQ(cells[0].detail[0], 7185.0f / 65535);
    EXPECT_FLOAT_EQ(cells[1].detail[0], (7185.0f + 31153) / 65535);
    // Cell 3 shows the 16-bit wrap: 7185 + 93459 = 100644, less 65536 leaves 35108, a seed of
    // about 0.536.
    EXPECT_FLOAT_EQ(cells[3].detail[0], static_cast<float>((7185 + 3 * 31153) % 65536) / 65535);
}

TEST(DazirCloudCellsTest, TheStormCellShowsAtLeastAsMuchAsTheStorm)
{
    DazirCloudCells::Inputs clear;
    clear.coverage = 0;
    const auto calm = built(clear);
    // Cell 0 is left out because the storm drives it, and the cells from 18 up are of another
    // kind.
    for (std::size_t i = 1; i < 18; ++i) {
        if (calm[i].detail[0] >= 0.15f) { // without coverage only cells of the smallest seeds remain
            EXPECT_EQ(calm[i].centerDensity[3], 0) << i;
        }
    }
    DazirCloudCells::Inputs stormy = clear;
    stormy.storm = 0.8f;
    const auto storm = built(stormy);
    // The floor is 0.8 * 0.86 * 0.2 = 0.1376. Storm without coverage must not fill cell 1, whose
    // seed of about 0.585 lies above the 0.15 limit.
    EXPECT_GT(storm[0].centerDensity[3], 0.8f * 0.86f * 0.2f - 1e-6f);
    EXPECT_EQ(storm[1].centerDensity[3], 0);
    EXPECT_FLOAT_EQ(storm[0].shape[1], calm[0].shape[1] * 1.52f); // towers grow with the storm
}

TEST(DazirCloudCellsTest, AmountAndSizeAreClamped)
{
    struct Row {
        float amount, size, sameAsAmount, sameAsSize;
    };
    const Row rows[] = {{5, 3, 1.75f, 1.6f}, {0, 0.1f, 0.25f, 0.55f}, {-1, -2, 0.25f, 0.55f}};
    for (const Row& row : rows) {
        DazirCloudCells::Inputs inputs;
        inputs.coverage = 0.5f;
        inputs.amount = row.amount;
        inputs.size = row.size;
        DazirCloudCells::Inputs clamped = inputs;
        clamped.amount = row.sameAsAmount;
        clamped.size = row.sameAsSize;
        const auto a = built(inputs);
        const auto b = built(clamped);
        // Comparing bytes demands identical cells, so a limit that is applied only roughly fails.
        EXPECT_EQ(std::memcmp(a.data(), b.data(), sizeof a), 0) << row.amount << " " << row.size;
    }
    DazirCloudCells::Inputs frozen;
    frozen.coverage = 0.5f;
    frozen.climateEvolution = 40;
    frozen.evolution = -3; // a negative rate freezes the evolution instead of running it backwards
    const auto cells = built(frozen);
    EXPECT_EQ(cells[4].detail[1], 0);
}

} // namespace
