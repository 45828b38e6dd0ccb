/*
 * Drives the info button and the quick tile row without a window, and checks the glyph image cache
 * directly. For the views, a Stage lays out the tree, a query finds a button, a press or hover
 * acts on it, and the test then reads back frames, labels, popovers or rendered pixels. Texts
 * follow the language override that a Language object holds, so a case that depends on wording
 * makes its Language before its Stage.
 */
#include "KitHarness.hpp"

#include "kit/ui/Stack.hpp"
#include "velmora/ui/DazirGlyphImage.hpp"
#include "velmora/ui/DazirInfoButton.hpp"
#include "velmora/ui/StatusQuickTileRow.hpp"

#include <gtest/gtest.h>

using namespace kit;
using namespace velmora;
using kit_harness::describe;
using kit_harness::near;
using kit_harness::over;
using kit_harness::Stage;

namespace {

const std::string explanation = "专注保护会在工作时隐藏你选中的应用和网站。";

// The colour of the symbol's ring, left of the button's centre.
Color symbolColour(Stage& s)
{
    const Rect f = s.get(ViewQuery::byRole(Role::button)).frame;
    // At scale 4 a point is four pixels wide, so the 0.25-point steps below visit each pixel of
    // the row once.
    auto img = s.render(4);
    // Take the brightest pixel along the row through the centre, left half.
    Color best = DazirTheme::ink();
    for (double x = f.x + 2; x < f.midX(); x += 0.25) {
        const Color c = img->pixelAt(x, f.midY());
        if (c.green > best.green)
            best = c;
    }
    return best;
}

} // namespace

TEST(DazirInfoButton, APresenterInTheEnvironmentTakesTheText)
{
    // Fixes the label asserted below: the harness table would turn it into "About this" under an
    // English locale.
    kit_harness::Language chinese("zh_CN.UTF-8");
    std::vector<std::string> shown;
    DazirInfoPresenter presenter = [&](const std::string& t) { shown.push_back(t); };
    Stage s([&] { return View(DazirInfoButton{explanation}).environment(dazirInfoPresenter, presenter); },
            {300, 200});
    const auto b = s.get(ViewQuery::byRole(Role::button));
    EXPECT_EQ(b.frame.size(), (Size{24, 24}));
    EXPECT_EQ(b.label, "说明");
    EXPECT_EQ(b.hint, explanation);
    EXPECT_EQ(b.help, explanation);
    s.host->press(b);
    EXPECT_EQ(shown, std::vector<std::string>{explanation});
    // With a presenter the text goes out through the callback alone, so the button opens no
    // popover and its ring stays muted.
    EXPECT_FALSE(s.host->find(ViewQuery::byRole(Role::popover)));
    EXPECT_TRUE(near(symbolColour(s), DazirTheme::muted(), 0.08)) << describe(symbolColour(s));
}

TEST(DazirInfoButton, WithoutAPresenterItTogglesItsOwnPopover)
{
    Stage s([] { return View(DazirInfoButton{explanation}).padding(EdgeInsets{150, 0, 0, 0}); }, {320, 220});
    EXPECT_TRUE(near(symbolColour(s), DazirTheme::muted(), 0.08));
    s.host->press(s.get(ViewQuery::byRole(Role::button)));
    const auto pop = s.host->find(ViewQuery::byRole(Role::popover));
    ASSERT_TRUE(pop);
    // The 252-point text column plus 32 points around it make 284.
    EXPECT_EQ(pop->frame.width, 252 + 32);
    // The popover sits wholly above the button: its bottom edge may touch the button's top but not
    // pass it.
    EXPECT_LE(pop->frame.maxY(), s.get(ViewQuery::byRole(Role::button)).frame.minY());
    EXPECT_TRUE(s.host->find(ViewQuery::byText(explanation)));
    EXPECT_TRUE(near(symbolColour(s), DazirTheme::sea(), 0.08)) << describe(symbolColour(s));
    // The popover's ground is ink and the text wraps inside the 252-point column.
    auto img = s.render(2);
    EXPECT_TRUE(near(img->pixelAt(pop->frame.x + 4, pop->frame.y + 4), DazirTheme::ink(), 0.01));
    // The button is queried afresh for each press. This second press must close the popover and
    // take the ring from sea back to muted.
    s.host->press(s.get(ViewQuery::byRole(Role::button)));
    EXPECT_FALSE(s.host->find(ViewQuery::byRole(Role::popover)));
    EXPECT_TRUE(near(symbolColour(s), DazirTheme::muted(), 0.08));
}

TEST(DazirGlyphImage, CachesByKeyAndRefusesUnknownSymbols)
{
    // The key joins the symbol, the light colour of the hue and the size with one decimal, so 16
    // is written as 16.0 and stays distinct from 17.5.
    EXPECT_EQ(DazirGlyphImage::cacheKey("sparkles", DazirHue::sea, 16), "sparkles|[0.64, 0.88, 0.8]|16.0");
    EXPECT_EQ(DazirGlyphImage::cacheKey("gift", DazirHue::gift, 17.5), "gift|[0.96, 0.66, 0.7]|17.5");
    // The deep end is no part of the key.
    DazirHue sameLight = DazirHue::sea;
    sameLight.deep = {0, 0, 0};
    EXPECT_EQ(DazirGlyphImage::cacheKey("sparkles", sameLight, 16),
              DazirGlyphImage::cacheKey("sparkles", DazirHue::sea, 16));

    const auto a = DazirGlyphImage::menu("sparkles", DazirHue::sea, 16);
    ASSERT_TRUE(a);
    // Pointer equality: the second request returns the very same image, while size 18 below gets
    // one of its own.
    EXPECT_EQ(DazirGlyphImage::menu("sparkles", DazirHue::sea, 16), a);
    const auto b = DazirGlyphImage::menu("sparkles", DazirHue::sea, 18);
    EXPECT_NE(b, a);
    // Counted after both sizes are stored, so the unknown symbol has to return null and also leave
    // no entry behind.
    const std::size_t before = DazirGlyphImage::cacheCount();
    EXPECT_EQ(DazirGlyphImage::menu("no.such.symbol", DazirHue::sea, 16), nullptr);
    EXPECT_EQ(DazirGlyphImage::cacheCount(), before);

    // Its look: size × size, gradient from the light end (top left) to the deep end
    // (bottom right), the near-white symbol in the middle, clear outside the rounded corners.
    const auto big = DazirGlyphImage::menu("stop.fill", DazirHue::sky, 40);
    EXPECT_EQ(big->width(), 40);
    EXPECT_FALSE(big->isTemplate);
    EXPECT_TRUE(near(big->pixelAt(20, 20), Color::rgb(0.98, 0.98, 0.95), 0.02))
        << describe(big->pixelAt(20, 20));
    EXPECT_EQ(big->pixelAt(0.2, 0.2).alpha, 0);
    // Two points on the gradient near opposite corners. Green must fall by more than 0.15 between
    // them, which a flat fill would not do.
    const Color topLeft = big->pixelAt(9, 5), bottomRight = big->pixelAt(33, 36);
    EXPECT_GT(topLeft.green, bottomRight.green + 0.15) << describe(topLeft) << describe(bottomRight);
}

namespace {

// Tiles differ only in id and label, t0 with 动作0 and so on, so a test can tell which one was
// pressed.
std::vector<StatusQuickTile> tiles(int n)
{
    std::vector<StatusQuickTile> out;
    for (int i = 0; i < n; ++i)
        out.push_back({"t" + std::to_string(i), "动作" + std::to_string(i), "sparkles", DazirHue::sea,
                       GlyphMotion::bounce, nullptr});
    return out;
}

} // namespace

TEST(StatusQuickTileRow, HeightByCountAndLanguage)
{
    struct Case {
        int count;
        const char* lang;
        double height;
    };
    // Only five tiles with English labels need the taller 92-point row; four tiles, or five with
    // Chinese labels, stay at 78.
    for (const auto& c : {Case{4, "en_US.UTF-8", 78}, Case{4, "zh_CN.UTF-8", 78}, Case{5, "en_US.UTF-8", 92},
                          Case{5, "zh_CN.UTF-8", 78}}) {
        kit_harness::Language language(c.lang);
        Stage s(
            [&] {
                // The identifier is put on a stack around the row, so that byId returns the frame
                // of the row as a whole.
                return VStack({View(StatusQuickTileRow{tiles(c.count), true, true, nullptr})})
                    .accessibilityIdentifier("row");
            },
            {400, 200});
        EXPECT_EQ(s.byId("row").frame.size(), (Size{344, c.height})) << c.count << c.lang;
    }
}

TEST(StatusQuickTileRow, SelectsTheTappedTileAndADisabledRowIgnoresTaps)
{
    // The same steps run for both states; a disabled row still lays out and reports its four
    // buttons, but dimmed to 0.45.
    for (bool enabled : {true, false}) {
        std::vector<std::string> chosen;
        Stage s(
            [&] {
                return View(StatusQuickTileRow{tiles(4), enabled, true,
                                               [&](const StatusQuickTile& t) { chosen.push_back(t.id); }});
            },
            {400, 120});
        const auto buttons = s.host->findAll(ViewQuery::byRole(Role::button));
        ASSERT_EQ(buttons.size(), 4u);
        // The tiles share the row's width: (344 − 24 − 3 × 4) / 4.
        EXPECT_NEAR(buttons[0].frame.width, 77, 0.01);
        EXPECT_EQ(buttons[2].label, "动作2");
        EXPECT_EQ(buttons[2].opacity, enabled ? 1 : 0.45);
        s.host->press(buttons[2]);
        EXPECT_EQ(chosen, enabled ? std::vector<std::string>{"t2"} : std::vector<std::string>{});
        // Hover plays the glyph's motion only in an enabled row.
        s.clock += 5;
        // The clock has moved on by 5 and a frame is drawn before the hover, so that the check
        // below concerns the hover's motion and not what the press left running.
        s.render(1);
        s.host->hover(buttons[1]);
        EXPECT_EQ(s.keepsAnimating(), enabled);
    }
}
