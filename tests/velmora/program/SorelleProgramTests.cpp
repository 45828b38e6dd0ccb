// The program as assembled for the user, built on headless services and used through pointer events.
#include "ProgramHarness.hpp"

#include "velmora/tools/ToolsHarness.hpp"

#include "kit/ui/Graphics.hpp"
#include "velmora/collection/CollectionController.hpp"
#include "velmora/headband/HeadbandLiveModel.hpp"
#include "velmora/keepsakes/AppKeepsakeController.hpp"
#include "velmora/menubar/StatusBarController.hpp"
#include "velmora/menubar/WorldCommands.hpp"
#include "velmora/program/MainWindowOcean.hpp"
#include "velmora/shell/MainWindowWorld.hpp"
#include "velmora/shell/DashboardView.hpp"
#include "velmora/world/core/DazirAssetLoader.hpp"
#include "velmora/world/frame/DazirFrameTelemetry.hpp"
#include "velmora/world/planet/DazirContinents.hpp"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <algorithm>
#include <cstdio>
#include "TestPaths.hpp"

using namespace velmora;
using program_test::ProgramHarness;
using tessavin::SessionPhase;

namespace {

// Every place of the main window by its field name, and whether the window holds something there.
std::vector<std::pair<std::string, bool>> slotsOf(const DashboardSlots& s)
{
    return {{"world", bool(s.world)},
            {"restImmersion", bool(s.restImmersion)},
            {"seaWords", bool(s.seaWords)},
            {"header", bool(s.header)},
            {"toolsButton", bool(s.toolsButton)},
            {"sessionPanel", bool(s.sessionPanel)},
            {"directionCheck", bool(s.directionCheck)},
            {"taskList", bool(s.taskList)},
            {"worldCaption", bool(s.worldCaption)},
            {"labPanel", bool(s.labPanel)},
            {"bottomBar", bool(s.bottomBar)},
            {"dataSafetyBanner", bool(s.dataSafetyBanner)},
            {"collectionHost", bool(s.collectionHost)},
            {"eegButton", bool(s.eegButton)},
            {"eegPanel", bool(s.eegPanel)},
            {"toolsPanel", bool(s.toolsPanel)},
            {"giftCard", bool(s.giftCard)},
            {"intentSheet", bool(s.intentSheet)},
            {"recoverySheet", bool(s.recoverySheet)},
            {"settingsSheet", bool(s.settingsSheet)},
            {"reviewSheet", bool(s.reviewSheet)},
            {"footprintsSheet", bool(s.footprintsSheet)},
            {"wrapUpSheet", bool(s.wrapUpSheet)},
            {"museLabSheet", bool(s.museLabSheet)},
            {"pendingActionNotice", bool(s.pendingActionNotice)},
            {"statusBarBridge", bool(s.statusBarBridge)}};
}

std::vector<std::string> menuTitles(const kit::MenuModel& menu)
{
    std::vector<std::string> titles;
    for (const auto& item : menu.items()) {
        titles.push_back(item.title);
    }
    return titles;
}

std::filesystem::path pictureFolder()
{
    const auto folder = std::filesystem::path(SORELLE_TEST_OUTPUT) / "main-window";
    std::filesystem::create_directories(folder);
    return folder;
}

void shoot(ProgramHarness& h, const std::string& name)
{
    h.update();
    auto image = h.window().render(1);
    ASSERT_TRUE(image);
    const auto path = pictureFolder() / (name + ".png");
    ASSERT_TRUE(kit::Graphics::writePNG(*image, path.string())) << path;
}

// A round through the window as a person starts it: the idle panel's start, a title in the intent sheet,
// its confirm.
void startARound(ProgramHarness& h, const std::string& title)
{
    h.resize({1360, 860});
    const auto statusLine = h.find("shellStatusLine");
    ASSERT_TRUE(statusLine);
    h.click(*statusLine);
    const auto start = h.find("startSession");
    ASSERT_TRUE(start) << "the idle panel offers a start";
    h.click(*start);
    ASSERT_TRUE(h.model().showIntent.get());
    h.type("intentTitle", title);
    const auto confirm = h.find("confirmStart");
    ASSERT_TRUE(confirm);
    h.click(*confirm);
    ASSERT_EQ(h.model().snapshot.get().phase, SessionPhase::working);
}

// The round's time runs out on the manual clock; the engine moves on to the rest by itself.
void runOutTheRound(ProgramHarness& h)
{
    for (int minute = 0; minute < 40 && h.model().snapshot.get().phase != SessionPhase::resting; ++minute) {
        h.advance(60);
    }
    ASSERT_EQ(h.model().snapshot.get().phase, SessionPhase::resting);
}

} // namespace

// The program leaves no main-window slot empty: every view and subsystem the window offers is built.
TEST(SorelleProgram, EverySlotIsFilled)
{
    ProgramHarness h;
    const DashboardSlots& held = h.program->mainWindow().dashboard().slots();
    for (const auto& [name, filled] : slotsOf(held)) {
        EXPECT_TRUE(filled) << name << " is empty";
    }
}

// The window comes up once, with its menu bar already in place: a bar added to a window on screen grows it,
// and the start then redraws the whole window twice, on both sides of the display connection.
TEST(SorelleProgram, TheWindowShowsWithItsMenuBarAlreadyInPlace)
{
    std::optional<bool> visibleWhenTheMenuCame;
    kit::Application* application = nullptr;
    ProgramHarness h("zh_CN.UTF-8", [&](velmora::SorelleServices& s) {
        application = s.application;
        s.showMainMenu = [&](kit::MainMenu&, int number) -> std::shared_ptr<void> {
            const kit::Window* window = application->registry().byNumber(number);
            visibleWhenTheMenuCame = window != nullptr && window->isVisible();
            return nullptr;
        };
    });
    ASSERT_TRUE(visibleWhenTheMenuCame.has_value()) << "the program put up its menu bar";
    EXPECT_FALSE(*visibleWhenTheMenuCame) << "the window was on screen before its menu bar";
    EXPECT_TRUE(h.window().isVisible()) << "the program shows its window";
}

// The collection is reached from the tray's "心海藏品", the tools panel's tile and the footprints sheet's
// link; Esc, the close button and "回到海边" each put it away.
TEST(SorelleProgram, AUserOpensTheCollectionFromTheTrayAndTheToolsPanelAndPutsItAway)
{
    tools_test::ToolsHarness h;
    h.resize({1360, 860});
    const auto openFromTray = [&h] {
        h.backend->statusItemPeer()->click();
        h.update();
        ASSERT_TRUE(h.program->tray().menuIsOpen());
        const auto titles = menuTitles(*h.program->tray().menu());
        EXPECT_TRUE(std::ranges::find(titles, "生活足迹…") != titles.end()) << "the sea section is there";
        const auto* row = h.program->tray().menu()->find("心海藏品");
        ASSERT_TRUE(row);
        row->perform();
        h.app->statusItem().closeMenu();
        h.update();
    };
    const auto sheetShown = [&h] { return h.find("collectionSheet").has_value(); };

    openFromTray();
    ASSERT_TRUE(h.program->collection().isOpen.get());
    ASSERT_TRUE(sheetShown());
    EXPECT_TRUE(h.findText("做完一轮之后，漂流瓶会带回一件小小的信物，放在家岛上。")) << "no keepsake yet";
    h.escape();
    EXPECT_FALSE(sheetShown()) << "Esc puts the sheet away";
    EXPECT_FALSE(h.program->collection().isOpen.get());

    h.openTools();
    h.clickText("藏品");
    h.advance(0.1);
    ASSERT_TRUE(sheetShown()) << "the tools panel's tile";
    // The header's close button, the one inside the sheet.
    const kit::Rect sheet = h.find("collectionSheet")->frame;
    std::optional<kit::ViewInfo> close;
    for (const auto& view : h.host().findAll(kit::ViewQuery::byText("关闭"))) {
        if (sheet.contains(view.frame.center())) {
            close = view;
        }
    }
    ASSERT_TRUE(close);
    h.click(*close);
    EXPECT_FALSE(sheetShown()) << "the close button puts the sheet away";
    EXPECT_FALSE(h.program->collection().isOpen.get());

    openFromTray();
    ASSERT_TRUE(sheetShown());
    h.click(*h.find("collectionDone"));
    EXPECT_FALSE(sheetShown()) << "回到海边";

    // The footprints sheet's link: that sheet goes, and the collection comes once it has gone.
    h.model().showFootprints = true;
    const auto link = h.find("openCollection");
    ASSERT_TRUE(link);
    EXPECT_EQ(link->label.rfind("心海藏品：", 0), 0u) << link->label;
    h.click(*link);
    EXPECT_FALSE(h.model().showFootprints.get());
    EXPECT_FALSE(sheetShown()) << "not over the footprints sheet";
    h.advance(0.4);
    EXPECT_TRUE(sheetShown());
}

// The lab is offered everywhere a user looks for it: the tray's row, the menu's command and its key, and
// the tools panel's tile; the lab shows over the world, its controls work, and its close button ends it.
TEST(SorelleProgram, AUserReachesTheLabFromTheTrayTheMenuAndTheToolsPanel)
{
    tools_test::ToolsHarness h;
    h.resize({1360, 1500});
    h.backend->statusItemPeer()->click();
    h.update();
    const auto titles = menuTitles(*h.program->tray().menu());
    EXPECT_TRUE(std::ranges::find(titles, "实验室") != titles.end());
    h.app->statusItem().closeMenu();
    EXPECT_TRUE(h.program->commands().item("velmora.lab")->enabled);
    h.window().peerKeyChanged(true);
    h.window().keyDown(kit::KeyEvent(kit::Key::character, "l", kit::Modifiers{.command = true}));
    h.update();
    EXPECT_TRUE(h.model().showLab.get()) << "Ctrl+L opens the lab";
    EXPECT_TRUE(h.find("labPanel"));
    h.click(*h.find("closeLab"));
    EXPECT_FALSE(h.model().showLab.get());
    EXPECT_FALSE(h.find("labPanel"));

    h.openTools();
    h.clickText("实验室");
    ASSERT_TRUE(h.model().showLab.get()) << "the tools panel's lab tile";
    h.escape();
    ASSERT_TRUE(h.find("labPanel"));
    EXPECT_TRUE(h.findText("LAB / 仅在这里看数据"));
    EXPECT_TRUE(h.findText("无设备呼吸 / 计时训练")) << "the lab offers the console sheet";

    // A control of the lab, clicked where the lab shows it, reaches the world the window draws.
    kit::ViewQuery toggle = kit::ViewQuery::byText("预览海洋的未来");
    toggle.role = kit::Role::toggle;
    const auto preview = h.host().find(toggle);
    ASSERT_TRUE(preview);
    h.click(*preview);
    EXPECT_TRUE(h.model().previewEvolution.get());
    const auto& handed = h.program->ocean().world().handed();
    ASSERT_TRUE(handed);
    EXPECT_DOUBLE_EQ(handed->richness, 0.65) << "the ocean view is handed the previewed sea";

    // The world response's console button presents the sensor lab over the window; Esc puts it away.
    h.model().worldInputPolicy = tessavin::WorldInputPolicy::eeg;
    const auto console = h.find("openMuseConsole");
    ASSERT_TRUE(console);
    h.click(*console);
    h.update();
    EXPECT_TRUE(h.model().showConsole()) << "the button asked for the console";
    EXPECT_TRUE(h.find("museLabSheet")) << "the sensor lab shows over the window";
    h.escape();
    EXPECT_FALSE(h.model().showConsole());
    EXPECT_FALSE(h.find("museLabSheet"));
    h.click(*h.find("closeLab"));
    EXPECT_FALSE(h.find("labPanel"));
    EXPECT_TRUE(h.findText("正在预览，不计入记录")) << "the window says the sea is a preview";
}

// A developer opens the aurora tuner from the tools panel, drives the aurora by hand with a preset, and
// the ocean view is handed that aurora.
TEST(SorelleProgram, ADeveloperTunesTheAuroraFromTheToolsPanel)
{
    tools_test::ToolsHarness h;
    h.resize({1360, 900});
    h.window().peerKeyChanged(true);
    h.clickHolding(h.need("moreTools"), kit::Modifiers{.option = true});
    ASSERT_TRUE(h.model().developerToolsRevealedThisLaunch.get()) << "Option on the tools button";
    h.click(h.inSight(h.need("developerToolsFooter"), [&h] { return h.find("developerToolsFooter"); }));
    h.clickText("极光调色台");
    kit::ViewQuery manual = kit::ViewQuery::byText("手动模拟输入");
    manual.role = kit::Role::toggle;
    const auto toggle = h.host().find(manual);
    ASSERT_TRUE(toggle) << "the tuner on the tools panel's aurora page";
    h.click(*toggle);
    EXPECT_TRUE(h.model().auroraManual.get());
    h.clickText("盛放");
    EXPECT_DOUBLE_EQ(h.model().auroraManualSignal.get(), 0.9);
    EXPECT_DOUBLE_EQ(h.model().auroraManualMinutes.get(), 25);
    const auto& handed = h.program->ocean().world().handed();
    ASSERT_TRUE(handed);
    EXPECT_TRUE(handed->aurora.enabled) << "the aurora shows outside a rest";
    EXPECT_EQ(handed->aurora.response, tessavin::AuroraResponse::relative(0.9, 25 * 60));
    EXPECT_EQ(h.defaults->doubleValue("auroraManualSignal"), 0.9);
}

// A whole round through the window on a manual clock: it starts from the idle panel, runs out, the rest
// view shows its remaining time, the closing sentence is written from it, and the rest ends early.
TEST(SorelleProgram, ARoundRunsOutIntoTheRestViewWhichEndsEarly)
{
    ProgramHarness h;
    startARound(h, "写提纲");
    runOutTheRound(h);
    const auto remaining = h.find("restRemainingTime");
    ASSERT_TRUE(remaining) << "the resting window shows the time left";
    EXPECT_EQ(remaining->label, "休息还剩 " + remaining->text) << "its time, read out with its caption";
    EXPECT_NE(remaining->text.find(':'), std::string::npos) << remaining->text;
    EXPECT_TRUE(h.findText("这一段，留给自己"));
    shoot(h, "program-resting-zh-1360x860");

    const auto wrapUp = h.findText("补一句收尾");
    ASSERT_TRUE(wrapUp) << "a rest after a round offers the closing sentence";
    h.click(*wrapUp);
    ASSERT_TRUE(h.model().showWrapUp.get());
    ASSERT_TRUE(h.find("wrapUpNextStep")) << "the wrap-up sheet asks for the next step";
    h.type("wrapUpNextStep", "先读第二段");
    const auto save = h.find("confirmWrapUp");
    ASSERT_TRUE(save);
    h.click(*save);
    EXPECT_FALSE(h.model().showWrapUp.get());
    EXPECT_EQ(h.model().snapshot.get().phase, SessionPhase::resting) << "writing the line keeps the rest";

    const auto end = h.find("protectionEmergencyExit");
    ASSERT_TRUE(end) << "the rest can be ended early";
    h.click(*end);
    EXPECT_NE(h.model().snapshot.get().phase, SessionPhase::resting);
    EXPECT_FALSE(h.find("restRemainingTime")) << "the rest view goes with the rest";
}

TEST(SorelleProgram, TheRestingWindowInEnglish)
{
    ProgramHarness h("en_US.UTF-8");
    startARound(h, "Outline");
    runOutTheRound(h);
    const auto remaining = h.find("restRemainingTime");
    ASSERT_TRUE(remaining);
    EXPECT_EQ(remaining->label.find("休息"), std::string::npos) << remaining->label;
    EXPECT_NE(remaining->label.find(remaining->text), std::string::npos) << remaining->label;
    EXPECT_TRUE(h.find("protectionEmergencyExit"));
    shoot(h, "program-resting-en-1360x860");
}

// A new user's first window, in either language at its first size: once the status line opens today's
// panel, the task list's entry field is on screen without scrolling, under the idle panel with its longer
// English texts.
TEST(SorelleProgram, TheTaskEntryFieldShowsInTheFirstWindowInBothLanguages)
{
    for (const char* lang : {"zh_CN.UTF-8", "en_US.UTF-8"}) {
        SCOPED_TRACE(lang);
        ProgramHarness h(lang);
        h.resize({1360, 860});
        EXPECT_FALSE(h.host().find(kit::ViewQuery::byRole(kit::Role::textField)))
            << "the first window shows the world and its status line alone";
        const auto status = h.find("shellStatusLine");
        ASSERT_TRUE(status);
        h.click(*status);
        const auto field = h.host().find(kit::ViewQuery::byRole(kit::Role::textField));
        ASSERT_TRUE(field) << "the opened panel lists today's tasks with their entry field";
        const auto column = h.find("sessionColumn");
        ASSERT_TRUE(column);
        EXPECT_LE(field->frame.maxY(), std::min(column->frame.maxY(), 860.0)) << "below the window's bottom";
        EXPECT_GE(field->frame.y, column->frame.y);
    }
}

// The settings sheet at the first window's size, in either language: the day-start row's label stands on
// the same leading edge as the rows and the notes around it, however long its text.
TEST(SorelleProgram, TheDayStartRowLinesUpWithItsNeighboursInBothLanguages)
{
    for (const char* lang : {"zh_CN.UTF-8", "en_US.UTF-8"}) {
        SCOPED_TRACE(lang);
        ProgramHarness h(lang);
        h.resize({1360, 860});
        h.model().showSettings = true;
        h.update();
        const auto work = h.findText(L10n::text("工作一轮"));
        const auto dayStart = h.findText(L10n::text("新的一天从"));
        const auto note =
            h.findText(L10n::text("时长从下一段开始生效。连续工作45分钟时，轻轻确认一次方向。"));
        ASSERT_TRUE(work && dayStart && note) << "the sheet shows its work-and-recovery section";
        EXPECT_DOUBLE_EQ(dayStart->frame.x, work->frame.x);
        EXPECT_DOUBLE_EQ(dayStart->frame.x, note->frame.x);
    }
}

// The model's per-second pass runs the demo sensor and condenses EEG mode's status, and the program's
// collection follows the record on its own beat.
TEST(SorelleProgram, ThePerSecondPassRunsTheSensorAndEEGModeAndTheCollectionFollows)
{
    ProgramHarness h;
    h.advance(2);
    EXPECT_EQ(h.model().eegModeStatus.get().source, tessavin::EEGModeSource::none);
    EXPECT_FALSE(h.model().sensorPreview.get().usable) << "no demo source while the sensor is off";

    h.model().sensorMode = tessavin::SensorMode::synthetic;
    h.advance(3);
    EXPECT_FALSE(h.model().sensorPreview.get().waveform.empty()) << "the synthetic source ticks each second";
    EXPECT_EQ(h.model().eegModeStatus.get().source, tessavin::EEGModeSource::synthetic)
        << "EEG mode reads the synthetic preview";
    h.model().sensorMode = tessavin::SensorMode::off;
    h.advance(2);
    EXPECT_EQ(h.model().eegModeStatus.get().source, tessavin::EEGModeSource::none);

    // The collection's ledger appears beside the record once the collection has looked at it.
    EXPECT_TRUE(h.program->collection().ledger()) << "refreshed at start and on its one-second beat";
    EXPECT_EQ(h.model().subsystems().keepsakes.get(), &h.program->keepsakes())
        << "the model hands its rounds to the program's keepsake controller";
}

// The program's parts read the variables the program is handed, not the process's own: a model publish log
// named only there is made, and each announcement of the model lands in it.
TEST(SorelleProgram, ThePartsReadTheEnvironmentTheProgramIsHanded)
{
    testing_support::TemporaryFolder folder;
    const std::filesystem::path log = folder / "publish.log";
    ASSERT_FALSE(kit::Environment::process().value("VELMORA_MODEL_PUBLISH_LOG"))
        << "the test process names no log of its own";
    ProgramHarness h("zh_CN.UTF-8", [&log](velmora::SorelleServices& s) {
        s.environment = kit::Environment({{"VELMORA_MODEL_PUBLISH_LOG", log.string()}});
    });
    const auto lines = [&log] {
        std::ifstream in(log);
        int count = 0;
        for (std::string line; std::getline(in, line);) {
            ++count;
        }
        return count;
    };
    ASSERT_TRUE(std::filesystem::exists(log)) << "the assembly made the log its environment names";
    const int before = lines();
    h.model().showSettings = true;
    EXPECT_GT(lines(), before) << "an announcement of the model is written to it";
}

// The readers that decide once per process take the program's environment, not the process's. The program is
// assembled in a fresh process (the test's own binary run again) where no part has asked before it; each
// reader's choice is printed, and the process exits 0 when every one followed the program's variables.
TEST(SorelleProgram, TheOnceDecidedReadersFollowTheEnvironmentTheProgramIsHanded)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const kit::Environment process = kit::Environment::process();
    ASSERT_FALSE(process.value("VELMORA_DAZIR_ASSET_PATH")) << "the test process names no asset path";
    // The language the process's own variables would give, and a LANG that gives the other one.
    const std::string own = resolved(AppLanguage::system, L10n::preferredLanguages(process));
    const std::string lang = own == "en" ? "zh_CN.UTF-8" : "en_US.UTF-8";
    const std::string language = own == "en" ? "zh-Hans" : "en";
    const std::string assets = "/nonexistent/program-assets";
    const auto assembleAndReport = [&] {
        testing_support::TemporaryFolder home;
        ProgramHarness h("", [&](velmora::SorelleServices& s) {
            // A home of its own, so no stored choice of the user's decides.
            s.environment =
                kit::Environment({{"LANG", lang},
                                  {"VELMORA_DAZIR_ASSET_PATH", assets},
                                  {"VELMORA_FRAME_TELEMETRY_PATH", (home / "frames.json").string()},
                                  {"HOME", home.path().string()},
                                  {"XDG_CONFIG_HOME", (home / "config").string()},
                                  {"XDG_DATA_HOME", (home / "data").string()}});
        });
        const struct {
            const char* reader;
            std::string chosen;
            std::string expected;
        } cases[] = {
            {"language", L10n::resolvedLanguage(), language},
            {"asset path", DazirAssetSearch::process(true).assetPath.value_or("(none)"), assets},
            {"frame telemetry",
             h.program->frameTelemetry() ? h.program->frameTelemetry()->url().string() : "(none)",
             (home / "frames.json").string()},
        };
        bool all = true;
        for (const auto& c : cases) {
            std::fprintf(stderr, "%s: %s, expected %s\n", c.reader, c.chosen.c_str(), c.expected.c_str());
            all = all && c.chosen == c.expected;
        }
        std::exit(all ? 0 : 1);
    };
    EXPECT_EXIT(assembleAndReport(), testing::ExitedWithCode(0), "language");
}

// Programs assembled one after another in one process (as these tests do), each handed its own variables,
// each follow their own: the language, the ocean's asset path, the continents and the frame recorder are
// never the ones the first program was handed.
TEST(SorelleProgram, EachProgramFollowsTheEnvironmentItIsHanded)
{
    testing_support::TemporaryFolder home;
    const struct {
        std::string lang;
        std::string language;
        std::string assets;
        std::string continents;
        bool continentsShown;
        std::string frames;
    } cases[] = {
        {"en_US.UTF-8", "en", "/nonexistent/first-assets", "off", false, "first-frames.json"},
        {"zh_CN.UTF-8", "zh-Hans", "/nonexistent/second-assets", "on", true, "second-frames.json"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.lang);
        ProgramHarness h("", [&](velmora::SorelleServices& s) {
            s.environment = kit::Environment({{"LANG", c.lang},
                                              {"VELMORA_DAZIR_ASSET_PATH", c.assets},
                                              {"VELMORA_CONTINENTS", c.continents},
                                              {"VELMORA_FRAME_TELEMETRY_PATH", (home / c.frames).string()},
                                              {"HOME", home.path().string()},
                                              {"XDG_CONFIG_HOME", (home / "config").string()},
                                              {"XDG_DATA_HOME", (home / "data").string()}});
        });
        EXPECT_EQ(L10n::resolvedLanguage(), c.language);
        EXPECT_EQ(DazirAssetSearch::process(true).assetPath, c.assets);
        EXPECT_EQ(DazirContinents::isEnabled(), c.continentsShown);
        ASSERT_TRUE(h.program->frameTelemetry());
        EXPECT_EQ(h.program->frameTelemetry()->url(), home / c.frames);
    }
}

// The program opens one preferences suite and hands it to every part: the headband's settings and the
// interface language live in the suite the program was handed, and the headband's files lie beside the
// program's record, never in a suite or a folder a part found for itself.
TEST(SorelleProgram, EveryPartKeepsItsSettingsInTheProgramsSuiteAndItsFilesBesideTheRecord)
{
    ProgramHarness h("", [](velmora::SorelleServices& s) {
        s.defaults->setBool(HeadbandLiveModel::recordEyeIntervalsKey, false);
    });
    const auto headband = std::dynamic_pointer_cast<HeadbandLiveModel>(h.model().subsystems().muse);
    ASSERT_TRUE(headband);
    EXPECT_FALSE(headband->recordEyeIntervals()) << "the headband reads the program's suite";
    EXPECT_EQ(headband->historyURL().parent_path(), h.folder / "data");
    EXPECT_EQ(&L10n::defaults(), h.defaults.get()) << "the language choice lives in the same suite";
}

// The program the user runs links no test double: they live in the tests' own library.
TEST(SorelleProgram, TheProgramLinksNoTestDouble)
{
    // The sanitizer build's instrumentation refers to code no caller reaches, so the linker keeps it there;
    // only an uninstrumented program shows what the user's program links.
#if defined(__has_feature)
#if __has_feature(address_sanitizer)
    GTEST_SKIP() << "a sanitized program keeps code no caller reaches";
#endif
#endif
    const std::string command = std::string("nm -C '") + SORELLE_PROGRAM + "' 2>/dev/null";
    FILE* pipe = ::popen(command.c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    std::string symbols;
    char buffer[4096];
    while (std::size_t read = std::fread(buffer, 1, sizeof buffer, pipe)) {
        symbols.append(buffer, read);
    }
    const int status = ::pclose(pipe);
    if (symbols.empty()) {
        GTEST_SKIP() << "nm is not available (exit " << status << ")";
    }
    EXPECT_NE(symbols.find("velmora::SorelleProgram::SorelleProgram"), std::string::npos)
        << "the listing is the program's";
    for (const char* name : {"FaultyFileSystem", "ScriptedWorkspace", "QtPortalSettingsStub",
                             "InMemoryNotificationCenter", "ScriptedFilePanels"}) {
        EXPECT_EQ(symbols.find(name), std::string::npos) << name << " is linked into the program";
    }
}

// The rest's own caption and remaining time stand at the top of the cover, where the header comes up when
// the pointer moves: in a small window the caption lay over the header's planet mark. At every size and in
// both languages, the header the pointer brings and the cover's texts lie clear of each other.
TEST(SorelleProgram, TheRestCoversCaptionsLeaveTheHeaderClear)
{
    const kit::Size windows[] = {{1360, 860}, {700, 500}, {560, 380}};
    for (const std::string lang : {"zh_CN.UTF-8", "en_US.UTF-8"}) {
        for (const kit::Size window : windows) {
            const std::string where = lang.substr(0, 2) + "-" + std::to_string(int(window.width)) + "x" +
                                      std::to_string(int(window.height));
            SCOPED_TRACE(where);
            ProgramHarness h(lang);
            startARound(h, "Outline");
            runOutTheRound(h);
            h.resize(window);
            h.host().pointerMoved({window.width / 2, window.height / 2});
            h.advance(1);
            h.host().pointerMoved({window.width / 2, window.height / 2 + 4});
            const auto header = h.find("shellHeader");
            ASSERT_TRUE(header) << "the pointer brings the header up over the rest";
            const auto caption = h.findText(L10n::text("这一段，留给自己"));
            const auto remaining = h.find("restRemainingTime");
            ASSERT_TRUE(caption && remaining);
            shoot(h, "program-resting-header-" + where);
            for (const auto& text : {*caption, *remaining}) {
                const kit::Rect both = header->frame.intersected(text.frame);
                EXPECT_FALSE(both.width > 0 && both.height > 0)
                    << "\"" << text.text << "\" at (" << text.frame.x << ", " << text.frame.y << ", "
                    << text.frame.width << " x " << text.frame.height << ") under the header at ("
                    << header->frame.x << ", " << header->frame.y << ", " << header->frame.width << " x "
                    << header->frame.height << ")";
            }
        }
    }
}
