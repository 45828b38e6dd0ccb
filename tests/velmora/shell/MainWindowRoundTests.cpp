// The program's main window: a task is typed, a round starts from the idle panel through the intent
// sheet and is paused, all through pointer and key events on the headless desktop.
#include "DashboardHarness.hpp"

#include "kit/ui/Button.hpp"
#include "kit/ui/Graphics.hpp"
#include "velmora/l10n/AppLocalization.hpp"

#include <algorithm>
#include <filesystem>
#include <gtest/gtest.h>
#include "TestPaths.hpp"

using namespace velmora;
using shell_test::DashboardHarness;
using tessavin::SessionPhase;

namespace {

// Adds lookups and clicks by text or identifier to the dashboard harness. A step finds a view,
// then clicks the middle of its frame, so the tests go through the same pointer path as a person.
struct RoundWindow : DashboardHarness {

    // Updates first, so the answer reflects the latest model change; empty when no view shows the
    // text, which the tests also use to prove that a panel is gone.
    std::optional<kit::ViewInfo> findText(const std::string& text)
    {
        update();
        return host().find(kit::ViewQuery::byText(text));
    }
    // The pointer moves over the view before the click because the chrome shows on pointer
    // activity. The frame is the one found earlier, so look the view up again after anything that
    // moves it.
    void clickView(const kit::ViewInfo& view)
    {
        update();
        host().pointerMoved(view.frame.center());
        click(view.frame.center());
    }
    // A missing view fails the test but returns only from this helper, so callers check the state
    // the click should have led to.
    void clickText(const std::string& text)
    {
        const auto view = findText(text);
        ASSERT_TRUE(view) << text;
        clickView(*view);
    }
    // Identifiers don't change with the language, which lets the picture test below click the same
    // controls in Chinese and English.
    void clickId(const std::string& id)
    {
        const auto view = find(id);
        ASSERT_TRUE(view) << id;
        clickView(*view);
    }
    SessionPhase phase() { return model->snapshot.get().phase; }
};

// The same folder as the other main window pictures; the "round-" prefix on the names keeps the
// two sets apart.
std::filesystem::path roundPictureFolder()
{
    const auto folder = std::filesystem::path(SORELLE_TEST_OUTPUT) / "main-window";
    std::filesystem::create_directories(folder);
    return folder;
}

void shootRound(DashboardHarness& h, const std::string& name)
{
    h.update();
    auto image = h.window().render(1);
    ASSERT_TRUE(image);
    // Rendered at scale 1, a point is a pixel, so this catches a caller that forgot to resize the
    // window to 1360 wide.
    EXPECT_EQ(image->width(), 1360);
    const auto path = roundPictureFolder() / (name + ".png");
    ASSERT_TRUE(kit::Graphics::writePNG(*image, path.string())) << path;
}

} // namespace

TEST(MainWindowRound, TypedTaskStartsFromTheIdlePanelAndPauses)
{
    RoundWindow w;
    w.resize({1360, 860});
    ASSERT_EQ(w.phase(), SessionPhase::idle);
    EXPECT_FALSE(w.findText("此刻，留给一件事")) << "the resting window shows only the status line";
    w.clickId("shellStatusLine");
    EXPECT_TRUE(w.findText("此刻，留给一件事")) << "the idle panel shows in the session column";
    EXPECT_TRUE(w.find("sessionColumn"));

    // Found by role alone, so this relies on the task field being the text field on show; the same
    // lookup later proves the list absent while working and back while paused.
    const auto field = w.host().find(kit::ViewQuery::byRole(kit::Role::textField));
    ASSERT_TRUE(field) << "today's task list sits under the idle panel";
    w.clickView(*field);
    // The spaces at both ends are deliberate: the draft keeps them as typed, while the task made
    // from it is titled "写周报" without them.
    w.host().insertText("  写周报 ");
    EXPECT_EQ(w.dashboard().state().taskDraft, "  写周报 ") << "the draft lives in the window's own state";
    w.host().keyPressed(kit::KeyEvent(kit::Key::enter));
    w.update();
    // An ASSERT, because the next line reads the first task and would run past an empty list.
    ASSERT_EQ(w.model->snapshot.get().tasks.size(), 1u);
    EXPECT_EQ(w.model->snapshot.get().tasks[0].title, "写周报");
    EXPECT_EQ(w.dashboard().state().taskDraft, "");

    // This button only opens the sheet; the phase changes once confirmStart is clicked.
    w.clickId("startSession");
    ASSERT_TRUE(w.model->showIntent.get());
    w.clickId("confirmStart"); // the intent sheet, filled from today's first open task
    ASSERT_EQ(w.phase(), SessionPhase::working);
    EXPECT_FALSE(w.findText("此刻，留给一件事"));
    EXPECT_TRUE(w.find("shellWorkLine")) << "a round folds the window to its work line";
    w.clickId("shellWorkLine");
    EXPECT_TRUE(w.findText("暂停这一轮")) << "the working panel replaces the idle panel";
    EXPECT_FALSE(w.host().find(kit::ViewQuery::byRole(kit::Role::textField))) << "no task list while working";
    shootRound(w, "round-working-1360x860");

    w.clickText("暂停这一轮");
    ASSERT_EQ(w.phase(), SessionPhase::paused);
    EXPECT_TRUE(w.findText("已经替你留住这里"));
    EXPECT_TRUE(w.findText("继续这一轮"));
    EXPECT_TRUE(w.host().find(kit::ViewQuery::byRole(kit::Role::textField)))
        << "the list is back while paused";
    shootRound(w, "round-paused-1360x860");

    w.clickText("继续这一轮");
    EXPECT_EQ(w.phase(), SessionPhase::working);
}

TEST(MainWindowRound, ExpandingFromTheStatusLineOpensThePanelInASmallWindow)
{
    RoundWindow w;
    w.resize({700, 500});
    EXPECT_FALSE(w.findText("此刻，留给一件事")) << "a compact window folds the panel";
    w.clickId("shellStatusLine");
    // The click sets the window's own expanded state, and that is what unfolds the panel at this
    // size.
    EXPECT_TRUE(w.dashboard().state().expanded);
    EXPECT_TRUE(w.findText("此刻，留给一件事"));
}

TEST(MainWindowRound, PicturesInBothLanguages)
{
    for (const char* locale : {"zh_CN.UTF-8", "en_US.UTF-8"}) {
        RoundWindow w;
        // Declared inside the loop and after the window, so it ends before the window does and
        // each locale gets its own.
        kit_harness::Language language{locale, L10n::catalog()};
        // The window reads the language at its next evaluation.
        w.dashboard().changed.emit();
        w.resize({1360, 860});
        w.clickId("shellStatusLine");
        // The first two letters name the language: "en_US.UTF-8" gives "round-idle-en-1360x860".
        const std::string tag = std::string(locale).substr(0, 2);
        shootRound(w, "round-idle-" + tag + "-1360x860");
        // Starts the round on the model, skipping the sheet, since only the working panel's
        // picture matters here. The status line then gives way to the work line, hence the other
        // identifier below.
        w.model->start("写周报", "", "", 25, std::nullopt);
        w.clickId("shellWorkLine");
        shootRound(w, "round-working-" + tag + "-1360x860");
    }
}
