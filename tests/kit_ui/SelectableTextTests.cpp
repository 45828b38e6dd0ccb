// Read-only text that can be selected and copied: listed as text, selected by the pointer or Ctrl+A,
// copied by Ctrl+C, and never changed by typing.
#include "FakeTextEngine.hpp"

#include "kit/ui/Stack.hpp"
#include "kit/ui/Text.hpp"
#include "kit/ui/TextField.hpp"
#include "kit/ui/ViewHost.hpp"

#include <gtest/gtest.h>

using namespace kit;

namespace {

struct SelectableStage {
    std::vector<std::string> shortcuts; // keys the text let through to the window
    ViewHost host{
        [this] {
            return VStack(HAlign::leading, 8,
                          {SelectableText("abcdef").font(Font::system(10)).accessibilityIdentifier("log"),
                           Text("other")})
                .onKeyPress([this](const KeyEvent& key) {
                    shortcuts.push_back(key.text);
                    return true;
                });
        },
        std::make_shared<FakeTextEngine>()};
    SelectableStage()
    {
        host.setSize({200, 100});
        host.update();
    }
    ViewInfo log() { return *host.find(ViewQuery::byIdentifier("log")); }
    void click(Point p)
    {
        host.pointerPressed(p);
        host.pointerReleased(p);
        host.update();
    }
    void command(const char* key)
    {
        host.keyPressed(KeyEvent(Key::character, key, Modifiers{.command = true}));
    }
};

TEST(SelectableText, IsListedAsTextOfItsOwnSize)
{
    SelectableStage s;
    const ViewInfo log = s.log();
    EXPECT_EQ(log.role, Role::text);
    EXPECT_EQ(log.text, "abcdef");
    EXPECT_TRUE(s.host.find(ViewQuery::byText("abcdef")));
    EXPECT_NEAR(log.frame.width, 30, 0.5) << "six letters of half the size, not a field's width";
}

TEST(SelectableText, TheSelectionIsCopiedAndTypingChangesNothing)
{
    SelectableStage s;
    const Rect frame = s.log().frame;
    s.host.pasteboard().setText("before");
    s.command("c");
    EXPECT_EQ(s.host.pasteboard().text(), "before") << "nothing focused, nothing copied";

    // A click puts the caret at the start; Shift+Right three times selects the first three letters.
    s.click({frame.x + 0.5, frame.center().y});
    for (int i = 0; i < 3; ++i) {
        s.host.keyPressed(KeyEvent(Key::right, {}, Modifiers{.shift = true}));
    }
    s.command("c");
    EXPECT_EQ(s.host.pasteboard().text(), "abc");

    s.command("a");
    s.command("c");
    EXPECT_EQ(s.host.pasteboard().text(), "abcdef");

    // Typing, deleting, cutting and pasting leave the text as it is and go on to the window.
    s.host.keyPressed(KeyEvent(Key::character, "x"));
    s.host.keyPressed(KeyEvent(Key::backspace));
    s.command("x");
    s.command("v");
    s.host.insertText("typed");
    s.host.update();
    EXPECT_EQ(s.log().text, "abcdef");
    EXPECT_EQ(s.shortcuts, (std::vector<std::string>{"c", "x", "", "x", "v"}));
}

} // namespace
