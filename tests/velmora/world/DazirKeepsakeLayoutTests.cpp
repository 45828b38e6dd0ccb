/*
 * Checks how a keepsake slot table is decoded, accepted or refused, and what geometry follows from
 * it. Decoding and making are separate gates: decode throws when the JSON has the wrong shape,
 * while make returns an empty optional when a value breaks a limit. Most cases alter a copy of one
 * accepted table, so a refusal can be put down to that single change. The path is asked of a
 * finished layout, whereas the model matrix is a static function of normal, base, yaw and scale.
 */
#include "velmora/world/keepsake/DazirKeepsakeLayout.hpp"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <functional>
#include <numbers>
#include <string>

namespace {

using namespace velmora;
using kit::Float3;

// A slot row is six floats in fixed order: normal x, y, z, then base, reach and yaw. Version and
// height keep the Table's own defaults, which make has to accept for these tests to pass. Other
// tests index slots[1], so at least two rows must stay.
DazirKeepsakeLayout::Table validTable()
{
    DazirKeepsakeLayout::Table table;
    table.cove = {0, 1, 0};
    table.offshore = {1, 0, 0};
    table.bend = {0, 0, 1};
    table.landing = {0, 1, 0};
    table.slots = {{0, 1, 0, 1.1f, 0.02f, 0.5f}, {1, 0, 0, 1.01f, 0.01f, -3}};
    return table;
}

struct TableRow {
    const char* label;
    std::function<void(DazirKeepsakeLayout::Table&)> change;
    bool accepted;
};

TEST(DazirKeepsakeLayoutTest, TableRules)
{
    // Base and reach are open ranges, so their limits are themselves refused: base 1.3 fails and
    // 1.2999 passes, reach 0.05 fails and 0.0499 passes.
    const std::vector<TableRow> rows = {
        {"valid", [](auto&) {}, true},
        {"version 2", [](auto& t) { t.version = 2; }, false},
        {"height 0.0321", [](auto& t) { t.height = 0.0321f; }, false},
        {"cove 1.0009 long",
         [](auto& t) {
             t.cove = {0, 1.0009f, 0};
         },
         true},
        {"cove 1.002 long",
         [](auto& t) {
             // The length tolerance lies between the two cove cases: 0.0009 too long passes, 0.002
             // too long does not. The landing case shows that 0.002 too short fails as well.
             t.cove = {0, 1.002f, 0};
         },
         false},
        {"cove of two",
         [](auto& t) {
             // Directions are lists of variable length, so the type does not guarantee three
             // components and make has to count them.
             t.cove = {0, 1};
         },
         false},
        {"cove of four",
         [](auto& t) {
             t.cove = {0, 1, 0, 0};
         },
         false},
        {"offshore not finite",
         [](auto& t) {
             // Comparisons with NaN are false, so a test of the form "too far from 1" alone would
             // let this through.
             t.offshore = {NAN, 1, 0};
         },
         false},
        {"bend of zero length",
         [](auto& t) {
             t.bend = {0, 0, 0};
         },
         false},
        {"landing 0.998 long",
         [](auto& t) {
             t.landing = {0, 0.998f, 0};
         },
         false},
        {"base 1.0", [](auto& t) { t.slots[1][3] = 1.0f; }, false},
        {"base 1.3", [](auto& t) { t.slots[1][3] = 1.3f; }, false},
        {"base 1.2999", [](auto& t) { t.slots[1][3] = 1.2999f; }, true},
        {"reach 0", [](auto& t) { t.slots[1][4] = 0; }, false},
        {"reach 0.05", [](auto& t) { t.slots[1][4] = 0.05f; }, false},
        {"reach 0.0499", [](auto& t) { t.slots[1][4] = 0.0499f; }, true},
        {"yaw not finite", [](auto& t) { t.slots[1][5] = INFINITY; }, false},
        {"normal not unit", [](auto& t) { t.slots[1][0] = 0.9f; }, false},
        {"row of five", [](auto& t) { t.slots[1].pop_back(); }, false},
        {"row of seven", [](auto& t) { t.slots[1].push_back(0); }, false},
        {"no slots", [](auto& t) { t.slots.clear(); }, true},
    };
    for (const auto& row : rows) {
        // A fresh table for each row keeps one change from leaking into the next.
        auto table = validTable();
        row.change(table);
        EXPECT_EQ(DazirKeepsakeLayout::make(table).has_value(), row.accepted) << row.label;
    }
}

TEST(DazirKeepsakeLayoutTest, KeepsStoredValuesAsTheyAre)
{
    auto table = validTable();
    table.cove = {0, 1.0009f, 0};
    const auto layout = DazirKeepsakeLayout::make(table);
    ASSERT_TRUE(layout);
    EXPECT_EQ(layout->cove().y, 1.0009f) << "a unit vector within the tolerance is not normalised again";
    ASSERT_EQ(layout->slots().size(), 2u);
    // The yaw of -3 comes back as given, not wrapped into a positive turn.
    EXPECT_EQ(layout->slots()[1], (DazirKeepsakeLayout::Slot{{1, 0, 0}, 1.01f, 0.01f, -3}));
    // Comparing addresses shows that slot points into the layout's own list, so the pointer must
    // not outlive the layout.
    EXPECT_EQ(layout->slot(1), &layout->slots()[1]);
    // With two slots the valid ordinals are 0 and 1, so 2 is the first past the end. A negative
    // ordinal must give null too, not wrap to a huge index.
    for (const std::int64_t ordinal : {-1, 2, 1000}) {
        EXPECT_EQ(layout->slot(ordinal), nullptr) << ordinal;
    }
}

TEST(DazirKeepsakeLayoutTest, TableRoundTripsThroughJsonAndRefusesMissingOrWrongKeys)
{
    const auto table = validTable();
    const std::string text = table.encoded();
    // The span borrows the string's bytes, so the string has to live until decode returns.
    auto bytes = [](const std::string& s) {
        return std::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t*>(s.data()), s.size());
    };
    // Exact equality means the text must carry enough digits to restore floats such as 1.1f and
    // 0.02f bit for bit.
    EXPECT_EQ(DazirKeepsakeLayout::Table::decode(bytes(text)), table);
    // In order: no slots key, a null height, a version given as text, text inside a direction, and
    // a slot that is a number instead of a row.
    const std::vector<std::string> broken = {
        R"({"version":1,"height":0.032,"cove":[0,1,0],"offshore":[1,0,0],"bend":[0,0,1],"landing":[0,1,0]})",
        R"({"version":1,"height":null,"cove":[0,1,0],"offshore":[1,0,0],"bend":[0,0,1],"landing":[0,1,0],"slots":[]})",
        R"({"version":"1","height":0.032,"cove":[0,1,0],"offshore":[1,0,0],"bend":[0,0,1],"landing":[0,1,0],"slots":[]})",
        R"({"version":1,"height":0.032,"cove":[0,"1",0],"offshore":[1,0,0],"bend":[0,0,1],"landing":[0,1,0],"slots":[]})",
        R"({"version":1,"height":0.032,"cove":[0,1,0],"offshore":[1,0,0],"bend":[0,0,1],"landing":[0,1,0],"slots":[1]})",
    };
    for (const auto& json : broken) {
        EXPECT_ANY_THROW(DazirKeepsakeLayout::Table::decode(bytes(json))) << json;
    }
    // An empty slots list differs from a missing one: it decodes, and make accepts a cove with no
    // places.
    const std::string empty =
        R"({"version":1,"height":0.032,"cove":[0,1,0],"offshore":[1,0,0],"bend":[0,0,1],"landing":[0,1,0],"slots":[]})";
    const auto layout = DazirKeepsakeLayout::make(DazirKeepsakeLayout::Table::decode(bytes(empty)));
    ASSERT_TRUE(layout);
    EXPECT_TRUE(layout->slots().empty());
}

void expectNear(Float3 a, Float3 b, const std::string& label)
{
    EXPECT_NEAR(a.x, b.x, 1e-6) << label;
    EXPECT_NEAR(a.y, b.y, 1e-6) << label;
    EXPECT_NEAR(a.z, b.z, 1e-6) << label;
}

TEST(DazirKeepsakeLayoutTest, PathIsTheNormalisedCurveClampedAtItsEnds)
{
    auto table = validTable();
    table.offshore = {1, 0, 0};
    table.bend = {0, 0.6f, 0.8f};
    table.landing = {0, 1, 0};
    const auto layout = DazirKeepsakeLayout::make(table);
    ASSERT_TRUE(layout);
    // At t = 0.5 a quadratic Bézier weighs its points 1/4, 1/2, 1/4. The sum is (0.25, 0.55, 0.4),
    // about 0.725 long, and normalising gives roughly (0.345, 0.759, 0.552). Without that last
    // step the midpoint would sink below the unit sphere.
    const Float3 middle =
        kit::normalize((Float3{1, 0, 0} + Float3{0, 0.6f, 0.8f} * 2 + Float3{0, 1, 0}) * 0.25f);
    const std::vector<std::pair<float, Float3>> rows = {
        {-1, {1, 0, 0}}, {0, {1, 0, 0}}, {0.5f, middle}, {1, {0, 1, 0}}, {2, {0, 1, 0}}};
    for (const auto& [t, expected] : rows) {
        expectNear(layout->path(t), expected, "t " + std::to_string(t));
        EXPECT_NEAR(kit::length(layout->path(t)), 1, 1e-6);
    }
}

TEST(DazirKeepsakeLayoutTest, ModelMatrixStandsTheObjectOnItsNormal)
{
    using Columns = std::array<std::array<float, 4>, 4>;
    // Columns are listed one after another: two scaled axes with the normal between them, then the
    // foot. The foot is normal times base and takes no scale, so base 1 with scale 2 still ends in
    // (1, 0, 0, 1).
    struct Row {
        const char* label;
        Float3 n;
        float base, yaw, scale;
        Columns columns;
    };
    // This is π/2, about 1.571 radians, which is the quarter turn of the last row.
    const float halfTurn = std::numbers::pi_v<float> / 2;
    const std::vector<Row> rows = {
        {"up", {0, 1, 0}, 1.1f, 0, 1, {{{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 1.1f, 0, 1}}}},
        {"east, scaled", {1, 0, 0}, 1, 0, 2, {{{0, 2, 0, 0}, {2, 0, 0, 0}, {0, 0, -2, 0}, {1, 0, 0, 1}}}},
        // A quarter turn keeps the normal and the foot and carries the third column to scale·(n × e).
        {"east, quarter turn",
         {1, 0, 0},
         1,
         halfTurn,
         2,
         {{{0, 0, 2, 0}, {2, 0, 0, 0}, {0, 2, 0, 0}, {1, 0, 0, 1}}}},
    };
    for (const auto& row : rows) {
        const kit::Float4x4 m = DazirKeepsakeLayout::model(row.n, row.base, row.yaw, row.scale);
        for (int c = 0; c < 4; ++c) {
            for (int r = 0; r < 4; ++r) {
                EXPECT_NEAR(m.columns[c][r], row.columns[c][r], 1e-6)
                    << row.label << " column " << c << " row " << r;
            }
        }
    }
}

} // namespace
