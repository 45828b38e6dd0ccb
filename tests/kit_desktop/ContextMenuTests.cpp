// Context menus: a secondary click opens a real menu of items at the click,
// by real Qt pointer events and headless.
#include "kit/ui/ContextMenu.hpp"
#include "kit/ui/Graphics.hpp"
#include "kit/ui/Shape.hpp"
#include "kit/ui/Stack.hpp"
#include "kit/ui/Text.hpp"
#include "kit_desktop/QtStage.hpp"

#include <gtest/gtest.h>

using namespace kit;
using kit_stage::QtStage;

namespace {

// Exercises a card's context menu from opening to dismissal. A secondary press goes in, the stage
// settles or the host updates, and the outcome is read from the host's popover presentations and
// from a log that the menu items append to. Two tests drive a Qt stage with pointer and key
// events, and the last calls the host directly. The log is shared by reference between test and
// menu, so it has to outlive the stage or host.
constexpr std::uint16_t keyEscape = 53;

// The item actions hold a reference to log, so a test declares log before the stage or host that
// shows this view. The padding lies outside the card and leaves a margin where a click misses it.
View card(std::vector<std::string>& log, bool enabled = true)
{
    return ContextMenu(
               Shape::rectangle().fill(Color::white(0.1)).frame(200, 100).accessibilityIdentifier("card"),
               {{"Rename", [&log] { log.push_back("rename"); }},
                {"Delete", [&log] { log.push_back("delete"); }, true}})
        .disabled(!enabled)
        .padding(20);
}

} // namespace

TEST(ContextMenus, ASecondaryClickOpensTheMenuAtThePointerAndAnItemRunsOnce)
{
    std::vector<std::string> log;
    QtStage stage([&] { return card(log); }, {400, 320});
    EXPECT_FALSE(stage.host().find(ViewQuery::byText("Rename")));
    const Rect f = stage.byId("card").frame;
    // The point is well away from the card's corner, so a menu placed by the card's edge can be
    // told from one placed by the pointer.
    const Point at{f.x + 150, f.y + 30};
    stage.input->click(at, PointerButton::right);
    stage.settle();
    const auto menus = stage.host().popoverPresentations();
    ASSERT_EQ(menus.size(), 1u);
    // The menu opens beside the pointer, not at the card's edge.
    EXPECT_NEAR(menus.front().frame.midX(), at.x, menus.front().frame.width / 2 + 1);
    // A menu aligned with the card's top would be 30 off here and fail the limit of 24.
    EXPECT_LT(std::abs(menus.front().frame.y - at.y), 24);
    const auto rename = stage.host().find(ViewQuery::byText("Rename"));
    ASSERT_TRUE(rename);
    EXPECT_TRUE(log.empty()) << "opening runs nothing";
    stage.input->click(rename->frame.center());
    stage.settle();
    // Comparing the whole log also catches an action that runs twice.
    EXPECT_EQ(log, std::vector<std::string>{"rename"});
    EXPECT_TRUE(stage.host().popoverPresentations().empty()) << "choosing closes the menu";
}

TEST(ContextMenus, EscapeOrAClickElsewhereClosesWithoutRunningAnything)
{
    std::vector<std::string> log;
    QtStage stage([&] { return card(log); }, {400, 320});
    stage.input->click(stage.centre("card"), PointerButton::right);
    stage.settle();
    ASSERT_EQ(stage.host().popoverPresentations().size(), 1u);
    stage.input->key(keyEscape);
    stage.settle();
    EXPECT_TRUE(stage.host().popoverPresentations().empty());

    // Opening again shows that closing with Escape leaves the card able to present a second menu.
    stage.input->click(stage.centre("card"), PointerButton::right);
    stage.settle();
    ASSERT_EQ(stage.host().popoverPresentations().size(), 1u);
    stage.input->click({5, 5});
    stage.settle();
    EXPECT_TRUE(stage.host().popoverPresentations().empty());
    EXPECT_TRUE(log.empty());
    // A primary click on the card opens nothing.
    stage.click("card");
    stage.settle();
    EXPECT_TRUE(stage.host().popoverPresentations().empty());
}

TEST(ContextMenus, HeadlessSecondaryPressesOpenItAndDisabledContentOpensNone)
{
    std::vector<std::string> log;
    // The build lambda reads this flag by reference, so each rebuild sees its current value.
    bool enabled = false;
    ViewHost host([&] { return card(log, enabled); }, Graphics::textEngine());
    host.setSize({400, 320});
    const Point centre = host.find(ViewQuery::byIdentifier("card"))->frame.center();
    host.secondaryPressed(centre);
    host.update();
    EXPECT_TRUE(host.popoverPresentations().empty());
    enabled = true;
    // A plain bool tells the host nothing when it changes, so the rebuild has to be requested
    // before the next press.
    host.invalidate();
    host.update();
    host.secondaryPressed(centre);
    host.update();
    ASSERT_EQ(host.popoverPresentations().size(), 1u);
    EXPECT_TRUE(host.press(*host.find(ViewQuery::byText("Delete"))));
    EXPECT_EQ(log, std::vector<std::string>{"delete"});
}
