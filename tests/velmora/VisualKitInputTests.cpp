// The visual kit used as a person uses it: real Qt pointer and key events
// through the desktop backend reach the controls inside a panel.
#include "kit/ui/Button.hpp"
#include "kit/ui/ScrollView.hpp"
#include "kit/ui/Stack.hpp"
#include "kit/ui/Text.hpp"
#include "kit_desktop/QtStage.hpp"
#include "velmora/ui/DazirPanel.hpp"
#include "velmora/ui/DazirTextField.hpp"
#include "velmora/ui/DazirTheme.hpp"

#include <gtest/gtest.h>

using namespace kit;
using kit_stage::QtStage;

namespace {

TEST(DazirPanelInput, ClicksTypingAndScrollsReachThePanelsContent)
{
    // Shared ownership lets the field's binding and the test look at one string, so the typed text
    // can be read back below.
    auto name = std::make_shared<std::string>();
    int saves = 0;
    QtStage stage(
        [&] {
            std::vector<View> rows;
            // Twenty rows of 26 points make 520 points of content in a 110-point viewport, so the
            // later wheel step of 80 is far from the end of the list.
            for (int i = 0; i < 20; ++i)
                rows.push_back(Text("第 " + std::to_string(i) + " 行").frame(240, 26));
            rows.front() = rows.front().accessibilityIdentifier("first-row");
            return velmora::dazirPanel(
                VStack(HAlign::leading, 12,
                       {View(velmora::DazirTextField{"名字", "写下名字", Binding<std::string>::box(name)})
                            .accessibilityIdentifier("name"),
                        Button("保存", [&] { ++saves; }).accessibilityIdentifier("save"),
                        ScrollView(VStack(rows, 0)).frame(260, 110)}));
        },
        {420, 420}, velmora::DazirTheme::ink());

    stage.click("save");
    EXPECT_EQ(saves, 1) << "the panel's edge took the click";

    const auto field = stage.host().find(ViewQuery::byRole(Role::textField));
    // An assertion that stops the test, because the result is dereferenced from the next line on.
    ASSERT_TRUE(field);
    stage.input->click(field->frame.center());
    EXPECT_EQ(stage.host().focusedKey(), field->key) << "a click into the field focuses it";
    stage.input->type("Ada");
    // The committed text must join what was typed, not replace it: "Ada" then "你好" gives "Ada你好".
    stage.input->commit("你好");
    EXPECT_EQ(*name, "Ada你好");

    // The position before the wheel is the reference; the row must move up by more than 40, half
    // of the 80 sent.
    const Rect before = stage.byId("first-row").frame;
    stage.input->wheel(before.center(), 0, 80);
    stage.settle();
    EXPECT_LT(stage.byId("first-row").frame.y, before.y - 40) << "the wheel scrolls the panel's list";
}

} // namespace
