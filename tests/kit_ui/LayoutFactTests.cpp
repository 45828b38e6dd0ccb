// The facts a laid-out window keeps of what it does not show as written: texts
// elided or broken inside a word by the real text engine, and views that lie
// outside the window or a clip with no scroll view to reach them.
#include "kit/ui/Button.hpp"
#include "kit/ui/Graphics.hpp"
#include "kit/ui/Presentation.hpp"
#include "kit/ui/ScrollView.hpp"
#include "kit/ui/Shape.hpp"
#include "kit/ui/Stack.hpp"
#include "kit/ui/Text.hpp"
#include "kit/ui/TextField.hpp"
#include "kit/ui/ViewHost.hpp"
#include "kit/ui/qt/QtTextEngine.hpp"

#include <gtest/gtest.h>

#include <functional>

using namespace kit;

namespace {

std::vector<LayoutFact> factsOf(std::function<View()> root, Size size = {400, 300})
{
    qt::ensureGuiApplication();
    ViewHost host(std::move(root), Graphics::textEngine());
    host.setSize(size);
    return host.layoutFacts();
}

std::string kinds(const std::vector<LayoutFact>& facts)
{
    std::string out;
    for (const auto& f : facts)
        out += std::string(out.empty() ? "" : ", ") + toString(f.kind) + (f.allowed ? " (allowed)" : "");
    return out;
}

} // namespace

// Each text laid out into a width: what the engine did to it, as the facts say.
TEST(LayoutFacts, TheTextEngineTellsWhenItElidesOrBreaksAWord)
{
    struct Case {
        const char* what;
        std::function<View()> root;
        const char* expected;
    };
    const Font font = Font::system(14);
    const Case cases[] = {
        {"an English sentence wraps between its words",
         [font] {
             return Text("Start today's one thing before the tide turns").font(font).frame(120, std::nullopt);
         },
         ""},
        {"a Chinese sentence wraps between its characters",
         [font] { return Text("建立本次基线，然后慢慢开始今天的一件事").font(font).frame(90, std::nullopt); },
         ""},
        {"a word longer than its width breaks inside",
         [font] { return Text("Sometimes").font(font).frame(36, std::nullopt); }, "word broken"},
        {"a Latin word inside Chinese text breaks inside",
         [font] { return Text("声音Sometimes").font(font).frame(50, std::nullopt); }, "word broken"},
        {"one line too narrow is elided",
         [font] { return Text("建立本次基线").font(font).lineLimit(1).frame(50, std::nullopt); }, "elided"},
        {"a fixed height cuts the lines below",
         [font] { return Text("one two three four five six seven eight").font(font).frame(60, 20); },
         "elided"},
        {"a row of the user's own words may be elided",
         [font] {
             return Text("finish the first part of the proposal")
                 .font(font)
                 .lineLimit(1)
                 .frame(80, std::nullopt)
                 .elisionAllowed();
         },
         "elided (allowed)"},
        {"a text that fits says nothing",
         [font] { return Text("Sound of the waves").font(font).lineLimit(1).frame(200, std::nullopt); }, ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(kinds(factsOf(c.root)), c.expected) << c.what;
}

// A control the window or a clip cuts is out of reach unless a scroll view can bring it in; a sheet
// wider than the window keeps what sticks out of its card out of reach.
TEST(LayoutFacts, AViewOutsideItsWindowOrClipIsOutOfReachUnlessAScrollViewReachesIt)
{
    const auto column = [] {
        std::vector<View> rows;
        for (int i = 0; i < 12; ++i)
            rows.push_back(Text("row " + std::to_string(i)).frame(100, 30));
        rows.push_back(Button("Close", [] {}).accessibilityIdentifier("close"));
        return VStack(rows, 0);
    };
    const auto onlyFact = [](const std::vector<LayoutFact>& facts) {
        return facts.size() == 1 ? facts.front() : LayoutFact{};
    };

    const auto clipped = factsOf([&] { return column().frame(200, 150, Alignment::top()).clipped(); });
    EXPECT_EQ(clipped.size(), 8u) << describeFaults(clipped) << "rows 5 to 11 and the button are cut";
    EXPECT_EQ(clipped.back().identifier, "close");
    EXPECT_EQ(clipped.back().text, "Close");
    EXPECT_EQ(clipped.back().kind, LayoutFact::Kind::outOfReach);

    const auto scrolled = factsOf([&] { return ScrollView(column()).frame(200, 150); });
    EXPECT_TRUE(scrolled.empty()) << describeFaults(scrolled);

    const auto sideways = onlyFact(factsOf([&] {
        return ScrollView(
                   HStack({Text("a").frame(180, 20), Button("Far", [] {}).accessibilityIdentifier("far")}))
            .frame(200, 150);
    }));
    EXPECT_EQ(sideways.identifier, "far") << "a vertical scroll view does not reach across";

    const auto sheet = factsOf(
        [] {
            return Text("window").sheet({[] { return true; }, [](bool) {}},
                                        HStack({Text("Footprints").frame(420, 40), Button("Close", [] {})}));
        },
        {400, 300});
    ASSERT_EQ(sheet.size(), 1u) << describeFaults(sheet);
    EXPECT_EQ(sheet.front().text, "Close");
}

// A scroll view that shows its bar draws it over the right edge of content wider than the room it keeps
// beside its bar: a field reaching that edge is crowded by it, unless the scroll view hides its bars or
// has nowhere to scroll.
TEST(LayoutFacts, AScrollBarOverAControlIsTold)
{
    const auto form = [](int rows) {
        std::vector<View> column;
        for (int i = 0; i < rows; ++i)
            column.push_back(TextField("note", Binding<std::string>::constant("")).frame(200, 40));
        return VStack(column, 8);
    };
    const auto crowded = factsOf([&] { return ScrollView(form(8)).frame(200, 150); });
    ASSERT_FALSE(crowded.empty()) << "eight fields of 40 points scroll in 150";
    EXPECT_EQ(crowded.front().kind, LayoutFact::Kind::underScrollBar) << describeFaults(crowded);
    EXPECT_GE(crowded.front().shown.x, crowded.front().frame.x);

    const auto hidden = factsOf([&] {
        return ScrollView(form(8)).scrollIndicators(ScrollIndicatorVisibility::hidden).frame(200, 150);
    });
    EXPECT_TRUE(hidden.empty()) << describeFaults(hidden);
    const auto fits = factsOf([&] { return ScrollView(form(2)).frame(200, 150); });
    EXPECT_TRUE(fits.empty()) << describeFaults(fits);
}

// Texts of one layer drawn over each other crowd each other out, unless one lies over the other on
// purpose or belongs to a layer that covers the window (a sheet); a text meant for one line that wraps
// is told too.
TEST(LayoutFacts, TextsDrawnOverEachOtherAndWrappedSingleLinesAreTold)
{
    struct Case {
        const char* what;
        std::function<View()> root;
        const char* expected;
    };
    const auto caption = [] { return Text("The world is quiet").frame(160, 20, Alignment::leading()); };
    const Case cases[] = {
        {"a card laid over a caption",
         [&] {
             return ZStack({caption(), Text("Milestone reached")});
         },
         "overlap"},
        {"a button's title laid over a caption",
         [&] {
             return ZStack({caption(), Button("Start today's one thing", [] {})});
         },
         "overlap"},
        {"a text moved down onto the next line",
         [&] {
             return VStack({caption(), Text("Second line").offset(0, -12)}, 0);
         },
         "overlap"},
        {"a column of texts",
         [&] {
             return VStack({caption(), Text("Second line"), Text("Third")}, 0);
         },
         ""},
        {"a cover that means to lie over the caption",
         [&] {
             return ZStack({caption(), Text("Resting").overlayIntended()});
         },
         ""},
        {"a faded-out card",
         [&] {
             return ZStack({caption(), Text("Milestone reached").opacity(0)});
         },
         ""},
        {"a card scrolled below its scroll view's frame",
         [&] {
             return ZStack(
                 {caption(),
                  ScrollView(VStack({Text("").frame(100, 60), Text("Below the frame")}, 0)).frame(200, 30)},
                 Alignment::topLeading());
         },
         ""},
        {"a sheet over the window's texts",
         [&] {
             return caption().sheet({[] { return true; }, [](bool) {}}, Text("The world is quiet"));
         },
         ""},
        {"a pill's caption meant for one line wraps",
         [] { return Text("This moment · no need to hurry").frame(90, std::nullopt).singleLineIntended(); },
         "wrapped"},
        {"a caption meant for one line that fits",
         [] { return Text("This moment").frame(200, std::nullopt).singleLineIntended(); }, ""},
        {"a paragraph that may wrap",
         [] { return Text("This moment · no need to hurry").frame(90, std::nullopt); }, ""},
    };
    for (const Case& c : cases) {
        const auto facts = factsOf(c.root);
        EXPECT_EQ(kinds(facts), c.expected) << c.what << "\n" << describeFaults(facts);
    }
}

// A line of the window that a sheet's bottom edge slices across shows its lower half under the card, as if
// through it. A text wholly under a sheet or beside it, one a side edge cuts, and one under an alert are
// no fault.
TEST(LayoutFacts, ALineSlicedByASheetsBottomEdgeIsTold)
{
    struct Case {
        const char* what;
        std::function<View()> root;
        const char* expected;
        const char* text;
    };
    const Binding<bool> shown{[] { return true; }, [](bool) {}};
    const auto caption = [] {
        return VStack({Spacer(), Text("This moment").frame(160, 20, Alignment::leading())}, 0);
    };
    const Case cases[] = {
        {"a sheet whose bottom edge runs through the window's caption",
         [&] { return caption().sheet(shown, Text("sheet").frame(300, 290)); }, "cut by a sheet",
         "This moment"},
        {"a sheet whose side edges cut a line of the window",
         [&] {
             return Text("This moment is as wide as the window")
                 .frame(400, 20)
                 .sheet(shown, Text("sheet").frame(300, 200));
         },
         "", ""},
        {"a sheet that ends above the window's caption",
         [&] { return caption().sheet(shown, Text("sheet").frame(300, 200)); }, "", ""},
        {"an alert across the window's caption",
         [&] { return Text("This moment").frame(400, 20).alert("Saved", shown, {}, "This moment is kept"); },
         "", ""},
    };
    for (const Case& c : cases) {
        const auto facts = factsOf(c.root);
        EXPECT_EQ(kinds(facts), c.expected) << c.what << "\n" << describeFaults(facts);
        if (facts.size() == 1)
            EXPECT_EQ(facts.front().text, c.text) << c.what;
    }
}

// A control past the side edge of a view that scrolls sideways is within reach, but only by scrolling
// across, which a person seldom thinks to do: a sheet wider than its window hides its close button so.
// One inside the width, one below a scroll view that scrolls only up and down, and one in a strip meant
// to scroll sideways are no fault.
TEST(LayoutFacts, AControlReachedOnlyBySidewaysScrollingIsTold)
{
    struct Case {
        const char* what;
        std::function<View()> root;
        const char* expected;
        const char* text;
    };
    const Binding<bool> shown{[] { return true; }, [](bool) {}};
    const auto row = [](double before) {
        return HStack({Shape::rectangle().fill(Color::white(0.2)).frame(before, 20), Button("Close", [] {})},
                      8);
    };
    const auto column = [] {
        std::vector<View> rows;
        for (int i = 0; i < 12; ++i)
            rows.push_back(Shape::rectangle().fill(Color::white(0.2)).frame(100, 30));
        rows.push_back(Button("Close", [] {}));
        return VStack(rows, 0);
    };
    const Case cases[] = {
        {"a sheet that scrolls sideways, its close button past its card's width",
         [&] { return Text("window").sheet(shown, ScrollView(row(420), Axis::horizontal).frame(300, 200)); },
         "only sideways", "Close"},
        {"a close button half past a sideways scroll view's edge",
         [&] { return ScrollView(row(170), Axis::horizontal).frame(200, 150); }, "only sideways", "Close"},
        {"a close button inside a sideways scroll view's width",
         [&] { return ScrollView(row(100), Axis::horizontal).frame(200, 150); }, "", ""},
        {"a close button below a scroll view that scrolls only up and down",
         [&] { return ScrollView(column()).frame(200, 150); }, "", ""},
        {"a close button at the end of a strip that scrolls sideways by design",
         [&] { return ScrollView(row(420), Axis::horizontal).sidewaysScrollIntended().frame(300, 150); },
         "only sideways (allowed)", "Close"},
    };
    for (const Case& c : cases) {
        const auto facts = factsOf(c.root);
        EXPECT_EQ(kinds(facts), c.expected) << c.what << "\n" << describeFaults(facts);
        if (facts.size() == 1)
            EXPECT_EQ(facts.front().text, c.text) << c.what;
    }
}
