// A picker's title, drawn beside the control or hidden: a hidden title takes no room and is not drawn,
// yet still names the picker to queries and assistive tools, in every picker style. Each picker is shown
// at its ideal size, so its width is what its parts ask for.
#include "FakeTextEngine.hpp"

#include "kit/ui/Controls.hpp"
#include "kit/ui/Stack.hpp"
#include "kit/ui/ViewHost.hpp"

#include <gtest/gtest.h>

using namespace kit;

namespace {

const std::vector<std::string> options{"ab", "cd", "ef"};

struct PickerStage {
    int chosen = 1;
    ViewHost host;

    explicit PickerStage(PickerStyle style)
        : host(
              [this, style] {
                  const Binding<int> selection{[this] { return chosen; }, [this](int i) { chosen = i; }};
                  return VStack(HAlign::leading, 12,
                                {PickerByIndex("title", selection, options, style, PickerLabel::hidden)
                                     .accessibilityIdentifier("hidden")
                                     .fixedSize(),
                                 PickerByIndex("title", selection, options, style, PickerLabel::visible)
                                     .accessibilityIdentifier("visible")
                                     .fixedSize(),
                                 PickerByIndex("", selection, options, style)
                                     .accessibilityIdentifier("bare")
                                     .fixedSize()});
              },
              std::make_shared<FakeTextEngine>())
    {
        host.setSize({400, 300});
        host.update();
    }
    ViewInfo picker(const std::string& id) { return *host.find(ViewQuery::byIdentifier(id)); }
    // The texts "title" listed inside `id`'s frame: the drawn title.
    int drawnTitles(const std::string& id)
    {
        const Rect frame = picker(id).frame;
        int found = 0;
        for (const auto& v : host.inspect()) {
            found += v.role == Role::text && v.label == "title" && frame.contains(v.frame.center());
        }
        return found;
    }
};

struct StyleCase {
    const char* name;
    PickerStyle style;
};

const StyleCase styles[] = {
    {"segmented", PickerStyle::segmented},
    {"menu", PickerStyle::menu},
    {"inline list", PickerStyle::inlineList},
};

TEST(PickerLabel, AHiddenTitleTakesNoRoomIsNotDrawnAndStillNamesThePicker)
{
    for (const auto& c : styles) {
        SCOPED_TRACE(c.name);
        PickerStage s(c.style);
        const ViewInfo hidden = s.picker("hidden");
        const ViewInfo visible = s.picker("visible");
        const ViewInfo bare = s.picker("bare");

        EXPECT_EQ(hidden.frame.width, bare.frame.width) << "the control alone";
        EXPECT_EQ(hidden.frame.height, bare.frame.height);
        EXPECT_NEAR(visible.frame.width, bare.frame.width + 10 + 5 * 6.5, 0.5) << "title, gap, control";
        EXPECT_EQ(s.drawnTitles("hidden"), 0);
        EXPECT_EQ(s.drawnTitles("visible"), 1);

        for (const auto* id : {"hidden", "visible"}) {
            const ViewInfo listed = s.picker(id);
            EXPECT_EQ(listed.role, Role::picker) << id;
            EXPECT_EQ(listed.label, "title") << id;
            EXPECT_EQ(listed.value, "cd") << id;
        }
        ViewQuery named = ViewQuery::byText("title");
        named.role = Role::picker;
        EXPECT_EQ(s.host.findAll(named).size(), 2u) << "found by its name, drawn or not";
    }
}

// Without its title the control starts where the picker does, and a click on a choice still chooses it.
TEST(PickerLabel, TheControlOfAHiddenTitleStartsAtThePickersEdgeAndStillChooses)
{
    PickerStage s(PickerStyle::segmented);
    const ViewInfo hidden = s.picker("hidden");
    const ViewInfo bare = s.picker("bare");
    ViewInfo choice;
    ViewInfo choiceBare;
    for (const auto& v : s.host.inspect()) {
        if (v.role == Role::button && v.label == "ef" && hidden.frame.contains(v.frame.center())) {
            choice = v;
        }
        if (v.role == Role::button && v.label == "ef" && bare.frame.contains(v.frame.center())) {
            choiceBare = v;
        }
    }
    ASSERT_GT(choice.frame.width, 0);
    EXPECT_EQ(choice.frame.x - hidden.frame.x, choiceBare.frame.x - bare.frame.x);
    s.host.pointerPressed(choice.frame.center());
    s.host.pointerReleased(choice.frame.center());
    s.host.update();
    EXPECT_EQ(s.chosen, 2);
    EXPECT_EQ(s.picker("hidden").value, "ef");
}

} // namespace
