// A question asked from inside a sheet: the alert stands in front of the sheet that asked it, so its
// buttons take the clicks and Escape answers it rather than closing the sheet behind.
#include "FakeTextEngine.hpp"

#include "kit/ui/Button.hpp"
#include "kit/ui/Presentation.hpp"
#include "kit/ui/Stack.hpp"
#include "kit/ui/Text.hpp"
#include "kit/ui/ViewHost.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using namespace kit;

namespace {

// State shared between a test and the views. The host's closures hold the same shared_ptr, so a
// test sees what a button changed and the flags live as long as either side needs them.
struct Flags {
    bool sheet = true;
    bool asking = false;
    std::vector<std::string> log;
};

// Makes a two-way binding to one of the flags, chosen by member pointer. Both closures copy the
// shared_ptr, so the binding stays valid after the caller's reference is gone.
Binding<bool> bind(const std::shared_ptr<Flags>& flags, bool Flags::*member)
{
    return {[flags, member] { return (*flags).*member; }, [flags, member](bool v) { (*flags).*member = v; }};
}

std::unique_ptr<ViewHost> sheetAskingAQuestion(const std::shared_ptr<Flags>& flags)
{
    auto host = std::make_unique<ViewHost>(
        [flags] {
            // The alert is attached to the sheet's content, not to the window, which makes it a
            // presentation inside a presentation. Close holds the cancel shortcut, so while the
            // question is up two things could answer Escape. The alert's buttons just write to the
            // log; clearing `asking` is left to the alert.
            const View content =
                VStack(
                    {Button("Close", [flags] { flags->sheet = false; })
                         .keyboardShortcut(KeyboardShortcut::cancelAction())
                         .accessibilityIdentifier("close"),
                     Button("Remove", [flags] { flags->asking = true; }).accessibilityIdentifier("remove")})
                    .frame(200, 120)
                    .alert("Remove it?", bind(flags, &Flags::asking),
                           {{"Keep", AlertButton::Role::cancel, [flags] { flags->log.push_back("keep"); }},
                            {"Remove", AlertButton::Role::destructive,
                             [flags] { flags->log.push_back("remove"); }}});
            return Text("window").frame(400, 400).sheet(bind(flags, &Flags::sheet), content);
        },
        std::make_shared<FakeTextEngine>());
    host->setSize({400, 400});
    return host;
}

// The sheet and the alert each have a button titled "Remove", so a title alone is ambiguous. This
// takes the first match that is a button with its centre inside the alert's frame, and returns
// nothing when no alert is up.
std::optional<ViewInfo> alertButton(ViewHost& host, const std::string& title)
{
    const auto alert = host.find(ViewQuery::byRole(Role::alert));
    if (!alert) {
        return std::nullopt;
    }
    for (const auto& view : host.findAll(ViewQuery::byText(title))) {
        if (view.role == Role::button && alert->frame.contains(view.frame.center())) {
            return view;
        }
    }
    return std::nullopt;
}

TEST(NestedPresentation, EscapeAnswersTheAlertAskedInsideASheetAndLeavesTheSheetOpen)
{
    auto flags = std::make_shared<Flags>();
    auto owned = sheetAskingAQuestion(flags);
    ViewHost& host = *owned;
    host.press(*host.find(ViewQuery::byIdentifier("remove")));
    // The press sets only the flag; the alert appears when this update rebuilds the sheet's
    // content.
    host.update();
    ASSERT_TRUE(flags->asking);
    ASSERT_TRUE(host.find(ViewQuery::byRole(Role::alert)));

    host.keyPressed({Key::escape, {}, {}});
    host.update();
    EXPECT_FALSE(flags->asking);
    EXPECT_TRUE(flags->sheet) << "the sheet's own cancel shortcut stays behind the question";
    // Escape runs the action of the button with the cancel role. Comparing the whole log also
    // shows that it ran once and that "remove" did not run.
    EXPECT_EQ(flags->log, std::vector<std::string>{"keep"});

    // With the question gone, Escape is the sheet's again.
    host.keyPressed({Key::escape, {}, {}});
    host.update();
    EXPECT_FALSE(flags->sheet);
}

TEST(NestedPresentation, TheAlertAskedInsideASheetTakesTheClicks)
{
    auto flags = std::make_shared<Flags>();
    auto owned = sheetAskingAQuestion(flags);
    ViewHost& host = *owned;
    host.press(*host.find(ViewQuery::byIdentifier("remove")));
    host.update();
    const auto remove = alertButton(host, "Remove");
    ASSERT_TRUE(remove);
    host.press(*remove);
    host.update();
    // Exactly one entry: closing the alert through this button must not run the cancel action as
    // well.
    EXPECT_EQ(flags->log, std::vector<std::string>{"remove"});
    EXPECT_FALSE(flags->asking);
    // The click is used up by the alert, and answering the question does not dismiss the sheet it
    // came from.
    EXPECT_TRUE(flags->sheet);
}

} // namespace
