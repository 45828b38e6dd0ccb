// Sheets, alerts and confirmation dialogs over a window, file panels with a
// scripted answer, and the window's close requests and key changes.
#include "support/doubles/HeadlessBackend.hpp"
#include "support/doubles/ScriptedFilePanels.hpp"
#include "kit/ui/Button.hpp"
#include "kit/ui/Component.hpp"
#include "kit/ui/Presentation.hpp"
#include "kit/ui/Stack.hpp"
#include "kit/ui/Text.hpp"
#include "kit/ui/TextField.hpp"
#include "kit_desktop/QtStage.hpp"

#include <gtest/gtest.h>

using namespace kit;
using kit_stage::QtStage;

namespace {

// The binding holds a reference, so the bool must outlive the stage. The tests declare it before
// the stage, which is therefore destroyed first.
Binding<bool> bind(bool& v)
{
    return {[&v] { return v; }, [&v](bool n) { v = n; }};
}

TEST(QtPresentation, AnAlertTakesTheInputAndAnswersByRoleReturnAndEscape)
{
    bool asking = false;
    std::vector<std::string> log;
    QtStage stage(
        [&] {
            // Opening the alert is logged too, so a click that got through to this button would
            // show up as an extra "ask".
            return Button("Clear history",
                          [&] {
                              asking = true;
                              log.push_back("ask");
                          })
                .frame(160, 40)
                .accessibilityIdentifier("clear")
                .alert("Clear the history?", bind(asking),
                       {{"Keep", AlertButton::Role::normal, [&] { log.push_back("keep"); }},
                        {"Clear", AlertButton::Role::destructive, [&] { log.push_back("clear"); }},
                        {"Cancel", AlertButton::Role::cancel, [&] { log.push_back("cancel"); }}},
                       "This cannot be undone.");
        },
        {420, 320});
    // Taken before the alert opens, so the later click aims at the button's place in the uncovered
    // window.
    const Point behind = stage.centre("clear");
    stage.click("clear");
    ASSERT_TRUE(stage.host().find(ViewQuery::byRole(Role::alert)));
    stage.input->click(behind); // the window behind takes no clicks
    // Keep is the only button with the normal role. Its answer must also close the alert, or the
    // next click on "clear" would be blocked like the one before.
    stage.input->key(36);       // Return: the first plain button
    stage.click("clear");
    stage.input->key(53); // Escape: the cancel button
    stage.click("clear");
    // The destructive choice is reached by pointer here, through its visible title, as the two
    // keys pressed above answer with the other roles.
    stage.input->click(stage.host().find(ViewQuery::byText("Clear"))->frame.center());
    stage.settle();
    EXPECT_FALSE(stage.host().find(ViewQuery::byRole(Role::alert)));
    // Three rounds of one "ask" and one answer: this order also proves that the blocked click
    // logged nothing.
    EXPECT_EQ(log, (std::vector<std::string>{"ask", "keep", "ask", "cancel", "ask", "clear"}));
}

TEST(QtPresentation, ASheetHangsFromTheTopTakesFocusAndDismissesItself)
{
    bool editing = false;
    // Shared ownership lets the sheet's builder keep the string by value while the test reads what
    // was typed into it.
    auto name = std::make_shared<std::string>();
    int behindPresses = 0;
    QtStage stage(
        [&] {
            // The dismiss action comes from the environment the sheet is built in, so the sheet
            // needs no access to the flag that presents it.
            View sheet = Component("NameSheet", [name](ViewContext& ctx) {
                auto dismiss = dismissAction(ctx.environment());
                return VStack({TextField("Name", Binding<std::string>::box(name)).frame(200, std::nullopt),
                               Button("Done", dismiss).accessibilityIdentifier("done")},
                              12)
                    .padding(20);
            });
            return VStack({Button("Edit", [&] { editing = true; }).accessibilityIdentifier("edit"),
                           Button("Behind", [&] { ++behindPresses; }).accessibilityIdentifier("behind")})
                .frame(400, 300)
                .sheet(bind(editing), sheet);
        },
        {400, 300});
    // The same point is clicked twice, once under the sheet and once after it has gone, so only
    // the sheet can explain the different result.
    const Point behind = stage.centre("behind");
    stage.click("edit");
    const auto card = stage.host().find(ViewQuery::byRole(Role::sheet));
    ASSERT_TRUE(card);
    EXPECT_EQ(card->frame.y, 0);
    // Half of the window's width of 400, with a tolerance of 1 for rounding.
    EXPECT_NEAR(card->frame.midX(), 200, 1);
    // The field is 200 wide and the padding adds 20 on each side, so about 240 is expected, well
    // below the window's 400.
    EXPECT_LT(card->frame.width, 300) << "sized to its content";
    stage.input->click(behind);
    EXPECT_EQ(behindPresses, 0);
    // Nothing has been focused before this, so the typed text arrives only if Tab moves the focus
    // into the sheet.
    stage.input->key(48); // Tab reaches the sheet's field, not the window's
    stage.input->type("Ada");
    EXPECT_EQ(*name, "Ada");
    stage.click("done");
    stage.settle();
    // Dismissing has to write false back through the binding as well as remove the sheet; a flag
    // left true would present it again.
    EXPECT_FALSE(editing);
    EXPECT_FALSE(stage.host().find(ViewQuery::byRole(Role::sheet)));
    stage.input->click(behind);
    EXPECT_EQ(behindPresses, 1);
}

TEST(QtPresentation, CloseRequestsMayBeRefusedAndKeyChangesAreReported)
{
    QtStage stage([] { return Text("main"); }, {200, 100});
    // The stage has a single window, so closing it is already the case of the last window.
    stage.app->backend().setQuitsWhenLastWindowCloses(false); // as with a tray to live in
    bool allow = false;
    std::vector<bool> key;
    // The handler reads the flag at each request, so one handler first refuses and later accepts.
    stage.window->setCloseRequestHandler([&] { return allow; });
    stage.window->setKeyObserver([&](bool k) { key.push_back(k); });
    stage.input->requestClose();
    EXPECT_TRUE(stage.window->isVisible()) << "refused";
    allow = true;
    stage.input->requestClose();
    EXPECT_FALSE(stage.window->isVisible());
    // The window stays in the registry under its number after closing, so the stage's pointer to
    // it remains valid for the steps below.
    EXPECT_NE(stage.app->registry().byNumber(stage.window->number()), nullptr) << "closed, not destroyed";
    stage.input->activate(true);
    stage.input->activate(false);
    // The whole record is compared, so neither the refused nor the accepted close may have
    // reported a key change.
    EXPECT_EQ(key, (std::vector<bool>{true, false}));
}

TEST(FilePanels, AHeadlessBackendAnswersFromItsScript)
{
    Application app(std::make_unique<HeadlessBackend>(std::vector<Rect>{{0, 0, 800, 600}}));
    // A cast to a reference throws when the backend's panels are of another type, so the test
    // stops here instead of scripting the wrong object.
    auto& panels = dynamic_cast<ScriptedFilePanels&>(app.filePanels());
    panels.answerOpen({"/tmp/a.json", "/tmp/b.json"});
    // One save answer for the two save calls below: the first uses it up and the second finds
    // none.
    panels.answerSave("/tmp/out.json");
    std::vector<std::filesystem::path> opened;
    // Starts with a value, so that ending up empty proves the callback ran with no path; saved
    // starts empty for the opposite reason.
    std::optional<std::filesystem::path> saved, cancelled = "/x";
    // The callbacks write to locals that are checked without running an event loop, so the
    // scripted panels must answer within the call.
    app.filePanels().runOpen(std::nullopt, {"Import", {"json"}, true, false, std::nullopt},
                             [&](std::vector<std::filesystem::path> p) { opened = std::move(p); });
    app.filePanels().runSave(1, {"Export", "history.json", {"json"}, std::nullopt},
                             [&](std::optional<std::filesystem::path> p) { saved = std::move(p); });
    app.filePanels().runSave(1, {"Again", "x.json", {}, std::nullopt},
                             [&](std::optional<std::filesystem::path> p) { cancelled = std::move(p); });
    EXPECT_EQ(opened.size(), 2u);
    EXPECT_EQ(saved, std::filesystem::path("/tmp/out.json"));
    EXPECT_EQ(cancelled, std::nullopt) << "no scripted answer: cancelled";
    // The cancelled request is recorded as well, which makes two. The check must stop the test on
    // failure because the next line indexes the list.
    ASSERT_EQ(panels.saveRequests().size(), 2u);
    EXPECT_EQ(panels.saveRequests()[0].suggestedName, "history.json");
    EXPECT_EQ(panels.openRequests()[0].extensions, std::vector<std::string>{"json"});
}

} // namespace
