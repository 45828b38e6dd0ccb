/*
 * Pins down how a layout table becomes places and rope lines in the bay. A Table goes through
 * DazirEchoLayout::make, which returns nothing when a value is out of bounds; the placement and
 * rope tests then question the layout it gives. They start from validTable() and change a copy, so
 * a different result comes from the altered field. JSON coding and the daily order of places are
 * checked without building a layout.
 */
#include "velmora/world/echo/DazirEchoLayout.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>

namespace {

using namespace velmora;
using kit::Float3;

DazirEchoLayout::Table validTable()
{
    DazirEchoLayout::Table table;
    table.slotSpacing = 0.012f;
    table.meander = {0.004f, 0.05f};
    table.home = {0, 0, 1};
    table.east = {1, 0, 0};
    table.north = {0, 1, 0};
    table.dockEnd = {0, -0.05f, 0.99875f};
    table.bottle = {0.02f, 0, 0.9998f};
    // The step between places is slotSpacing over the day's second entry, 0.012 / 0.05 = 0.24. Day
    // 1 starts at 6 * 0.24 = 1.44, where day 0's six places end, so the two can join.
    const float step = 0.012f / 0.05f;
    table.days = {{0, 0.05f, 0, step}, {0, 0.05f, 6 * step, step}, {1, 0.07f, 0, step}};
    return table;
}

struct TableRow {
    const char* label;
    std::function<void(DazirEchoLayout::Table&)> change;
    bool accepted;
};

TEST(DazirEchoLayoutTest, TableValidation)
{
    // The accepted rows mark the edges: an empty day list, and a slotSpacing just under π. 1e30 is
    // finite, so refusing it takes an upper bound and not just a finite check.
    const std::vector<TableRow> rows = {
        {"valid", [](auto&) {}, true},
        {"floatScale 0.0060001", [](auto& t) { t.floatScale = 0.0060001f; }, false},
        {"tracesPerDay 5", [](auto& t) { t.tracesPerDay = 5; }, false},
        {"version 2", [](auto& t) { t.version = 2; }, false},
        {"meander of three",
         [](auto& t) {
             t.meander = {0.1f, 0.2f, 0.3f};
         },
         false},
        {"meander wavelength 0",
         [](auto& t) {
             t.meander = {0.1f, 0};
         },
         false},
        {"home of two",
         [](auto& t) {
             t.home = {0, 1};
         },
         false},
        {"day row 2.5", [](auto& t) { t.days[0][0] = 2.5f; }, false},
        {"day row -1", [](auto& t) { t.days[0][0] = -1; }, false},
        {"day of three",
         [](auto& t) {
             t.days[1] = {0, 0.1f, 0.2f};
         },
         false},
        {"empty days", [](auto& t) { t.days.clear(); }, true},
        {"slotSpacing 0", [](auto& t) { t.slotSpacing = 0; }, false},
        {"slotSpacing infinite", [](auto& t) { t.slotSpacing = INFINITY; }, false},
        {"slotSpacing π", [](auto& t) { t.slotSpacing = 3.1415925f; }, true},
        {"slotSpacing above π", [](auto& t) { t.slotSpacing = 3.2f; }, false},
        {"slotSpacing 1e30", [](auto& t) { t.slotSpacing = 1e30f; }, false},
    };
    for (const TableRow& row : rows) {
        // A new table for each row keeps one change from leaking into the next.
        DazirEchoLayout::Table table = validTable();
        row.change(table);
        EXPECT_EQ(DazirEchoLayout::make(table).has_value(), row.accepted) << row.label;
    }
}

TEST(DazirEchoLayoutTest, TableRoundTripsThroughJson)
{
    const DazirEchoLayout::Table table = validTable();
    // The comparison is exact, so encoded() must write enough digits for floats such as 0.24 to
    // read back unchanged.
    const std::string text = table.encoded();
    EXPECT_EQ(
        DazirEchoLayout::Table::decode({reinterpret_cast<const std::uint8_t*>(text.data()), text.size()}),
        table);
    const std::string missing = R"({"version": 1})";
    EXPECT_THROW(DazirEchoLayout::Table::decode(
                     {reinterpret_cast<const std::uint8_t*>(missing.data()), missing.size()}),
                 kit::JsonDecodingError);
}

TEST(DazirEchoLayoutTest, PositionIsAStablePermutationPerDay)
{
    for (std::int64_t day = 0; day < 200; ++day) {
        std::vector<int> places;
        for (int ordinal = 0; ordinal < 6; ++ordinal) {
            places.push_back(DazirEchoLayout::position(day, ordinal));
        }
        std::vector<int> sorted = places;
        std::sort(sorted.begin(), sorted.end());
        // Sorting to 0 through 5 proves that no two ordinals of a day share a place.
        ASSERT_EQ(sorted, (std::vector<int>{0, 1, 2, 3, 4, 5})) << day;
        for (int ordinal = 0; ordinal < 6; ++ordinal) {
            ASSERT_EQ(DazirEchoLayout::position(day, ordinal), places[static_cast<std::size_t>(ordinal)]);
        }
    }
    // Places stay below 10, so a pair packs into one number, 3 and 5 giving 35. The pairs must
    // differ, which rules out one fixed order for all days.
    EXPECT_NE(DazirEchoLayout::position(0, 0) * 10 + DazirEchoLayout::position(0, 1),
              DazirEchoLayout::position(1, 0) * 10 + DazirEchoLayout::position(1, 1));
}

TEST(DazirEchoLayoutTest, PlacementHangsOnTheRopeAndRefusesOutsideTheTable)
{
    const auto layout = DazirEchoLayout::make(validTable());
    ASSERT_TRUE(layout);
    for (int ordinal = 0; ordinal < 6; ++ordinal) {
        const auto placement = layout->placement({1, ordinal, 0.3});
        ASSERT_TRUE(placement);
        EXPECT_NEAR(kit::length(placement->anchor), 1, 1e-6);
        EXPECT_NEAR(kit::length(placement->along), 1, 1e-5);
        // The along vector comes from two points a quarter place apart, so single precision leaves ~1e-5.
        EXPECT_NEAR(kit::dot(placement->anchor, placement->along), 0, 1e-4);
    }
    // Ordinals end at 5 and the table's days at 2, so these slots lie just outside.
    EXPECT_FALSE(layout->placement({1, 6, 0.5}));
    EXPECT_FALSE(layout->placement({3, 0, 0.5}));
    EXPECT_FALSE(layout->placement({-1, 0, 0.5}));
    DazirEchoLayout::Table empty = validTable();
    empty.days.clear();
    const auto bare = DazirEchoLayout::make(empty);
    EXPECT_FALSE(bare->placement({0, 0, 0}));
    EXPECT_TRUE(bare->ropeRuns(5, 5).empty());
}

TEST(DazirEchoLayoutTest, RopeRunsJoinDaysOnOneRowAndStartAtTheDock)
{
    const auto layout = DazirEchoLayout::make(validTable());
    const auto first = layout->ropeRuns(0, 0);
    ASSERT_EQ(first.size(), 1u);
    // One place is 0.012 / 0.0035 = 3.43, rounded up to 4 segments or 5 points. Dock end and home
    // come first, making 7.
    const int segments = static_cast<int>(std::ceil(1 * 0.012f / 0.0035f));
    ASSERT_EQ(first[0].size(), 2u + segments + 1);
    EXPECT_EQ(first[0][0], layout->dockEnd());
    EXPECT_EQ(first[0][1], layout->home());
    // Ordinals are clamped: -3 acts as 0 and 9 as 5. Day 99 below likewise stops at the last day.
    EXPECT_EQ(layout->ropeRuns(0, -3), first);
    EXPECT_EQ(layout->ropeRuns(0, 9), layout->ropeRuns(0, 5));

    // Days 0 and 1 share row 0 and meet; day 2 is another row and starts its own line.
    const auto all = layout->ropeRuns(99, 5);
    ASSERT_EQ(all.size(), 2u);
    // A full day is 0.072 / 0.0035 = 20.57, so 21 segments. Joined days share their meeting point,
    // giving 2 + 42 + 1 = 45 points; day 2 alone has 22.
    const int daySegments = static_cast<int>(std::ceil(6 * 0.012f / 0.0035f));
    EXPECT_EQ(all[0].size(), 2u + 2 * daySegments + 1);
    EXPECT_EQ(all[1].size(), static_cast<std::size_t>(daySegments) + 1);
    EXPECT_NE(all[1][0], layout->dockEnd());

    DazirEchoLayout::Table gap = validTable();
    gap.days[1][2] += 0.5f * gap.days[1][3]; // half a place off: no join
    EXPECT_EQ(DazirEchoLayout::make(gap)->ropeRuns(1, 5).size(), 2u);
}

} // namespace
