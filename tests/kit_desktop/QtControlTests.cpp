// The standard controls driven by real Qt pointer events, and the same
// controls read back by queries with their roles and values.
#include "helpers/VariableBinding.hpp"
#include "kit/ui/Controls.hpp"
#include "kit/ui/Shape.hpp"
#include "kit/ui/Stack.hpp"
#include "kit/ui/Text.hpp"
#include "kit_desktop/QtStage.hpp"

#include <gtest/gtest.h>

using namespace kit;
using kit_stage::QtStage;

namespace {

using sorelle_test::bind;

// The two toggles start in opposite states, so one click on each covers switching on and switching
// off. The result is checked in the bound variable and, for the first toggle, in the value a query
// reports as "0" or "1".
TEST(QtControls, TogglesFlipOnAClickInEitherStyle)
{
    // Declared ahead of the stage because the view builder captures them by reference: locals are
    // destroyed in reverse order, so they outlive the stage that uses them.
    bool wifi = false, agree = true;
    QtStage stage(
        [&] {
            return VStack(
                {Toggle("Wi-Fi", bind(wifi)).frame(200, std::nullopt).accessibilityIdentifier("wifi"),
                 Toggle("Agree", bind(agree), ToggleStyle::checkbox).accessibilityIdentifier("agree")});
        },
        {260, 120});
    EXPECT_EQ(stage.byId("wifi").role, Role::toggle);
    EXPECT_EQ(stage.byId("wifi").value, "0");
    stage.click("wifi");
    stage.click("agree");
    EXPECT_TRUE(wifi);
    EXPECT_FALSE(agree);
    EXPECT_EQ(stage.byId("wifi").value, "1");
}

TEST(QtControls, SliderFollowsClicksAndDragsInStepsAndReportsEditing)
{
    double volume = 0.5;
    std::vector<bool> editing;
    QtStage stage(
        [&] {
            // The braces give the lower bound, the upper bound, the step and the editing callback.
            return Slider(bind(volume), {0, 10, 1, [&](bool e) { editing.push_back(e); }})
                .frame(216, std::nullopt)
                .accessibilityIdentifier("volume");
        },
        {260, 80});
    // The frame is 216 wide and the knob's centre stays 8 in from either end, which leaves 216 - 2
    // * 8 = 200 of travel for the values 0 to 10.
    const Rect f = stage.byId("volume").frame;
    stage.input->click({f.x + 8, f.midY()}); // the knob's centre at the start of the track
    EXPECT_EQ(volume, 0);
    // Ends 146 along the 200 of travel, which is 7.3 on the scale, so the result also shows the
    // rounding to whole steps.
    stage.input->drag({f.x + 8, f.midY()}, {f.x + 8 + 200 * 0.73, f.midY()});
    EXPECT_EQ(volume, 7) << "snapped to the step";
    stage.input->drag({f.midX(), f.midY()}, {f.maxX() + 100, f.midY()});
    EXPECT_EQ(volume, 10) << "clamped to the range";
    // Three gestures, three pairs: the plain click reports a start and an end of editing just as
    // the two drags do.
    EXPECT_EQ(editing, (std::vector<bool>{true, false, true, false, true, false}));
}

TEST(QtControls, StepperStaysInItsRange)
{
    // One step below the upper bound of 25, so the first click reaches the limit and the second
    // has nowhere to go.
    double minutes = 24;
    QtStage stage(
        [&] { return Stepper(Text("Minutes"), bind(minutes), 5, 25, 1).accessibilityIdentifier("m"); },
        {260, 80});
    const auto up = *stage.host().find(ViewQuery::byText("+"));
    stage.input->click(up.frame.center());
    // The button is looked up again, so the click lands where it stands after the first step
    // rather than where it stood before.
    stage.input->click(stage.host().find(ViewQuery::byText("+"))->frame.center());
    EXPECT_EQ(minutes, 25);
    EXPECT_FALSE(stage.host().find(ViewQuery::byText("+"))->enabled);
    // The label is the minus sign U+2212, not an ASCII hyphen; a query for "-" is a query for
    // different text.
    stage.input->click(stage.host().find(ViewQuery::byText("−"))->frame.center());
    EXPECT_EQ(minutes, 24);
    EXPECT_EQ(stage.byId("m").value, "24");
}

enum class Mode { focus, rest, play };

TEST(QtControls, PickersChooseBySegmentMenuOrList)
{
    // Each style gets a fresh variable and stage, so a choice made in one round cannot satisfy the
    // checks of the next. The failure messages print the style as a number.
    for (const PickerStyle style : {PickerStyle::segmented, PickerStyle::menu, PickerStyle::inlineList}) {
        Mode mode = Mode::focus;
        QtStage stage(
            [&] {
                return Picker<Mode>("Mode", bind(mode),
                                    {{Mode::focus, "Focus"}, {Mode::rest, "Rest"}, {Mode::play, "Play"}},
                                    style)
                    .accessibilityIdentifier("mode");
            },
            {320, 240});
        EXPECT_EQ(stage.byId("mode").value, "Focus");
        // In the menu style the options have to be opened first, by clicking the label that shows
        // the current choice; the other two styles are clicked directly.
        if (style == PickerStyle::menu)
            stage.input->click(stage.host().find(ViewQuery::byText("Focus"))->frame.center());
        const auto rest = stage.host().findAll(ViewQuery::byText("Rest"));
        // Must stop the test here, because calling back() on an empty vector is undefined.
        ASSERT_FALSE(rest.empty()) << int(style);
        stage.input->click(rest.back().frame.center());
        EXPECT_EQ(mode, Mode::rest) << int(style);
        EXPECT_EQ(stage.byId("mode").value, "Rest");
        if (style == PickerStyle::menu) {
            stage.settle();
            EXPECT_TRUE(stage.host().popoverPresentations().empty()) << "choosing closes the menu";
        }
    }
}

TEST(QtControls, MenusDisclosureLinksAndContextClicks)
{
    std::vector<std::string> log;
    bool expanded = false;
    QtStage stage(
        [&] {
            return VStack(
                {MenuButton(Text("Actions"), {{"Rename", [&] { log.push_back("rename"); }},
                                              {"Delete", [&] { log.push_back("delete"); }, true}})
                     .accessibilityIdentifier("actions"),
                 DisclosureGroup(Text("More"), bind(expanded), Text("hidden detail")),
                 Link("Site", "https://example.org").accessibilityIdentifier("site"),
                 Text("card").frame(120, 40).onSecondaryClick([&](Point) { log.push_back("context"); })},
                10);
        },
        {320, 300});
    stage.click("actions");
    stage.input->click(stage.host().find(ViewQuery::byText("Delete"))->frame.center());
    stage.input->click(stage.host().find(ViewQuery::byText("More"))->frame.center());
    EXPECT_TRUE(expanded);
    EXPECT_TRUE(stage.host().find(ViewQuery::byText("hidden detail")));
    std::vector<std::string> opened;
    // Set before the link is clicked, so the address is recorded here and the test can compare it.
    stage.host().setURLOpener([&](const std::string& url) {
        opened.push_back(url);
        return true;
    });
    stage.click("site");
    EXPECT_EQ(opened, std::vector<std::string>{"https://example.org"});
    stage.input->click(stage.host().find(ViewQuery::byText("card"))->frame.center(), PointerButton::right);
    // The whole log is compared, so it also proves that "Rename" never ran and that no other click
    // counted as a secondary one.
    EXPECT_EQ(log, (std::vector<std::string>{"delete", "context"}));
}

TEST(ControlLayout, DividerProgressAndTheFirstCandidateThatFits)
{
    QtStage stage(
        [&] {
            return VStack(
                {HStack({Text("a"), Divider().accessibilityIdentifier("vdiv"), Text("b")}).frame(100, 30),
                 Divider(), ProgressView(0.25).frame(100, std::nullopt).accessibilityIdentifier("p"),
                 ViewThatFits({Text("a rather long title that will not fit"), Text("short")}).frame(60, 20)},
                4);
        },
        {200, 200});
    EXPECT_EQ(stage.byId("p").value, "25%");
    EXPECT_TRUE(stage.host().find(ViewQuery::byText("short")));
    stage.window->render();
    // Either outcome is accepted for the rejected candidate: missing from the query's results, or
    // present with zero width.
    const auto longOne = stage.host().find(ViewQuery::byText("a rather long title that will not fit"));
    EXPECT_TRUE(!longOne || longOne->frame.width == 0) << "the long candidate takes no room";
}

// Constrained to the width, the candidates are measured at their ideal width and at the height the stack
// offers: a stack's probes of no height and of endless height, and a share lower than the candidate,
// must not push a wide-enough container onto the narrow candidate.
TEST(ControlLayout, AViewThatFitsTheWidthChoosesByTheOfferedWidthInsideAStack)
{
    // The first candidate is wide and low, the second narrow and tall, so width and height would
    // favour different ones.
    const auto candidates = [] {
        return std::vector<View>{
            Shape::rectangle().fill(Color::white()).frame(300, 40).accessibilityIdentifier("row"),
            Shape::rectangle().fill(Color::white()).frame(100, 120).accessibilityIdentifier("grid")};
    };
    // At 400 the 300-wide row fits and is chosen; at 200 it does not, and the grid is.
    for (const double width : {400.0, 200.0}) {
        QtStage stage(
            [&] {
                // The two plain shapes compete for the stage's height of 30. An even split would
                // offer 10 to each child, well below the 40 or 120 the candidates need.
                return VStack({ViewThatFits(Axis::horizontal, candidates()).accessibilityIdentifier("fits"),
                               Shape::rectangle().fill(Color::black()),
                               Shape::rectangle().fill(Color::black())},
                              0)
                    .accessibilityIdentifier("stack");
            },
            {width, 30});
        const auto fits = stage.byId("fits");
        const bool wide = width > 300;
        const auto shown = stage.byId(wide ? "row" : "grid");
        EXPECT_EQ(shown.frame.size(), (wide ? Size{300, 40} : Size{100, 120})) << width;
        EXPECT_NEAR(fits.frame.height, wide ? 40 : 120, 0.5)
            << width << ": the stack gives it the shown one's height";
        // With no spacing and the plain shapes squeezed to nothing, the stack is as tall as the
        // candidate shown, 40 or 120, even though the stage is only 30 high.
        EXPECT_NEAR(stage.byId("stack").frame.height, fits.frame.height, 0.5)
            << width << ": the stack measures the candidate it shows, not the one a probe chose";
    }
}

} // namespace
