// What an assistive tool's action does: the control's own action (a button's,
// a toggle's flip, a stepper's arrow), after its view is scrolled into sight,
// never a click at its place, which would reach whatever lies over it there;
// and which listed views show at all (a row scrolled away does not).
#include "FakeTextEngine.hpp"

#include "helpers/VariableBinding.hpp"
#include "kit/ui/Button.hpp"
#include "kit/ui/Controls.hpp"
#include "kit/ui/ScrollView.hpp"
#include "kit/ui/Stack.hpp"
#include "kit/ui/Text.hpp"
#include "kit/ui/ViewHost.hpp"

#include <gtest/gtest.h>

#include <stdexcept>

using namespace kit;

namespace {

using sorelle_test::bind;

// A short scroll view of rows under a footer button that lies over its foot, as a sheet's does: the
// full-width switch "glow" at its top, the switch "sound", a stepper and a segmented picker far below
// what it shows; beside it a disabled button.
struct SheetStage {
    bool glow = false;
    bool sound = false;
    double minutes = 59;
    int choice = 0;
    int footerPresses = 0;
    int disabledPresses = 0;
    ViewHost host;

    SheetStage()
        : host(
              [this] {
                  std::vector<View> rows{Toggle("glow", bind(glow))
                                             .frame(FrameBounds{.maxWidth = 1e9})
                                             .accessibilityIdentifier("glow")};
                  for (int i = 0; i < 20; ++i)
                      rows.push_back(Text("row " + std::to_string(i))
                                         .accessibilityIdentifier("row" + std::to_string(i)));
                  rows.push_back(Toggle("sound", bind(sound)).accessibilityIdentifier("sound"));
                  rows.push_back(
                      Stepper(Text("minutes"), bind(minutes), 1, 60).accessibilityIdentifier("minutes"));
                  rows.push_back(PickerByIndex("", bind(choice), {"a", "b", "c"}, PickerStyle::segmented)
                                     .accessibilityIdentifier("choice"));
                  const View footer = Button("export", [this] { ++footerPresses; })
                                          .frame(FrameBounds{.maxWidth = 1e9})
                                          .background(Shape::rectangle(), Color::black());
                  return VStack({ScrollView(VStack(HAlign::leading, 8, rows))
                                     .frame(std::nullopt, 120)
                                     .overlay(footer, Alignment::bottom()),
                                 Button("off", [this] { ++disabledPresses; })
                                     .disabled(true)
                                     .accessibilityIdentifier("off")});
              },
              std::make_shared<FakeTextEngine>())
    {
        host.setSize({300, 200});
        host.update();
    }
    ViewInfo listed(const std::string& id)
    {
        host.update();
        const auto v = host.find(ViewQuery::byIdentifier(id));
        if (!v)
            throw std::runtime_error("nothing listed as " + id);
        return *v;
    }
    bool onScreen(const std::string& id)
    {
        const ViewInfo v = listed(id);
        return !host.isOffScreen(v.key);
    }
};

} // namespace

TEST(AccessibilityAction, APressWorksTheControlItselfAfterBringingItIntoSight)
{
    SheetStage s;
    const ViewInfo sound = s.listed("sound");
    ASSERT_FALSE(s.onScreen("sound")) << "the switch lies far below what the scroll view shows";
    EXPECT_TRUE(s.host.perform(sound.key, AccessibilityAction::press));
    EXPECT_TRUE(s.sound);
    EXPECT_EQ(s.footerPresses, 0) << "nothing lying over the switch's place is pressed";
    EXPECT_TRUE(s.onScreen("sound")) << "the switch was scrolled into sight";
    EXPECT_FALSE(s.onScreen("row0")) << "and the top rows out of it";

    EXPECT_TRUE(s.host.perform(s.listed("glow").key, AccessibilityAction::press));
    EXPECT_TRUE(s.glow) << "a full-width switch row flips wherever its switch is drawn";
    EXPECT_TRUE(s.onScreen("glow"));
    EXPECT_TRUE(s.host.perform(s.listed("glow").key, AccessibilityAction::press));
    EXPECT_FALSE(s.glow);
    EXPECT_EQ(s.footerPresses, 0);
}

TEST(AccessibilityAction, EachControlTakesOnlyTheActionsItHas)
{
    struct Case {
        const char* id;
        AccessibilityAction action;
        bool performed;
        double minutesAfter;
    };
    // The stepper starts at 59 of 60: one step up reaches the top, where its up arrow is disabled.
    const std::vector<Case> cases{
        {"minutes", AccessibilityAction::increment, true, 60},
        {"minutes", AccessibilityAction::increment, false, 60},
        {"minutes", AccessibilityAction::decrement, true, 59},
        {"minutes", AccessibilityAction::press, false, 59},  // two arrows: no press of its own
        {"choice", AccessibilityAction::press, false, 59},   // its segments are pressed, not the picker
        {"off", AccessibilityAction::press, false, 59},      // disabled
        {"row3", AccessibilityAction::press, false, 59},     // a text does nothing
        {"glow", AccessibilityAction::increment, false, 59}, // a switch has no steps
    };
    SheetStage s;
    for (const auto& c : cases) {
        const ViewInfo v = s.listed(c.id);
        EXPECT_EQ(s.host.perform(v.key, c.action), c.performed) << c.id << " " << int(c.action);
        EXPECT_EQ(s.minutes, c.minutesAfter) << c.id << " " << int(c.action);
    }
    EXPECT_EQ(s.disabledPresses, 0);
    EXPECT_EQ(s.footerPresses, 0);
    EXPECT_FALSE(s.glow);
    // A segment of the picker is a button of its own.
    for (const auto& v : s.host.findAll(ViewQuery::byText("b"))) {
        if (v.role == Role::button) {
            EXPECT_TRUE(s.host.perform(v.key, AccessibilityAction::press));
        }
    }
    EXPECT_EQ(s.choice, 1);
}

TEST(AccessibilityAction, OnlyViewsInsideTheWindowAndTheirScrollViewsShow)
{
    SheetStage s;
    EXPECT_TRUE(s.onScreen("glow"));
    EXPECT_TRUE(s.onScreen("row0"));
    EXPECT_FALSE(s.onScreen("row19"));
    EXPECT_TRUE(s.onScreen("off"));
    s.host.setSize({300, 100}); // the window now ends inside the scroll view, above the button
    EXPECT_FALSE(s.onScreen("off"));
    EXPECT_TRUE(s.host.scrollIntoView(s.listed("row19").key));
    EXPECT_TRUE(s.onScreen("row19")) << "brought in by its scroll view";
}

// Actions named in words ride on the element they are written on, in the order written, whatever else it
// says of itself; a view shown without them offers none.
TEST(AccessibilityAction, NamedActionsAreListedInOrderOnTheirElementAndRun)
{
    std::vector<std::string> ran;
    bool withActions = true;
    ViewHost host(
        [&] {
            View card = Text("a line").padding(8).accessibilityElement(AccessibilityChildren::ignore);
            if (withActions) {
                card = card.accessibilityAction("put away", [&ran] { ran.push_back("put away"); })
                           .accessibilityLabel("a line")
                           .accessibilityAction("keep", [&ran] { ran.push_back("keep"); });
            }
            return VStack({card.accessibilityIdentifier("card"), Button("plain", [] {})});
        },
        std::make_shared<FakeTextEngine>());
    host.setSize({300, 200});
    const auto card = host.find(ViewQuery::byIdentifier("card"));
    ASSERT_TRUE(card);
    ASSERT_EQ(card->actions.size(), 2u);
    EXPECT_EQ(card->actions[0].name, "put away");
    EXPECT_EQ(card->actions[1].name, "keep");
    EXPECT_EQ(card->label, "a line");
    card->actions[0].perform();
    EXPECT_EQ(ran, std::vector<std::string>{"put away"});
    EXPECT_TRUE(host.find(ViewQuery::byText("plain"))->actions.empty());
    withActions = false;
    host.invalidate();
    host.update();
    EXPECT_TRUE(host.find(ViewQuery::byIdentifier("card"))->actions.empty());
}

// A view that asks to be announced is said once when it comes, not again while it stays (however often
// the window is built again), and again when it comes back.
TEST(AccessibilityAction, AnAnnouncementIsSaidOnceEachTimeItsViewComes)
{
    bool shown = false;
    int builds = 0;
    ViewHost host(
        [&] {
            ++builds;
            std::vector<View> rows{Text("sea")};
            if (shown)
                rows.push_back(
                    Text("toast").accessibilityAnnouncement("a milestone: " + std::string("first")));
            return VStack(rows);
        },
        std::make_shared<FakeTextEngine>());
    std::vector<std::string> told;
    auto listening = host.announced.subscribe([&told](const std::string& text) { told.push_back(text); });
    host.setSize({300, 200});
    host.update();
    EXPECT_TRUE(host.announcements().empty());
    shown = true;
    host.invalidate();
    host.update();
    for (int i = 0; i < 3; ++i) {
        host.invalidate();
        host.update();
    }
    EXPECT_GE(builds, 5);
    EXPECT_EQ(host.announcements(), std::vector<std::string>{"a milestone: first"});
    EXPECT_EQ(told, host.announcements()) << "the desktop layer is told each as it is said";
    shown = false;
    host.invalidate();
    host.update();
    shown = true;
    host.invalidate();
    host.update();
    EXPECT_EQ(host.announcements().size(), 2u);
    host.announce("");
    EXPECT_EQ(host.announcements().size(), 2u) << "nothing to say is not said";
}
