/*
 * Runs choices through StatusMenuActions over a real model and checks the order in which the
 * callbacks fire. One shared list takes the names "acknowledge" and "reveal" from the object's own
 * callbacks, and "run" or another name from the action being wrapped. A sheet counts as open when
 * a test sets its show flag on the model; clearing the flag and calling completeMenuAction plays
 * the sheet's closing, which releases or drops the choice that waited. The last test puts the
 * waiting notice on a stage and cancels from there.
 */
#include "kit/ui/Graphics.hpp"
#include "kit_desktop/QtStage.hpp"
#include "velmora/menubar/MenuBarTestSupport.hpp"
#include "velmora/menubar/PendingMenuActionNotice.hpp"
#include "velmora/menubar/StatusMenuActions.hpp"

#include <filesystem>
#include "TestPaths.hpp"

using menubar_test::drain;
using tessavin::SessionPhase;
using namespace velmora;
using Gate = StatusMenuActions::Gate;

namespace {

// The order of members matters: the model is launched from the fixture, and the actions are built
// from the model, so each must be declared after what it uses.
struct ActionsStage {
    app_test::ModelFixture fixture;
    std::shared_ptr<AppModel> model = fixture.launch();
    std::vector<std::string> calls;
    StatusMenuActions actions{
        {model, [this] { calls.push_back("acknowledge"); }, [this] { calls.push_back("reveal"); }, {}}};

    // Copies the name into the callback but keeps only a pointer to the stage, so a recorded
    // action must not be called after its stage is gone.
    std::function<void()> recording(const std::string& name)
    {
        return [this, name] { calls.push_back(name); };
    }
};

TEST(StatusMenuActions, TheWrapperIgnoresChoicesWhileQuittingAndAnswersTheReminderFirst)
{
    ActionsStage stage;
    // Calling item only wraps the action; the second pair of parentheses makes the choice.
    stage.actions.item(Gate::direct, stage.recording("run"))();
    EXPECT_EQ(stage.calls, (std::vector<std::string>{"acknowledge", "run"}));
    stage.calls.clear();
    stage.model->isPreparingToExit = true;
    stage.actions.item(Gate::direct, stage.recording("run"))();
    stage.actions.item(Gate::gated, stage.recording("run"))();
    EXPECT_TRUE(stage.calls.empty());
}

TEST(StatusMenuActions, GateFormsWithASheetOpen)
{
    struct Row {
        const char* name;
        Gate gate;
        std::vector<std::string> calls; // after the choice
        bool parked;
    };
    // Every gate acknowledges first. With a sheet open, gated reveals twice and parks; revealFirst
    // adds one reveal of its own, which makes three.
    const Row rows[] = {
        {"direct", Gate::direct, {"acknowledge", "run"}, false},
        {"gated", Gate::gated, {"acknowledge", "reveal", "reveal"}, true},
        {"reveal first", Gate::revealFirst, {"acknowledge", "reveal", "reveal", "reveal"}, true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        ActionsStage stage;
        stage.model->showFootprints = true;
        stage.actions.item(row.gate, stage.recording("run"))();
        EXPECT_EQ(stage.calls, row.calls);
        EXPECT_EQ(stage.model->hasPendingMenuAction.get(), row.parked);
        stage.calls.clear();
        stage.model->showFootprints = false;
        stage.model->completeMenuAction();
        // A parked action runs alone, without a second acknowledge or reveal. The direct one
        // already ran, so closing the sheet adds nothing.
        EXPECT_EQ(stage.calls, row.parked ? std::vector<std::string>{"run"} : std::vector<std::string>{});
    }
}

TEST(StatusMenuActions, WithoutASheetGatedRunsAtOnceAndOpenCheckOnlyRevealsAnOpenSheet)
{
    ActionsStage stage;
    stage.actions.item(Gate::gated, stage.recording("run"))();
    EXPECT_EQ(stage.calls, (std::vector<std::string>{"acknowledge", "run"}));
    stage.calls.clear();
    stage.actions.item(Gate::revealFirst, stage.recording("run"))();
    // With no sheet open only the gate's own reveal is left, and the action follows at once.
    EXPECT_EQ(stage.calls, (std::vector<std::string>{"acknowledge", "reveal", "run"}));
    stage.calls.clear();
    stage.model->showReview = true;
    // The member pointer names the flag this gate looks at. The review sheet is already open, so
    // the action is neither run nor parked.
    stage.actions.item(Gate::openCheck, stage.recording("run"), &AppModel::showReview)();
    EXPECT_EQ(stage.calls, (std::vector<std::string>{"acknowledge", "reveal"}));
    EXPECT_FALSE(stage.model->hasPendingMenuAction.get());
}

TEST(StatusMenuActions, TheLastParkedChoiceWinsAndSettingsCloseByParking)
{
    ActionsStage stage;
    stage.model->showSettings = true;
    stage.actions.item(Gate::gated, stage.recording("first"))();
    EXPECT_FALSE(stage.model->showSettings.get()) << "parking closes the settings sheet";
    // The first choice still waits although settings closed. Another sheet must be open here, or
    // the second choice would run at once instead of taking its place.
    stage.model->showIntent = true;
    stage.actions.item(Gate::gated, stage.recording("second"))();
    stage.calls.clear();
    stage.model->showIntent = false;
    stage.model->completeMenuAction();
    EXPECT_EQ(stage.calls, std::vector<std::string>{"second"});

    // Parked in idle, then the phase changes: dropped with the toast after the sheet closes.
    stage.model->showIntent = true;
    stage.actions.item(Gate::gated, stage.recording("third"))();
    // Writes the phase straight into the published record, so it no longer matches the idle phase
    // in which the choice was parked.
    menubar_test::showPhase(*stage.model, SessionPhase::working);
    stage.calls.clear();
    stage.model->showIntent = false;
    stage.model->completeMenuAction();
    EXPECT_TRUE(stage.calls.empty());
    EXPECT_EQ(stage.model->toast.get(), std::optional<std::string>("当前状态已改变，请从菜单重新选择操作。"));
}

TEST(StatusMenuActions, ATileClosesTheMenuBeforeItsActionRuns)
{
    ActionsStage stage;
    StatusQuickTile tile{"收尾",
                         "收尾",
                         "flag.checkered",
                         DazirHue::weather,
                         GlyphMotion::bounce,
                         stage.actions.item(Gate::direct, stage.recording("run"))};
    // Close is called directly, while the tile's action goes through the main queue; that is why
    // it appears only after the drain.
    stage.actions.runQuickAction(tile, stage.recording("close"));
    EXPECT_EQ(stage.calls, std::vector<std::string>{"close"});
    drain();
    EXPECT_EQ(stage.calls, (std::vector<std::string>{"close", "acknowledge", "run"}));
}

TEST(StatusMenuActions, AGoneModelMakesEveryChoiceANoOp)
{
    ActionsStage stage;
    auto choice = stage.actions.item(Gate::gated, stage.recording("run"));
    // The choice was wrapped while the model was alive. Dropping the stage's pointer must end the
    // model, so the wrapped choice may not keep it alive.
    stage.model.reset();
    choice();
    stage.actions.runRecordAction();
    EXPECT_TRUE(stage.calls.empty());
}

std::filesystem::path pictureFolder()
{
    auto folder = std::filesystem::path(SORELLE_TEST_OUTPUT) / "menubar";
    std::filesystem::create_directories(folder);
    return folder;
}

TEST(PendingMenuActionNotice, ShowsWhileAnActionWaitsAndCancelDropsIt)
{
    const auto zh = menubar_test::language("zh");
    ActionsStage stage;
    kit_stage::QtStage view(
        [&stage] { return kit::View(PendingMenuActionNotice{stage.model}).frame(520, 60); },
        kit::Size{520, 60}, DazirTheme::ink());
    // The notice is redrawn when the model announces a change; settle then lets the view catch up
    // before each lookup.
    view.host().invalidateOn(stage.model->willChange);
    view.settle();
    EXPECT_FALSE(view.host().find(kit::ViewQuery::byIdentifier("pendingMenuActionNotice")));

    stage.model->showWrapUp = true;
    stage.actions.item(Gate::gated, stage.recording("run"))();
    view.settle();
    ASSERT_TRUE(view.host().find(kit::ViewQuery::byText("完成或关闭当前面板后，将执行刚才选择的菜单操作。")));
    auto image = kit::Graphics::render(view.host(), 2, DazirTheme::ink());
    ASSERT_TRUE(image);
    EXPECT_TRUE(kit::Graphics::writePNG(*image, (pictureFolder() / "pending-action-banner.png").string()));

    view.click("pendingMenuActionCancel");
    view.settle();
    EXPECT_FALSE(stage.model->hasPendingMenuAction.get());
    EXPECT_FALSE(view.host().find(kit::ViewQuery::byIdentifier("pendingMenuActionNotice")));
    stage.calls.clear();
    stage.model->showWrapUp = false;
    // A cancelled action leaves nothing to complete, unlike one dropped for a changed phase, which
    // leaves a toast.
    stage.model->completeMenuAction();
    EXPECT_TRUE(stage.calls.empty()) << "closing the sheet runs nothing";
    EXPECT_FALSE(stage.model->toast.get()) << "and shows no toast";
}

} // namespace
