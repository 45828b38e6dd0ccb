/*
 * Drives the application's menus against a real model and checks what commands do, when their
 * items are enabled and how they are titled. MenuStage wires model, state, commands and bar
 * together; tests act through choose, press or an item's perform, then look at the model, the
 * counters or the scripted workspace. Enabled flags follow the model through the queue, so a model
 * change needs drain() before they are read. A command that has to wait for an open sheet is
 * parked in the model and runs from completeMenuAction(), provided the phase is still the same.
 */
#include "support/doubles/ScriptedWorkspace.hpp"
#include "velmora/l10n/AppLocalization.hpp"
#include "velmora/menubar/MenuBarTestSupport.hpp"
#include "velmora/menubar/WorldCommandState.hpp"
#include "velmora/menubar/WorldCommands.hpp"
#include "velmora/shell/StandardMenus.hpp"

#include <set>

using menubar_test::drain;
using menubar_test::showPhase;
using tessavin::SessionPhase;
using namespace velmora;

namespace {

// The real model, the standard menus with the application's commands, and counters for what the
// commands ask of the desktop.
struct MenuStage {
    // Members are destroyed in reverse order, so the subscription and the commands go before the
    // state, workspace and bar that the commands point to. Keep that order when adding one.
    std::unique_ptr<kit_harness::Language> language = menubar_test::language("zh");
    app_test::ModelFixture fixture;
    std::shared_ptr<AppModel> model = fixture.launch();
    kit::MainMenu bar;
    kit::ScriptedWorkspace workspace{1000};
    std::unique_ptr<WorldCommandState> state;
    std::unique_ptr<WorldCommands> commands;
    int reveals = 0, abouts = 0, quits = 0, menuChanges = 0;
    kit::Subscription changes;

    MenuStage()
    {
        // Whatever launching the model queued is run first, so it can't reach the state or the
        // change counter later.
        drain();
        state = std::make_unique<WorldCommandState>(model);
        WorldCommands::Environment environment;
        environment.model = model;
        environment.state = state.get();
        environment.menu = &bar;
        environment.wallClock = fixture.clock;
        environment.uptimeClock = fixture.clock;
        // These callbacks hold the stage's address, so a stage has to stay where it was
        // constructed.
        environment.revealWorld = [this] { ++reveals; };
        environment.showAbout = [this] { ++abouts; };
        environment.requestQuit = [this] { ++quits; };
        environment.workspace = &workspace;
        commands = std::make_unique<WorldCommands>(std::move(environment));
        // The action callback looks up commands when it runs, and commands is already set here.
        // install() follows once the bar has been filled.
        StandardMenus::build(bar, [this](const std::string& action) { commands->perform(action); });
        commands->install();
        // Subscribing last leaves the changes made while building the bar out of the count.
        changes = bar.changed.subscribe([this] { ++menuChanges; });
    }
    kit::MainMenu::Item& item(const std::string& action)
    {
        auto* found = commands->item(action);
        if (!found) {
            throw std::runtime_error("no item " + action);
        }
        return *found;
    }
    bool enabled(const std::string& action) { return item(action).enabled; }
    void choose(const std::string& action)
    {
        auto& chosen = item(action);
        // A failed ASSERT returns from choose alone: the calling test goes on, with the item not
        // performed.
        ASSERT_TRUE(chosen.enabled) << action;
        chosen.perform();
    }
    bool press(const char* character, kit::Modifiers modifiers)
    {
        return commands->handleKey(kit::KeyEvent(kit::Key::character, character, modifiers));
    }
    void phase(SessionPhase phase, std::optional<SessionPhase> previous = std::nullopt)
    {
        showPhase(*model, phase, previous);
        drain();
    }
};

constexpr kit::Modifiers ctrl{.command = true};

// The order matches the columns of Row::enabled below, which are read by the same index; a new
// action needs a new entry in every row.
const std::vector<std::string> phaseActions{"velmora.startRound",    "velmora.restFirst",
                                            "velmora.pauseOrResume", "velmora.endRestEarly",
                                            "velmora.wrapUp",        "velmora.resettle"};

TEST(WorldCommands, PhaseItemsFollowThePhase)
{
    struct Row {
        const char* name;
        SessionPhase phase;
        std::optional<SessionPhase> previous;
        std::vector<bool> enabled; // start, rest first, pause/resume, end rest, wrap up, re-settle
    };
    // In returning a new round may start but resting first may not, the one row where those two
    // differ. Re-settle is open in the working, resting, paused and returning rows and closed in
    // idle, resetting and ended.
    const Row rows[] = {
        {"idle", SessionPhase::idle, std::nullopt, {true, true, false, false, false, false}},
        {"working", SessionPhase::working, std::nullopt, {false, false, true, false, true, true}},
        {"resting", SessionPhase::resting, std::nullopt, {false, false, true, true, false, true}},
        {"paused rest", SessionPhase::paused, SessionPhase::resting, {false, false, true, true, false, true}},
        {"paused round",
         SessionPhase::paused,
         SessionPhase::working,
         {false, false, true, false, true, true}},
        {"returning", SessionPhase::returning, std::nullopt, {true, false, false, false, false, true}},
        {"resetting",
         SessionPhase::resetting,
         SessionPhase::working,
         {false, false, false, false, false, false}},
        {"ended", SessionPhase::ended, std::nullopt, {true, true, false, false, false, false}},
    };
    MenuStage stage;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        stage.phase(row.phase, row.previous);
        for (std::size_t i = 0; i < phaseActions.size(); ++i) {
            EXPECT_EQ(stage.enabled(phaseActions[i]), row.enabled[i]) << phaseActions[i];
        }
        for (const char* always :
             {"velmora.toggleInterface", "velmora.resetView", "velmora.lab", "velmora.review"}) {
            EXPECT_TRUE(stage.enabled(always)) << always;
        }
    }
}

TEST(WorldCommands, QuittingDisablesThePhaseLanguageQuitAndSettingsItemsButNotAboutOrHide)
{
    MenuStage stage;
    stage.workspace.launch({"org.other.Editor", 2000, "Editor"});
    stage.model->isPreparingToExit = true;
    drain();
    for (const auto& item : stage.commands->phaseMenu().items) {
        EXPECT_FALSE(item->enabled) << item->title;
    }
    for (const auto& item : stage.commands->languageMenu().items) {
        EXPECT_FALSE(item->enabled) << item->title;
    }
    EXPECT_FALSE(stage.enabled("terminate:"));
    EXPECT_FALSE(stage.enabled("showSettings:"));
    EXPECT_TRUE(stage.press("q", ctrl)) << "the key is taken, and does nothing";
    EXPECT_TRUE(stage.press(",", ctrl));
    EXPECT_TRUE(stage.press("0", ctrl));
    EXPECT_EQ(stage.quits, 0);
    EXPECT_FALSE(stage.model->showSettings.get());
    EXPECT_EQ(stage.model->cameraResetToken.get(), 0);

    stage.item("orderFrontStandardAboutPanel:").perform();
    stage.press("h", kit::Modifiers{.command = true, .option = true});
    EXPECT_EQ(stage.abouts, 1);
    EXPECT_EQ(stage.workspace.hidden(), std::vector<int>{2000});
}

TEST(WorldCommands, AGatedItemWaitsForTheOpenSheetAndRunsOnlyInTheSamePhase)
{
    MenuStage stage;
    stage.model->showReview = true;
    drain();
    // With the review open the command is parked: it reveals the window and sets
    // hasPendingMenuAction, but leaves showIntent alone.
    stage.choose("velmora.startRound");
    EXPECT_GE(stage.reveals, 1) << "the window comes forward";
    EXPECT_FALSE(stage.model->showIntent.get()) << "no sheet opens over the review";
    EXPECT_TRUE(stage.model->hasPendingMenuAction.get());
    stage.model->showReview = false;
    // Called by hand in place of a sheet reporting that it has closed; this is the point where the
    // parked command runs.
    stage.model->completeMenuAction();
    EXPECT_TRUE(stage.model->showIntent.get()) << "the start sheet opens after the review closed";

    // Parked in idle, the phase then changes: dropped with the toast.
    stage.model->showIntent = false;
    stage.model->showReview = true;
    drain();
    stage.choose("velmora.restFirst");
    // The command was parked in idle, so the move to working makes completeMenuAction() drop it:
    // showRecovery stays false and the toast asks for a new choice.
    stage.phase(SessionPhase::working);
    stage.model->showReview = false;
    stage.model->completeMenuAction();
    EXPECT_FALSE(stage.model->showRecovery.get());
    EXPECT_EQ(stage.model->toast.get(), std::optional<std::string>("当前状态已改变，请从菜单重新选择操作。"));
}

TEST(WorldCommands, ParkingClosesTheSettingsSheetAndSettingsOrReviewAlreadyOpenOnlyReveal)
{
    MenuStage stage;
    stage.model->showSettings = true;
    drain();
    stage.choose("velmora.restFirst");
    EXPECT_FALSE(stage.model->showSettings.get()) << "parking closes the settings sheet";
    stage.model->completeMenuAction(); // the sheet reports its dismissal
    EXPECT_TRUE(stage.model->showRecovery.get());

    stage.model->showRecovery = false;
    stage.model->showSettings = true;
    stage.model->showReview = false;
    drain();
    // Parking has already revealed the window, so the later checks count from here.
    const int before = stage.reveals;
    stage.press(",", ctrl);
    EXPECT_EQ(stage.reveals, before + 1);
    EXPECT_FALSE(stage.model->hasPendingMenuAction.get()) << "already open: only brought forward";

    stage.model->showSettings = false;
    stage.model->showReview = true;
    drain();
    stage.choose("velmora.review");
    EXPECT_EQ(stage.reveals, before + 2);
    EXPECT_FALSE(stage.model->hasPendingMenuAction.get());
}

TEST(WorldCommands, PauseResumesAndTheViewKeysActAtOnceEvenOverASheet)
{
    MenuStage stage;
    stage.model->start("写作", "一段", "打开文档", 25, std::nullopt);
    stage.model->showReview = true;
    drain();
    stage.choose("velmora.pauseOrResume");
    EXPECT_EQ(stage.model->snapshot.get().phase, SessionPhase::paused) << "pausing is never parked";
    // The items catch up with the pause before the same action is chosen again, this time to
    // resume.
    drain();
    stage.choose("velmora.pauseOrResume");
    EXPECT_EQ(stage.model->snapshot.get().phase, SessionPhase::working);

    const kit::Modifiers ctrlShift{.command = true, .shift = true};
    EXPECT_EQ(stage.item("velmora.toggleInterface").title, "只看世界");
    EXPECT_TRUE(stage.press("H", ctrlShift));
    // The title follows the state's recomputation, so it is compared after the drain: a hidden
    // interface gives 显示界面, a visible one 只看世界.
    drain();
    EXPECT_TRUE(stage.model->hideInterface.get());
    EXPECT_EQ(stage.item("velmora.toggleInterface").title, "显示界面");
    EXPECT_TRUE(stage.press("H", ctrlShift));
    drain();
    EXPECT_EQ(stage.item("velmora.toggleInterface").title, "只看世界");

    stage.model->zoom = 0.7;
    stage.press("0", ctrl);
    EXPECT_EQ(stage.model->zoom.get(), 0);
    stage.model->zoom = 0.4;
    // Both presses set zoom back to 0, from 0.7 and then from 0.4, while the token counts them and
    // reaches 2.
    stage.press("0", ctrl);
    EXPECT_EQ(stage.model->cameraResetToken.get(), 2) << "the token grows on every press";
    EXPECT_EQ(stage.model->zoom.get(), 0);
    EXPECT_FALSE(stage.model->hasPendingMenuAction.get());
}

TEST(WorldCommands, RepublishesTheMenuOnlyWhenTheStateChanged)
{
    MenuStage stage;
    const int before = stage.menuChanges;
    stage.model->toast = std::string("一条消息");
    stage.fixture.clock->advance(1);
    stage.model->now = stage.fixture.clock->now();
    drain();
    EXPECT_EQ(stage.menuChanges, before);
    // Going from idle to resting flips several enabled flags at once, yet the bar has to announce
    // a single change.
    stage.phase(SessionPhase::resting);
    EXPECT_EQ(stage.menuChanges, before + 1);
    EXPECT_TRUE(stage.enabled("velmora.endRestEarly"));
}

TEST(WorldCommands, LanguageMenuSetsTheChoiceAndEveryTitleButEnglishFollows)
{
    MenuStage stage;
    // The entries are addressed by position: 0 follows the system, 1 is Chinese, 2 is English.
    EXPECT_EQ(stage.commands->languageMenu().items[2]->title, "English");
    EXPECT_EQ(stage.commands->languageMenu().items[1]->title, "简体中文");
    stage.commands->languageMenu().items[2]->perform();
    EXPECT_EQ(AppLocalization::shared().language(), AppLanguage::english);
    // No drain() here: a language choice retitles the items before perform() returns.
    EXPECT_EQ(stage.item("velmora.startRound").title, "Start a round");
    EXPECT_EQ(stage.item("velmora.lab").title, "Lab");
    EXPECT_EQ(stage.item("showSettings:").title, "Settings…");
    EXPECT_EQ(stage.commands->languageMenu().items[0]->title, "Follow System");
    EXPECT_EQ(stage.commands->languageMenu().items[2]->title, "English");
    stage.commands->languageMenu().items[1]->perform();
    EXPECT_EQ(stage.item("velmora.startRound").title, "开始一轮");
}

// The bar shows each top-level menu by the title of the item that holds it: a choice from the language menu
// relabels the phase menu there too, each way.
TEST(WorldCommands, ALanguageChoiceRelabelsThePhaseMenuInTheBar)
{
    MenuStage stage;
    const auto shown = [&stage] {
        for (const auto& item : stage.bar.root().items) {
            // Matches the submenu by address, so the title returned is that of the holding item,
            // not the menu's own, which is checked separately below. It also needs phaseMenu() to
            // stay the same object across a language change.
            if (item->submenu.get() == &stage.commands->phaseMenu()) {
                return item->title;
            }
        }
        return std::string("(no item holds the phase menu)");
    };
    EXPECT_EQ(shown(), "专注与休息");
    stage.commands->languageMenu().items[2]->perform();
    EXPECT_EQ(shown(), "Focus & Rest");
    EXPECT_EQ(stage.commands->phaseMenu().title, "Focus & Rest");
    stage.commands->languageMenu().items[1]->perform();
    EXPECT_EQ(shown(), "专注与休息");
}

TEST(WorldCommands, HideOthersIconifiesTheOtherApplicationsAndShowAllBringsBackExactlyThose)
{
    MenuStage stage;
    stage.workspace.launch({"org.other.Editor", 2000, "Editor"});
    stage.workspace.launch({"org.other.Browser", 3000, "Browser"});
    // Process 1000 is the number the workspace was built with, so this entry stands for the
    // application itself.
    stage.workspace.launch({"org.sorelle.Sorelle", 1000, "Sorelle"});
    stage.press("h", kit::Modifiers{.command = true, .option = true});
    EXPECT_EQ(stage.workspace.hidden(), (std::vector<int>{2000, 3000})) << "never our own windows";
    stage.press("h", ctrl);
    EXPECT_EQ(stage.workspace.hidden(), (std::vector<int>{2000, 3000, 1000}));
    stage.workspace.terminate(3000);
    const int before = stage.reveals;
    // Of 2000, 3000 and 1000, the ended 3000 is skipped and 1000 comes back through revealWorld,
    // which leaves 2000 as the one activation.
    stage.choose("unhideAllApplications:");
    EXPECT_EQ(stage.workspace.activations(), std::vector<int>{2000}) << "a process that ended is skipped";
    EXPECT_EQ(stage.reveals, before + 1) << "our window comes back last, in front";
    // The first call used up the remembered processes, so the activation list does not grow.
    stage.choose("unhideAllApplications:");
    EXPECT_EQ(stage.workspace.activations(), std::vector<int>{2000}) << "shown once";
}

} // namespace

namespace {

// Each menu of the bar says what it holds: no two top-level menus share a title, in either language.
TEST(WorldCommands, NoTwoMenusOfTheBarShareATitle)
{
    for (const char* language : {"zh", "en"}) {
        SCOPED_TRACE(language);
        MenuStage stage;
        // Assigning without this reset would create the second override while the first was still
        // alive.
        stage.language.reset(); // one language override at a time
        stage.language = menubar_test::language(language);
        // The language changed beneath the finished menus, so their titles have to be renewed
        // before they are read.
        stage.commands->refresh();
        std::set<std::string> titles;
        for (const auto& item : stage.bar.root().items) {
            ASSERT_TRUE(item->submenu);
            EXPECT_TRUE(titles.insert(item->submenu->title).second) << item->submenu->title;
        }
        EXPECT_EQ(stage.commands->phaseMenu().title,
                  language == std::string("zh") ? "专注与休息" : "Focus & Rest");
    }
}

} // namespace
