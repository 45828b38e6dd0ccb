/*
 * Draws single sprites into a small black RGBA buffer and reads back which pixels changed. The
 * sprite helper makes an upright object in front of the planet, a test alters the one property it
 * studies, and paint runs draw on a new buffer. Sizes, mirroring, wing positions and clipping are
 * then judged by touched rows and columns, and the lamp's halo by exact red values. Where
 * hasVisiblePixels is also asked, its answer has to agree with what the drawing bounds and the
 * planet's depth allow.
 */
#include "velmora/planetcard/MenuPlanetSprites.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <set>
#include <vector>

namespace {

using velmora::MenuPlanetObject;
using velmora::MenuPlanetSprites::Projected;
using Kind = MenuPlanetObject::Kind;

constexpr int W = 160;
constexpr int H = 95;

// The buffer starts at zero and touched ignores alpha, so a mark counts only if it leaves some
// colour; a purely black one would go unseen.
struct Picture {
    std::vector<std::uint8_t> rgba = std::vector<std::uint8_t>(W * H * 4, 0);

    std::uint8_t red(int px, int py) const { return rgba[(py * W + px) * 4]; }
    bool touched(int px, int py) const
    {
        const auto i = (py * W + px) * 4;
        return rgba[i] != 0 || rgba[i + 1] != 0 || rgba[i + 2] != 0;
    }
    std::set<int> touchedRows() const
    {
        std::set<int> rows;
        for (int py = 0; py < H; ++py) {
            for (int px = 0; px < W; ++px) {
                if (touched(px, py)) {
                    rows.insert(py);
                }
            }
        }
        return rows;
    }
    std::set<int> touchedColumns() const
    {
        std::set<int> columns;
        for (int py = 0; py < H; ++py) {
            for (int px = 0; px < W; ++px) {
                if (touched(px, py)) {
                    columns.insert(px);
                }
            }
        }
        return columns;
    }
};

// The point x, y is the sprite's foot, and the outward vector (0, -1) points up the screen because
// rows grow downwards. Depth 1 keeps the sprite in front of the planet unless a test lowers it.
Projected sprite(Kind kind, float scale, double x, double y)
{
    Projected p;
    p.object = {.id = "o", .kind = kind, .position = {0, 0, 1}, .forward = {1, 0, 0}, .scale = scale};
    p.x = x;
    p.y = y;
    p.depth = 1;
    p.outwardX = 0;
    p.outwardY = -1;
    return p;
}

Picture paint(std::vector<Projected> objects, double night = 0)
{
    Picture picture;
    velmora::MenuPlanetSprites::draw(objects, picture.rgba, W, H, night);
    return picture;
}

TEST(MenuPlanetSpritesTest, TreeSizeFollowsTheExtentLimits)
{
    // 0.1 × 31.5 = 3.15 px is held to 6 px (cell 0.75 over 8 rows); 1 × 31.5 is held to 8 px (cell 1).
    EXPECT_EQ(paint({sprite(Kind::tree, 0.1f, 20, 40)}).touchedRows().size(), 6u);
    EXPECT_EQ(paint({sprite(Kind::tree, 1, 20, 40)}).touchedRows().size(), 8u);
    // 0.01 × 31.5 is about 0.3 px, yet eight rows are marked, so the lighthouse has a higher lower
    // limit than the tree's 6 px.
    const auto lighthouse = paint({sprite(Kind::lighthouse, 0.01f, 20, 40)}).touchedRows();
    EXPECT_EQ(lighthouse.size(), 8u);
}

TEST(MenuPlanetSpritesTest, RimSpritesStandOnTheRadiusAndCentreOnesUpright)
{
    auto rim = sprite(Kind::tree, 1, 20, 40);
    rim.outwardX = 1;
    rim.outwardY = 0;
    const auto sideways = paint({rim});
    // The tree now grows to the right from its foot: its eight rows of height become columns 20 to
    // 27, and its width takes five rows.
    EXPECT_EQ(*sideways.touchedColumns().begin(), 20);
    EXPECT_EQ(*sideways.touchedColumns().rbegin(), 27);
    EXPECT_EQ(sideways.touchedRows().size(), 5u);

    auto centre = rim;
    // An outward vector of length 0.1 is too short to turn the sprite, so the tree stands upright
    // with its foot on row 40 and its top on row 33.
    centre.outwardX = 0.1;
    const auto upright = paint({centre}).touchedRows();
    EXPECT_EQ(*upright.rbegin(), 40);
    EXPECT_EQ(*upright.begin(), 33);
}

TEST(MenuPlanetSpritesTest, BoatsFacingLeftAreMirrored)
{
    auto right = sprite(Kind::boat, 9 / 31.5f, 40, 40);
    auto left = right;
    // A facing of exactly 0 counts as right and is not mirrored.
    right.facing = 0;
    left.facing = -0.5;
    const auto a = paint({right});
    const auto b = paint({left});
    bool anyDifference = false;
    for (int py = 30; py <= 40; ++py) {
        for (int px = 30; px <= 50; ++px) {
            // The mirror axis is the sprite's own column 40, so column 37 in one picture must
            // equal column 43 in the other.
            EXPECT_EQ(a.red(px, py), b.red(80 - px, py)) << px << "," << py;
            // Without this, a boat symmetric about its middle would pass even if facing were
            // ignored.
            anyDifference = anyDifference || a.red(px, py) != b.red(px, py);
        }
    }
    EXPECT_TRUE(anyDifference);
}

TEST(MenuPlanetSpritesTest, BirdWingsFollowThePhase)
{
    auto bird = sprite(Kind::bird, 8 / 31.5f, 40, 40);
    // Phase 0 gives raised wings and phase -1 lowered ones. Three cells of 8/7 are about 3.4 px,
    // which puts the corners at columns 37 and 43.
    bird.object.animationPhase = 0;
    auto down = bird;
    down.object.animationPhase = -1;
    // Cell 8/7: the top row lies 3 cells up (row 37); wings up mark its corners, wings down its middle.
    const auto up = paint({bird});
    const auto lowered = paint({down});
    EXPECT_TRUE(up.touched(37, 37));
    EXPECT_TRUE(up.touched(43, 37));
    EXPECT_FALSE(up.touched(40, 37));
    EXPECT_TRUE(lowered.touched(40, 37));
    EXPECT_FALSE(lowered.touched(37, 37));
}

TEST(MenuPlanetSpritesTest, PlanetHidesWhatLiesBehindItsFront)
{
    // Near the middle of the picture, so the planet lies under the rock. Its surface there must
    // fall between the two depths, hiding 0.5 and letting 0.99 through.
    auto behind = sprite(Kind::rock, 0.2f, 80, 50);
    behind.depth = 0.5;
    auto front = behind;
    front.depth = 0.99;
    EXPECT_FALSE(velmora::MenuPlanetSprites::hasVisiblePixels(behind, W, H));
    EXPECT_TRUE(paint({behind}).touchedRows().empty());
    EXPECT_TRUE(velmora::MenuPlanetSprites::hasVisiblePixels(front, W, H));
    EXPECT_FALSE(paint({front}).touchedRows().empty());
}

TEST(MenuPlanetSpritesTest, TransparentObjectsLeaveTheBuffer)
{
    auto ghost = sprite(Kind::boat, 0.2f, 40, 40);
    ghost.object.opacity = 0;
    EXPECT_TRUE(paint({ghost}).touchedRows().empty());
}

TEST(MenuPlanetSpritesTest, LampHaloIsStrongerAtNightAndNeedsGlow)
{
    // Cell 1: the lamp sits at (30, 54); above it the red roof mark (0.68 × 255 = 173, no dither there).
    auto lighthouse = sprite(Kind::lighthouse, 9 / 31.5f, 30, 60);
    // A glow this weak adds no halo even at full night, so the roof keeps its plain 173.
    lighthouse.object.glow = 0.1f;
    EXPECT_EQ(paint({lighthouse}, 1).red(30, 53), 173);
    lighthouse.object.glow = 1;
    const double old = 173 / 255.0;
    // The halo moves the stored colour towards 0.92, by 0.24 at night and 0.08 by day: 173 becomes
    // 188 at night and 178 by day.
    const auto expected = std::lround((old + 0.24 * (0.92 - old)) * 255);
    EXPECT_EQ(paint({lighthouse}, 1).red(30, 53), expected);
    const auto dayExpected = std::lround((old + 0.08 * (0.92 - old)) * 255);
    EXPECT_EQ(paint({lighthouse}, 0).red(30, 53), dayExpected);
}

TEST(MenuPlanetSpritesTest, EqualDepthsDrawInIdOrder)
{
    auto a = sprite(Kind::rock, 0.2f, 40, 40);
    a.object.id = "a";
    a.tint = {0, 0, 0};
    auto b = a;
    b.object.id = "b";
    b.tint = {1, 1, 1};
    // The tints are black and white, so the two pictures would differ if input order decided which
    // rock ends on top. The touched check rules out two equal but empty pictures.
    const auto ab = paint({a, b});
    const auto ba = paint({b, a});
    EXPECT_EQ(ab.rgba, ba.rgba);
    EXPECT_TRUE(ab.touched(40, 40));
}

TEST(MenuPlanetSpritesTest, MarksStayInsideTheDrawingBounds)
{
    // A boat with cell 1 spans nine columns; its hull row covers x − 4 … x + 4.
    const auto left = paint({sprite(Kind::boat, 9 / 31.5f, 10, 40)}).touchedColumns();
    // The hull would start at column 6, but columns below 9 are left alone. On the right it would
    // reach 154 and is cut after 150, the same margin of nine.
    EXPECT_EQ(*left.begin(), 9);
    const auto right = paint({sprite(Kind::boat, 9 / 31.5f, W - 10, 40)}).touchedColumns();
    EXPECT_EQ(*right.rbegin(), W - 10);
    // At x = 3 the hull ends at column 7, wholly in the margin; at x = 5 it reaches column 9, and
    // that single column is enough to count as visible.
    EXPECT_FALSE(velmora::MenuPlanetSprites::hasVisiblePixels(sprite(Kind::boat, 9 / 31.5f, 3, 40), W, H));
    EXPECT_TRUE(velmora::MenuPlanetSprites::hasVisiblePixels(sprite(Kind::boat, 9 / 31.5f, 5, 40), W, H));
}

} // namespace
