/*
 * Builds small views on an offscreen stage, then checks them by querying the laid-out tree and by
 * sampling rendered pixels. Expected colours are mostly composed over the theme's ink ground, so a
 * sample is compared with the blended result and not with the raw translucent colour. Input goes
 * through the stage's host, and state changed outside the views has to be followed by an
 * invalidation before the next query or render can be relied on. The last test opens the whole
 * main window on a headless backend and checks its size limits and ground.
 */
#include "KitHarness.hpp"

#include "kit/ui/Button.hpp"
#include "kit/ui/Stack.hpp"
#include "kit/ui/Text.hpp"
#include "velmora/ui/DazirButtonStyle.hpp"
#include "velmora/ui/DazirHue.hpp"
#include "velmora/ui/DazirPanel.hpp"
#include "velmora/ui/DazirSectionTitle.hpp"
#include "velmora/ui/DazirSheetHeader.hpp"
#include "velmora/ui/DazirTextField.hpp"
#include "velmora/ui/QuietIconButton.hpp"

#include <gtest/gtest.h>

#include <unordered_set>

using namespace kit;
using namespace velmora;
using kit_harness::describe;
using kit_harness::near;
using kit_harness::over;
using kit_harness::Stage;

TEST(DazirHue, KeysSetsAndItsGradientRunsCornerToCorner)
{
    // One hue is inserted twice, so a set of two shows that equal hues hash alike and compare
    // equal.
    std::unordered_set<DazirHue, DazirHueHash> set{DazirHue::sea, DazirHue::dusk, DazirHue::sea};
    EXPECT_EQ(set.size(), 2u);
    EXPECT_FALSE(DazirHue::sea == DazirHue::sound);
    // The change is made on a copy, which leaves the shared hue intact; one differing component of
    // the deep colour is enough to break equality.
    DazirHue copy = DazirHue::sea;
    copy.deep[2] = 0.58;
    EXPECT_FALSE(copy == DazirHue::sea);

    Stage s([] { return Shape::rectangle().fill(DazirHue::sea.gradient()).frame(100, 100); }, {100, 100});
    // At scale 1 the 100-point square is 100 pixels wide, so (0, 0) and (99, 99) are its opposite
    // corners, where the gradient should show its two end colours.
    auto img = s.render(1);
    EXPECT_TRUE(near(img->pixel(0, 0), DazirHue::sea.lightColor())) << describe(img->pixel(0, 0));
    EXPECT_TRUE(near(img->pixel(99, 99), DazirHue::sea.deepColor())) << describe(img->pixel(99, 99));
}

TEST(DazirTheme, DisplayFontFollowsTheLanguageOnEveryCall)
{
    {
        // The inner scope ends the English setting before the Chinese one is made, so the two
        // never overlap. Asking for the same size under both shows that the font is not cached
        // from the first call.
        kit_harness::Language english("en_US.UTF-8");
        const Font f = DazirTheme::displayFont(30);
        EXPECT_EQ(f.design, FontDesign::serif);
        EXPECT_TRUE(f.family.empty());
        EXPECT_EQ(f.size, 30);
    }
    kit_harness::Language chinese("zh_CN.UTF-8");
    EXPECT_EQ(DazirTheme::displayFont(30).family, DazirTheme::songtiStandIn);
    EXPECT_TRUE(Graphics::hasFontFamily(DazirTheme::songtiStandIn));
}

namespace {

View styledButton(bool prominent, bool disabled, int* taps)
{
    return Button(Text("开始"), [taps] { ++*taps; })
        .buttonStyle(DazirButtonStyle{prominent})
        .disabled(disabled)
        .accessibilityIdentifier("b");
}

// A pixel of the button's ground: inside the left padding, at mid height.
Color groundOf(Stage& s)
{
    const Rect f = s.byId("b").frame;
    return s.render(2)->pixelAt(f.x + 6, f.midY());
}

} // namespace

TEST(DazirButtonStyle, PressedAndDisabledLooksBySample)
{
    const Color ink = DazirTheme::ink();
    struct Case {
        bool prominent;
        Color normal, pressed;
    };
    // Translucent fills are blended over ink here because that is what a rendered pixel shows: the
    // quiet style goes from 4.5 % white to 10 % white when pressed.
    const Case cases[] = {
        {true, DazirTheme::sea(), over(DazirTheme::sea().opacity(0.72), ink)},
        {false, over(Color::white(0.045), ink), over(Color::white(0.1), ink)},
    };
    for (const auto& c : cases) {
        int taps = 0;
        Stage s([&] { return styledButton(c.prominent, false, &taps); }, {200, 100});
        const Rect f = s.byId("b").frame;
        // The sum is 47; the tolerance of 3 leaves room for the label's line height to differ
        // between fonts.
        EXPECT_NEAR(f.height, 14 + 14 + 19, 3) << "13 pt label with 14 above and below";
        EXPECT_TRUE(near(groundOf(s), c.normal)) << c.prominent << describe(groundOf(s));
        s.host->pointerPressed(f.center());
        // The pressed look is sampled between press and release, after an update has let the new
        // state reach the view.
        s.host->update();
        EXPECT_TRUE(near(groundOf(s), c.pressed)) << c.prominent << describe(groundOf(s));
        // Pressed, the button shrinks to 0.985 about its centre: its very edge shows the ground.
        auto img = s.render(2);
        // Shrinking to 0.985 pulls a side in by 0.0075 of the width, so a sample 0.3 points inside
        // the old edge is uncovered once the button is wider than 40 points.
        EXPECT_TRUE(near(img->pixelAt(f.x + 0.3, f.midY()), ink))
            << describe(img->pixelAt(f.x + 0.3, f.midY()));
        // The release uses the centre of the frame taken before the press, which the shrunken
        // button still covers, so it completes one tap.
        s.host->pointerReleased(f.center());
        EXPECT_EQ(taps, 1);

        // Disabled: the same colours at opacity 0.4, and a press does nothing.
        int disabledTaps = 0;
        Stage d([&] { return styledButton(c.prominent, true, &disabledTaps); }, {200, 100});
        const Color expected = over(c.normal.opacity(0.4), ink);
        EXPECT_TRUE(near(groundOf(d), expected, 0.03))
            << describe(groundOf(d)) << " vs " << describe(expected);
        // Comparing with a sample from the same stage allows a tolerance of 0.001, much tighter
        // than the 0.03 above, so even a faint pressed tint would fail.
        const Color before = groundOf(d);
        d.host->pointerPressed(d.byId("b").frame.center());
        d.host->update();
        EXPECT_TRUE(near(groundOf(d), before, 0.001));
        d.host->pointerReleased(d.byId("b").frame.center());
        EXPECT_EQ(disabledTaps, 0);
    }
}

TEST(QuietIconButton, IsA38PointCircleThatRunsItsActionAndExplainsItself)
{
    int taps = 0;
    auto active = std::make_shared<bool>(false);
    Stage s(
        [&, active] {
            // The flag is read when the view is built, so a later change to it shows only after a
            // rebuild.
            return View(QuietIconButton{"xmark", "关闭窗口", *active, [&] { ++taps; }})
                .accessibilityIdentifier("q");
        },
        {100, 100});
    const auto q = s.byId("q");
    EXPECT_EQ(q.frame.size(), (Size{38, 38}));
    EXPECT_EQ(q.role, Role::button);
    EXPECT_EQ(q.label, "关闭窗口");
    EXPECT_EQ(q.help, "关闭窗口");
    // This press goes to the element itself; the pointer events below test the hit area instead,
    // and the count has to stay at 1.
    EXPECT_TRUE(s.host->press(q));
    EXPECT_EQ(taps, 1);
    // Outside the 38 × 38 box nothing is hit.
    s.host->pointerPressed({q.frame.maxX() + 2, q.frame.midY()});
    s.host->pointerReleased({q.frame.maxX() + 2, q.frame.midY()});
    EXPECT_EQ(taps, 1);

    auto img = s.render(2);
    // Six points in from the left at mid height lies within the circle and away from the icon at
    // its centre.
    const Point ring{q.frame.x + 6, q.frame.midY()};
    EXPECT_TRUE(near(img->pixelAt(ring.x, ring.y), over(Color::white(0.025), DazirTheme::ink())));
    // This point is 18 points from the centre both ways, about 25.5 in a straight line, which is
    // beyond the radius of 19.
    EXPECT_TRUE(near(img->pixelAt(q.frame.x + 1, q.frame.y + 1), DazirTheme::ink())); // clipped to a circle
    *active = true;
    s.host->invalidate();
    img = s.render(2);
    EXPECT_TRUE(near(img->pixelAt(ring.x, ring.y), over(DazirTheme::sea().opacity(0.12), DazirTheme::ink())));
}

TEST(DazirSectionTitle, DetailShowsOnlyWhenNotEmpty)
{
    // A new stage is made for each detail, and the result is the number of text elements: one for
    // the title, one more if the detail is shown.
    auto texts = [](std::string detail) {
        Stage s([detail] { return View(DazirSectionTitle{"声音", detail}).frame(300, 40); }, {300, 40});
        return s.host->findAll(ViewQuery::byRole(Role::text)).size();
    };
    EXPECT_EQ(texts(""), 1u);
    // A single space counts as not empty, so the detail is not trimmed before the check.
    EXPECT_EQ(texts(" "), 2u);
    EXPECT_EQ(texts("3 项"), 2u);
}

TEST(DazirSheetHeader, CloseButtonIsTranslatedAndTheEmptySubtitleKeepsItsLine)
{
    for (const auto& [lang, tip] : {std::pair{"en_US.UTF-8", "Close"}, std::pair{"zh_CN.UTF-8", "关闭"}}) {
        // The language is set before the stage is built, so the tip is made under it, and it lasts
        // for one pass of the loop.
        kit_harness::Language language(lang);
        int closes = 0;
        Stage s(
            [&] {
                return View(DazirSheetHeader{"今天", "", [&] { ++closes; }}).frame(400, std::nullopt);
            },
            {400, 200});
        const auto close = s.get(ViewQuery::byRole(Role::button));
        EXPECT_EQ(close.help, tip);
        s.host->press(close);
        EXPECT_EQ(closes, 1);
        const auto texts = s.host->findAll(ViewQuery::byRole(Role::text));
        // Both texts are indexed below, so the test stops here if the empty subtitle was dropped
        // from the tree.
        ASSERT_EQ(texts.size(), 2u);
        EXPECT_GT(texts[1].frame.height, 10);
        // The tolerance accepts gaps from 1 to 21, as the title's row may be taller than its text.
        EXPECT_NEAR(texts[1].frame.y - texts[0].frame.maxY(), 11, 10); // row, 11 of spacing, subtitle
    }
}

TEST(DazirTextField, MultilineStartsAtTwoLinesAndGrowsToFour)
{
    auto text = std::make_shared<std::string>();
    for (bool multiline : {true, false}) {
        *text = "";
        Stage s(
            [&] {
                return View(DazirTextField{"意图", "写下这一轮", Binding<std::string>::box(text), multiline})
                    .accessibilityIdentifier("f")
                    .frame(260, std::nullopt);
            },
            {260, 400});
        // The field is looked up again at each use, because a frame taken earlier would not show
        // the height after new text.
        auto field = [&] { return s.get(ViewQuery::byRole(Role::textField)); };
        const double empty = field().frame.height;
        s.host->type(field(), "一二三四五六七八九十一二三四五六七八九十");
        s.host->invalidate();
        const double two = field().frame.height;
        // An unbroken run of 200 letters needs far more than four lines at 260 points, so the
        // height measured next is the upper limit.
        s.host->type(field(), std::string(200, 'x'));
        s.host->invalidate();
        const double many = field().frame.height;
        if (multiline) {
            EXPECT_GT(empty, 30);            // two lines reserved
            EXPECT_NEAR(two, empty, 1);      // still two lines
            EXPECT_NEAR(many, empty * 2, 3); // at most four
        } else {
            EXPECT_LT(empty, 25);
            // Exact equality: a single-line field must not grow at all, however long its text.
            EXPECT_EQ(many, empty);
        }
    }
}

TEST(DazirPanel, EmptyContentStillMakesACardWithEdgeAndShadow)
{
    Stage s([] { return dazirPanel(EmptyView()).accessibilityIdentifier("p"); }, {200, 200});
    const Rect f = s.byId("p").frame;
    // The content adds nothing, so the 48 points are the panel's own padding, 24 on a side.
    EXPECT_EQ(f.size(), (Size{48, 48}));
    auto img = s.render(2);
    const Color inside = img->pixelAt(f.midX(), f.midY());
    const Color edge = img->pixelAt(f.midX(), f.y + 0.25); // the inner border, not cut by the clip
    EXPECT_GT(edge.red, inside.red + 0.02) << describe(edge) << describe(inside);
    const Color below = img->pixelAt(f.midX(), f.maxY() + 14);
    EXPECT_LT(below.blue, DazirTheme::ink().blue - 0.002) << describe(below); // the shadow falls below
    // Twelve points above the card the ground is still plain ink, so together with the darker
    // sample below this shows that the shadow is offset downwards.
    EXPECT_TRUE(near(img->pixelAt(f.midX(), f.y - 12), DazirTheme::ink(), 0.004));
}

#include "support/doubles/HeadlessBackend.hpp"
#include "velmora/program/MainWindowScene.hpp"

TEST(MainWindowScene, OpensTheWorldWindowOnTheDarkGround)
{
    kit::Application app(std::make_unique<kit::HeadlessBackend>(std::vector<kit::Rect>{{0, 0, 1920, 1080}}));
    kit::Window& w = MainWindowScene::open(app);
    EXPECT_EQ(app.registry().byIdentifier("world"), &w);
    EXPECT_TRUE(w.isVisible());
    EXPECT_EQ(w.title(), "Sorelle");
    EXPECT_EQ(w.contentSize(), (kit::Size{1360, 860}));
    EXPECT_EQ(w.minimumContentSize(), (kit::Size{560, 380}));
    // A request under the minimum is raised to it in both directions: 100 × 100 becomes 560 × 380.
    // The render below relies on this, since (280, 190) is the centre of that smaller size.
    w.setContentSize({100, 100});
    EXPECT_EQ(w.contentSize(), (kit::Size{560, 380}));
    auto img = w.render(1);
    EXPECT_TRUE(near(img->pixelAt(280, 190), DazirTheme::ink(), 0.004));
}
