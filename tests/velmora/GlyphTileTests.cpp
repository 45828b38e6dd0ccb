/*
 * Tests glyphs and glyph tiles by drawing them off screen and reading single pixels, and by asking
 * the view host for accessibility values, frames and opacity. Stage hosts a view with a clock that
 * the tests move by hand, so animations are checked at exact times without waiting. Pixel
 * positions are in points whatever the render scale, and colours are compared with a tolerance
 * because of gloss and antialiasing. The last test builds a ViewHost directly, since it needs the
 * damaged regions and a surface that lasts between repaints.
 */
#include "KitHarness.hpp"

#include "kit/ui/Stack.hpp"
#include "velmora/ui/DazirGlyph.hpp"
#include "velmora/ui/DazirGlyphTile.hpp"
#include "velmora/ui/DazirGlyphWideTile.hpp"
#include "velmora/ui/DazirPanel.hpp"
#include "support/ImageDifference.hpp"

#include <gtest/gtest.h>

using namespace kit;
using namespace velmora;
using kit_harness::describe;
using kit_harness::near;
using kit_harness::over;
using kit_harness::Stage;
using testing_support::largestDifference;

namespace {

// Builds a weather tile with no action. An isOn of nullopt means a tile without a switch, which is
// different from a switch that is off.
GlyphTileItem item(std::optional<bool> isOn, bool opensPage = false, GlyphMotion motion = GlyphMotion::bounce,
                   std::string help = "")
{
    return GlyphTileItem{"weather", "天气", "cloud.bolt.fill", DazirHue::weather,
                         isOn,      motion, opensPage,         std::move(help),
                         nullptr};
}

// The padding leaves room for badges that hang over the edge: 20 + 44 + 20 gives the 84-point
// stage used below.
View glyphAt(const DazirGlyph& g)
{
    return View(g).accessibilityIdentifier("unused").padding(20);
}

} // namespace

TEST(DazirGlyph, LitUnlitAndBadges)
{
    struct Case {
        const char* name;
        bool lit;
        std::optional<bool> switchState;
        bool opensPage;
        bool badge;
    };
    const Case cases[] = {
        {"lit, no badge", true, std::nullopt, false, false},
        {"unlit with switch off", false, false, false, true},
        {"lit with switch on", true, true, false, true},
        {"page badge", true, std::nullopt, true, true},
        {"switch wins over page", true, true, true, true},
    };
    auto renderOf = [](const DazirGlyph& g) {
        Stage s([g] { return glyphAt(g); }, {84, 84});
        return s.render(4);
    };
    // The glyph sits at (20, 20) – (64, 64); badges hang past its bottom-right corner.
    const auto plain = renderOf(DazirGlyph{"sparkles", DazirHue::sea, 44, true});
    for (const auto& c : cases) {
        auto img = renderOf(DazirGlyph{"sparkles", DazirHue::sea, 44, c.lit, c.switchState,
                                       GlyphMotion::bounce, 0, false, true, c.opensPage});
        // Near its top-left corner, inside the shape, the ground shows: the hue's light end
        // under the gloss when lit, a faint white when not.
        const Color ground = img->pixelAt(28, 30);
        // A lit ground is checked by its green alone. An unlit one must be close to white at 0.12
        // opacity over the ink colour.
        if (c.lit)
            EXPECT_GT(ground.green, 0.75) << c.name << describe(ground);
        else
            EXPECT_TRUE(near(ground, over(Color::white(0.07 + 0.05), DazirTheme::ink()), 0.04))
                << c.name << describe(ground);
        // The badge's rim at the bottom edge, below the glyph's corner.
        bool differs = false;
        // The row at y 67.7 lies below the glyph, which ends at 64, so a difference from the plain
        // glyph here can come from a badge alone. Several columns are tried because the two badges
        // differ in shape and width.
        for (double x = 56; x <= 66; x += 1)
            differs = differs || !near(img->pixelAt(x, 67.7), plain->pixelAt(x, 67.7), 0.05);
        EXPECT_EQ(differs, c.badge) << c.name;
    }
    // The whole glyph is decoration: accessibility does not see it.
    Stage s([] { return View(DazirGlyph{"sparkles", DazirHue::sea}); }, {60, 60});
    EXPECT_TRUE(s.host->inspect().empty());
}

TEST(GlyphSwitch, KnobSitsAtTheEndOfItsState)
{
    for (bool on : {true, false}) {
        Stage s(
            [on] {
                return View(DazirGlyph{"sparkles", DazirHue::sea, 44, true, on}).padding(20);
            },
            {84, 84});
        auto img = s.render(4);
        // The switch (19 × 10) is moved by (6, 4) from the bottom-trailing corner: it spans x 51…70.
        const Color trailingKnob = img->pixelAt(70 - 2 - 3, 64 + 4 - 5);
        const Color leadingKnob = img->pixelAt(51 + 2 + 3, 64 + 4 - 5);
        const Color knob = on ? DazirTheme::paper() : DazirTheme::muted();
        EXPECT_TRUE(near(on ? trailingKnob : leadingKnob, knob, 0.05))
            << on << describe(trailingKnob) << describe(leadingKnob);
        // The opposite end must not have the knob's colour, so a knob drawn at both ends would
        // fail too.
        EXPECT_FALSE(near(on ? leadingKnob : trailingKnob, knob, 0.05)) << on;
    }
}

TEST(DazirGlyphTile, AccessibilityTooltipAndLitState)
{
    kit_harness::Language chinese("zh_CN.UTF-8");
    struct Case {
        std::optional<bool> isOn;
        const char* value;
    };
    // Without a switch the value is empty; otherwise it is the localized word for off or on.
    for (const auto& c : {Case{std::nullopt, ""}, Case{false, "关"}, Case{true, "开"}}) {
        Stage s(
            [&] {
                return View(DazirGlyphTile{item(c.isOn), 0, true, 76, 44}).accessibilityIdentifier("t");
            },
            {120, 120});
        const auto t = s.byId("t");
        EXPECT_EQ(t.role, Role::button);
        EXPECT_EQ(t.label, "天气");
        EXPECT_EQ(t.value, c.value);
        EXPECT_EQ(t.help, "天气"); // an empty help gives the title
    }
    // Both language guards live until the end of the test, so the Chinese override is ended by
    // hand before the English one starts.
    chinese.override.reset();
    kit_harness::Language english("en_US.UTF-8");
    Stage s(
        [] {
            return View(DazirGlyphTile{item(true, false, GlyphMotion::bounce, "打开天气"), 0, true, 76, 44})
                .accessibilityIdentifier("t");
        },
        {120, 120});
    EXPECT_EQ(s.byId("t").value, "On");
    // A help text of its own serves as hint and as tooltip, while the title stays the label.
    EXPECT_EQ(s.byId("t").hint, "打开天气");
    EXPECT_EQ(s.byId("t").help, "打开天气");
}

TEST(DazirGlyphTile, EntranceIsStaggeredUnderTheAnimationClock)
{
    std::vector<View> tiles;
    Stage s(
        [] {
            std::vector<View> vs;
            for (int i : {0, 1, 10})
                vs.push_back(View(DazirGlyphTile{item(std::nullopt), i, true, 76, 44})
                                 .accessibilityIdentifier("t" + std::to_string(i))
                                 .id(std::to_string(i)));
            return HStack(vs);
        },
        {400, 120});
    auto opacity = [&](int i) { return s.byId("t" + std::to_string(i)).opacity; };
    const double start = s.clock;
    // Times count from the stage's first clock value and are set, not added up, so each check
    // stands on its own.
    auto at = [&](double t) { s.clock = start + t; };
    at(0.0);
    EXPECT_EQ(opacity(0), 0);
    at(0.02);
    EXPECT_GT(opacity(0), 0);
    EXPECT_EQ(opacity(1), 0);
    at(0.034);
    EXPECT_EQ(opacity(1), 0);
    at(0.05);
    EXPECT_GT(opacity(1), 0);
    at(0.349);
    // Tile 1 starts between 0.034 and 0.05 s and tile 10 between 0.349 and 0.36 s, which fits a
    // delay of 0.035 s per index.
    EXPECT_EQ(opacity(10), 0);
    at(0.36);
    EXPECT_GT(opacity(10), 0);
    // Until it has entered, a tile sits 7 points lower.
    const double y10 = s.byId("t10").frame.y;
    at(5);
    EXPECT_EQ(opacity(10), 1);
    EXPECT_NEAR(y10 - s.byId("t10").frame.y, 7, 0.5);
}

TEST(DazirGlyphTile, ReducedMotionOrMotionOffStopsEveryEffect)
{
    struct Case {
        const char* name;
        bool motion;
        bool reduce;
        bool moves;
    };
    const Case cases[] = {{"moving", true, false, true},
                          {"motion off", false, false, false},
                          {"system reduce motion", true, true, false}};
    for (const auto& c : cases) {
        int taps = 0;
        // A variable-colour effect repeats for as long as the glyph is on, so it shows whether
        // motion is really stopped; a bounce would end by itself.
        auto it = item(true, false, GlyphMotion::variableColor);
        it.action = [&] { ++taps; };
        Stage s(
            [&] {
                return View(DazirGlyphTile{it, 3, c.motion, 76, 44}).accessibilityIdentifier("t");
            },
            {120, 120}, c.reduce);
        // Shows at once at full opacity without the entrance offset when not moving.
        if (!c.moves) {
            EXPECT_EQ(s.byId("t").opacity, 1) << c.name;
        }
        // A live variable-colour glyph keeps animating only when moving.
        s.clock += 10;
        // The entrance is long over after 10 s, so what still animates is the glyph's own effect.
        EXPECT_EQ(s.keepsAnimating(), c.moves) << c.name;
        // Hovering still brightens the ground either way.
        const Rect f = s.byId("t").frame;
        // Three points in from the left edge and at mid height is the tile's ground, clear of the
        // glyph in the middle.
        const Color before = s.render(2)->pixelAt(f.x + 3, f.midY());
        s.host->hover(s.byId("t"));
        // Gives the hover fade time to finish, so the two colours are compared at rest.
        s.clock += 1;
        const Color after = s.render(2)->pixelAt(f.x + 3, f.midY());
        EXPECT_GT(after.red, before.red + 0.02) << c.name;
        // Pressing still shrinks the tile (to 0.94), whatever the motion.
        s.host->pointerPressed(f.center());
        s.host->update();
        // At 0.94 a width of 76 points loses 4.56, or 2.28 on either side. A point 1 in from the
        // old edge then lies outside the tile and shows the bare background.
        const Color pressedEdge = s.render(2)->pixelAt(f.x + 1, f.midY());
        EXPECT_TRUE(near(pressedEdge, DazirTheme::ink(), 0.01)) << c.name << describe(pressedEdge);
        // Released where it was pressed, so it counts as one tap, with or without motion.
        s.host->pointerReleased(f.center());
        EXPECT_EQ(taps, 1) << c.name;
        s.clock += 10;
        s.host->unhover();
        EXPECT_FALSE(s.keepsAnimating() && !c.moves) << c.name;
    }
}

TEST(DazirGlyphWideTile, HoverPlaysTheMotionOncePerEntry)
{
    // The wide tile has no hover lift, so anything that moves is the glyph's motion.
    Stage s(
        [] {
            return View(DazirGlyphWideTile{item(std::nullopt, false, GlyphMotion::wiggle), "", 0, true})
                .accessibilityIdentifier("t");
        },
        {300, 120});
    // Waits out the entrance; otherwise the check after the hover could pass because of that
    // animation.
    s.clock += 5;
    EXPECT_FALSE(s.keepsAnimating());
    s.host->hover(s.byId("t"));
    EXPECT_TRUE(s.keepsAnimating()); // the wiggle plays
    // The pointer is still over the tile, so the end of the animation shows that the motion plays
    // once and does not loop.
    s.clock += 5;
    EXPECT_FALSE(s.keepsAnimating());
    s.host->unhover(); // leaving plays nothing
    EXPECT_FALSE(s.keepsAnimating());
}

TEST(DazirGlyphWideTile, SwitchAtTheEndAndSubtitleAsHint)
{
    kit_harness::Language chinese("zh_CN.UTF-8");
    Stage s(
        [] {
            return View(DazirGlyphWideTile{item(false), "雷雨将至", 0, false})
                .frame(300, std::nullopt)
                .accessibilityIdentifier("w");
        },
        {300, 100});
    const auto w = s.byId("w");
    EXPECT_EQ(w.hint, "雷雨将至");
    EXPECT_EQ(w.value, "关");
    EXPECT_EQ(w.text, "天气 雷雨将至");
    EXPECT_NEAR(w.frame.height, 36 + 18, 1);
    // Scaled by 1.25 the switch is 23.75 points wide and spans 37.75 to 14 points before the
    // trailing edge. The sample at 29 is therefore in its leading half, where the knob of a switch
    // that is off belongs.
    auto img = s.render(2);
    // The switch, scaled 1.25, ends 4 + 10 points before the trailing edge; its knob is off (leading).
    EXPECT_TRUE(near(img->pixelAt(w.frame.maxX() - 29, w.frame.midY()), DazirTheme::muted(), 0.06))
        << describe(img->pixelAt(w.frame.maxX() - 29, w.frame.midY()));
}

TEST(DazirGlyphTile, AHoverInAPanelRepaintsOnlyTheTileAndLooksLikeAFullRepaint)
{
    // Tiles on the panel the windows show: a translucent fill under a faint
    // shadow, which a tile's hover leaves as it was.
    double now = 1000;
    ViewHost host(
        [] {
            std::vector<View> tiles;
            for (int i = 0; i < 3; ++i)
                tiles.push_back(
                    View(DazirGlyphTile{GlyphTileItem{std::to_string(i), "功能 " + std::to_string(i),
                                                      "sparkles", DazirHue::sea, std::nullopt,
                                                      GlyphMotion::bounce, false, "", nullptr},
                                        i, false, 76, 44})
                        .id(std::to_string(i)));
            return ZStack(
                {Shape::rectangle().fill(DazirTheme::ink()), dazirPanel(HStack(tiles, 4).padding(40))});
        },
        Graphics::textEngine(), [&now] { return now; });
    const Size size{420, 300};
    host.setSize(size);
    const auto surface = Graphics::makeSurface(size, 2);
    // Redraws just the regions the host reports and returns them. The surface keeps its other
    // pixels, so a change the host failed to report would stay visible as an old picture and show
    // up in the comparison below.
    const auto repaint = [&] {
        const auto damage = host.damage();
        for (const Rect& r : damage) {
            host.drawRegion(surface->beginRegion(r, DazirTheme::ink()), r);
            surface->end();
        }
        return damage;
    };
    // The first pass paints everything and uses up the initial damage, so what is reported later
    // comes from the hover.
    repaint();
    const Rect tile = host.find(ViewQuery::byText("功能 1"))->frame;
    // The order matters: the second round moves the pointer out of the tile that the first one
    // hovered, and checks that the tile returns to its resting look.
    for (const bool inside : {true, false}) {
        SCOPED_TRACE(inside ? "hovered" : "left");
        host.pointerMoved(inside ? tile.center() : Point{4, 4});
        // Lets the fade finish, so the partial repaint and the full render show the same moment.
        now += 2;
        const auto damage = repaint();
        ASSERT_FALSE(damage.empty());
        // The tile's own drawings, with the lift and antialiasing around them.
        for (const Rect& r : damage)
            EXPECT_EQ(r.intersected(tile.insetBy(-8, -8)), r);
        // A full render of the same host is the reference. Translucent layers painted twice, or a
        // shadow cut off at a region's edge, would differ from it by more than this.
        EXPECT_LT(largestDifference(surface->image(), *Graphics::render(host, 2, DazirTheme::ink())), 0.02);
    }
}
