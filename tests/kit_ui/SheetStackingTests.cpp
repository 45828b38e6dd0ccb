// Sheets over a window: the window shows one sheet of its own at a time, a
// sheet asked meanwhile waits for it, and a sheet asked from inside a sheet
// stands over it and takes the input until it closes.
#include "kit/foundation/Published.hpp"
#include "kit/ui/Binding.hpp"
#include "kit/ui/Button.hpp"
#include "kit/ui/Stack.hpp"
#include "kit/ui/Text.hpp"
#include "kit/ui/ViewHost.hpp"
#include "kit_ui/FakeTextEngine.hpp"

#include <gtest/gtest.h>

#include <vector>

using namespace kit;

namespace {

// Two sheets of the window ("first", "second"), and one ("inner") that the
// first asks for from inside itself. Each has a button that Esc presses and
// that notes which sheet took the key.
struct SheetWindow {
    bool first = false, second = false, inner = false;
    std::vector<std::string> escapes;
    ViewHost host{[this] { return body(); }, std::make_shared<FakeTextEngine>()};

    SheetWindow()
    {
        host.setSize({600, 500});
        host.update();
    }
    Binding<bool> flag(bool& value)
    {
        return {[&value] { return value; },
                [this, &value](bool v) {
                    value = v;
                    host.invalidate();
                }};
    }
    View card(const std::string& name, bool& shown)
    {
        return VStack({Text(name + " sheet").accessibilityIdentifier(name),
                       Button("close " + name,
                              [this, name, &shown] {
                                  escapes.push_back(name);
                                  flag(shown).set(false);
                              })
                           .keyboardShortcut(KeyboardShortcut::cancelAction())})
            .frame(200, 120);
    }
    View body()
    {
        View firstContent =
            card("first", first).sheet(flag(inner), inner ? card("inner", inner) : EmptyView());
        return VStack({Text("window"), Text("a").sheet(flag(first), first ? firstContent : EmptyView()),
                       Text("b").sheet(flag(second), second ? card("second", second) : EmptyView())});
    }
    // Which sheets show now, by their texts.
    std::vector<std::string> showing()
    {
        host.update();
        std::vector<std::string> out;
        for (const char* name : {"first", "second", "inner"})
            if (host.find(ViewQuery::byIdentifier(name)))
                out.push_back(name);
        return out;
    }
    void set(bool& value, bool v)
    {
        value = v;
        host.invalidate();
        host.update();
    }
    void escape()
    {
        host.keyPressed(KeyEvent(Key::escape));
        host.update();
    }
};

using Names = std::vector<std::string>;

} // namespace

TEST(SheetStacking, ASheetAskedWhileAnotherShowsWaitsForItWhicheverComesFirstInTheWindow)
{
    struct Case {
        const char* name;
        bool secondFirst;
    };
    for (const Case c :
         {Case{"the later one below in the window", false}, Case{"the later one above", true}}) {
        SCOPED_TRACE(c.name);
        SheetWindow w;
        bool& earlier = c.secondFirst ? w.second : w.first;
        bool& later = c.secondFirst ? w.first : w.second;
        const std::string earlierName = c.secondFirst ? "second" : "first";
        const std::string laterName = c.secondFirst ? "first" : "second";
        w.set(earlier, true);
        w.set(later, true);
        EXPECT_EQ(w.showing(), Names{earlierName}) << "one sheet of the window at a time";
        w.escape();
        EXPECT_EQ(w.escapes, Names{earlierName}) << "the key went to the sheet that shows";
        EXPECT_EQ(w.showing(), Names{laterName}) << "the waiting one comes once the first has closed";
        EXPECT_TRUE(later) << "nothing asked for was dropped";
        w.escape();
        EXPECT_EQ(w.showing(), Names{});
    }
}

TEST(SheetStacking, TwoSheetsAskedAtOnceShowOneAfterTheOther)
{
    SheetWindow w;
    w.first = w.second = true;
    w.host.invalidate();
    EXPECT_EQ(w.showing(), Names{"first"});
    w.escape();
    EXPECT_EQ(w.showing(), Names{"second"});
}

TEST(SheetStacking, ASheetAskedFromInsideASheetStandsOverItAndTakesTheKeysUntilItCloses)
{
    SheetWindow w;
    w.set(w.first, true);
    w.set(w.inner, true);
    EXPECT_EQ(w.showing(), (Names{"first", "inner"})) << "the inner one shows with the sheet it came from";
    w.escape();
    EXPECT_EQ(w.escapes, Names{"inner"}) << "the inner sheet is in front";
    EXPECT_TRUE(w.first);
    EXPECT_EQ(w.showing(), Names{"first"});
    w.escape();
    EXPECT_EQ(w.escapes, (Names{"inner", "first"}));
    EXPECT_EQ(w.showing(), Names{});
}
