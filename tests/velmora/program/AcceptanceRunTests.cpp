// The acceptance run inside the real assembly on the headless desktop and the model's own clock: the lines
// it prints, the pictures and reports it writes, the tools panel opened by the harness's requests, the
// capture's failure lines, and the way out (the ordinary quit, or the fallback's verdict).
#include "velmora/program/ProgramHarness.hpp"
#include "kit/foundation/InProcessNotifications.hpp"
#include "support/doubles/FaultyFileSystem.hpp"
#include "velmora/collection/CollectionController.hpp"
#include "velmora/keepsakes/AppKeepsakeController.hpp"
#include "velmora/keepsakes/KeepsakeBundleLibrary.hpp"
#include "velmora/seawords/SeaWordsStage.hpp"
#include "velmora/acceptance/AcceptanceHarness.hpp"
#include "velmora/world/view/DazirWorldStateFeed.hpp"
#include "velmora/acceptance/AcceptanceQuitFallback.hpp"
#include "velmora/eegmode/EEGModeCenter.hpp"
#include "velmora/acceptance/EEGAcceptance.hpp"
#include "velmora/acceptance/ShellAcceptance.hpp"
#include "velmora/tools/ShellToolsPanel.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cerrno>
#include <fstream>
#include <iterator>
#include <regex>
#include <thread>

namespace {

namespace fs = std::filesystem;
namespace ShellAcceptance = velmora::ShellAcceptance;

struct AcceptanceRun {
    std::vector<std::string> lines;
    std::optional<std::function<bool()>> fallback; // how the fallback would learn whether the quit completed
    fs::path output;
    std::unique_ptr<program_test::ProgramHarness> program;

    explicit AcceptanceRun(const std::string& scenes, const std::string& prefix = "t", bool makeOutput = true)
    {
        ShellAcceptance::setToolsPage("list");
        program =
            std::make_unique<program_test::ProgramHarness>("zh_CN.UTF-8", [&](velmora::SorelleServices& s) {
                output = s.recordURL.parent_path().parent_path() / "acceptance";
                if (makeOutput) {
                    fs::create_directories(output);
                }
                s.acceptanceEnvironment = kit::Environment(
                    kit::Environment::Variables{{"VELMORA_ACCEPTANCE_SCENES", scenes},
                                                {"VELMORA_ACCEPTANCE_DIR", output.string()},
                                                {"VELMORA_ACCEPTANCE_PREFIX", prefix},
                                                {"VELMORA_DATA_PATH", s.recordURL.string()},
                                                {"VELMORA_DEFAULTS_SUITE", "org.sorelle.velmora.check.t"}});
                s.acceptanceOutput = [this](const std::string& line) { lines.push_back(line); };
                s.acceptanceQuitFallback = [this](std::function<bool()> completed) {
                    fallback = std::move(completed);
                };
            });
    }
    // The harness's values live for the process; the next test starts from the launch values.
    ~AcceptanceRun()
    {
        program.reset();
        ShellAcceptance::setToolsPage("list");
        ShellAcceptance::setRevealsHoverChrome(false);
        ShellAcceptance::setToolsRequestedSize({0, 0});
        ShellAcceptance::setToolsOpenRequests(0);
    }

    velmora::AcceptanceHarness& harness() { return *program->program->acceptance(); }
    bool printed(const std::string& line) const
    {
        return std::find(lines.begin(), lines.end(), line) != lines.end();
    }
    std::size_t count(const std::string& start) const
    {
        return std::size_t(
            std::count_if(lines.begin(), lines.end(), [&](const auto& l) { return l.starts_with(start); }));
    }
    /// Moves the program's time on until `done`, a tenth of a second at a time: at least `limit` seconds of
    /// it, and on while what `done` waits for comes from another thread (the final save's write, slow on a
    /// loaded disk), for up to a minute of real time.
    bool until(const std::function<bool()>& done, double limit = 120)
    {
        const auto patience = std::chrono::steady_clock::now() + std::chrono::minutes(1);
        for (double t = 0; !done(); t += 0.1) {
            if (t >= limit) {
                if (std::chrono::steady_clock::now() > patience) {
                    break;
                }
                std::this_thread::yield();
            }
            program->advance(0.1);
        }
        return done();
    }
};

TEST(AcceptanceRun, PlaysItsScenesInOrderThenQuitsThroughTheOrdinaryQuit)
{
    AcceptanceRun run("idle,working,wait-0.5,idle-hover,nothing-here");
    ASSERT_NE(run.program->program->acceptance(), nullptr);
    EXPECT_EQ(run.lines, std::vector<std::string>{"ShellAcceptance: launch hideInterface=false"});
    // The window appearing again starts nothing.
    ShellAcceptance::runIfRequested(run.harness());
    EXPECT_EQ(run.count("ShellAcceptance: launch"), 1u);

    ASSERT_TRUE(run.until([&] { return run.fallback.has_value(); })) << testing::PrintToString(run.lines);
    const std::vector<std::string> after{
        "ShellAcceptance: after idle hideInterface=false phase=idle",
        "ShellAcceptance: after working hideInterface=false phase=working",
        "ShellAcceptance: after wait-0.5 hideInterface=false phase=working",
        "ShellAcceptance: after idle-hover hideInterface=false phase=working",
        "ShellAcceptance: after nothing-here hideInterface=false phase=working",
    };
    std::vector<std::string> seen;
    std::copy_if(run.lines.begin(), run.lines.end(), std::back_inserter(seen),
                 [](const auto& l) { return l.starts_with("ShellAcceptance: after "); });
    EXPECT_EQ(seen, after);
    EXPECT_EQ(run.lines[1], "ShellAcceptance: before scenes hideInterface=false");
    for (const char* scene : {"idle", "working", "wait-0.5", "idle-hover", "nothing-here"}) {
        const fs::path png = run.output / (std::string("t-") + scene + ".png");
        EXPECT_TRUE(fs::exists(png)) << png;
        EXPECT_TRUE(run.printed("ShellAcceptance: " + png.string())) << png;
    }
    // Beside each picture, what it does not show as written: the idle window at its first size shows
    // every text whole and every control in reach.
    std::ifstream facts(run.output / "t-idle.layout.txt");
    const std::string factText((std::istreambuf_iterator<char>(facts)), std::istreambuf_iterator<char>());
    EXPECT_EQ(factText, "none\n");
    EXPECT_TRUE(velmora::ShellAcceptance::revealsHoverChrome() == false) << "the last scene had no -hover";
    // The quit runs on a later turn, with its final save; only then does the fallback learn it completed.
    ASSERT_TRUE(run.until([&] { return run.program->backend->quitRequested(); }, 30));
    EXPECT_TRUE((*run.fallback)());
}

TEST(AcceptanceRun, TheFirstSceneWaitsForTheWorldsFirstPictureAtMostTenMinutes)
{
    for (const bool arrives : {true, false}) {
        AcceptanceRun run("idle");
        bool shown = false;
        run.harness().worldShown = [&shown] { return shown; };
        run.program->advance(10);
        EXPECT_EQ(run.count("ShellAcceptance: before scenes"), 0u) << "no picture yet";
        if (arrives) {
            shown = true;
            run.program->advance(0.5);
            EXPECT_EQ(run.count("ShellAcceptance: before scenes"), 1u) << "the picture came";
        } else {
            run.program->advance(580);
            EXPECT_EQ(run.count("ShellAcceptance: before scenes"), 0u);
            run.program->advance(20);
            EXPECT_EQ(run.count("ShellAcceptance: before scenes"), 1u) << "ten minutes on, without the world";
        }
    }
}

// The rest cover opens and draws its world's first frame seconds after the rest begins on a software
// rasteriser under load: its picture waits for that frame, not for the scene's own few seconds.
TEST(AcceptanceRun, AFullScreenRestIsPhotographedOnceTheCoversWorldHasDrawn)
{
    AcceptanceRun run("rest-fullscreen,idle");
    std::optional<bool> coverDrawn = false;
    run.harness().worldDrawn = [&coverDrawn](bool cover) -> std::optional<bool> {
        return cover ? coverDrawn : std::optional<bool>(true);
    };
    ASSERT_TRUE(run.until([&] { return run.count("ShellAcceptance: before scenes") == 1; }));
    run.program->advance(60);
    EXPECT_EQ(run.count("ShellAcceptance: after rest-fullscreen"), 0u)
        << "photographed before the cover's world drew: " << testing::PrintToString(run.lines);
    coverDrawn = true;
    run.program->advance(0.5);
    EXPECT_EQ(run.count("ShellAcceptance: after rest-fullscreen"), 1u);
    // The main window's world has drawn: the next scene is taken after its own wait.
    ASSERT_TRUE(run.until([&] { return run.count("ShellAcceptance: after idle") == 1; }, 10));
}

TEST(AcceptanceRun, ToolsScenesOpenThePanelOnTheirPageAndReportOneRequest)
{
    AcceptanceRun run("compact-tools-info");
    auto& program = *run.program;
    program.advance(4); // the settle wait
    ASSERT_TRUE(run.printed("ShellAcceptance: before scenes hideInterface=false"));
    EXPECT_EQ(program.window().contentSize(), (kit::Size{560, 380}));
    EXPECT_FALSE(program.find("toolsPanel")) << "the panel opens 0.8 s into the scene";
    program.advance(1.0);
    EXPECT_TRUE(program.find("toolsPanel"));
    EXPECT_TRUE(program.findText(velmora::L10n::text("这片海的生命"))) << "the life page";
    program.advance(1.0); // past 1.6 s: the page's explanation over it
    EXPECT_TRUE(program.findText(velmora::ShellToolsPanel::lifeInformation(false)));
    ASSERT_TRUE(run.until([&] { return run.count("ShellAcceptance: after compact-tools-info") == 1; }));
    const kit::Json report =
        kit::Json::parse(testing_support::TemporaryFolder::read(run.output / "t-compact-tools-info.json"));
    EXPECT_EQ(report["openNotificationCount"], 1);
    EXPECT_EQ(report["toolsPage"], "life");
    EXPECT_EQ(report["requestedContentSize"], (kit::Json{{"width", 560.0}, {"height", 380.0}}));
    EXPECT_EQ(report["geometryChecksPassed"], true) << report.dump(2);
    EXPECT_TRUE(run.printed("ShellAcceptance: " + (run.output / "t-compact-tools-info.json").string() +
                            " geometryChecksPassed=true"));
}

TEST(AcceptanceRun, ACaptureThatCannotBeKeptSaysSoAndTheRunGoesOn)
{
    AcceptanceRun run("tools,idle");
    auto files = std::make_shared<kit::FaultyFileSystem>();
    run.harness().files = files;
    // The picture does not encode: said, nothing written, the report says so.
    run.harness().encodePNG = [](const kit::Image&) { return std::string(); };
    ASSERT_TRUE(run.until([&] { return run.count("ShellAcceptance: after tools") == 1; }));
    EXPECT_TRUE(run.printed("ShellAcceptance: capture encode failed for tools"));
    EXPECT_FALSE(fs::exists(run.output / "t-tools.png"));
    const kit::Json report =
        kit::Json::parse(testing_support::TemporaryFolder::read(run.output / "t-tools.json"));
    EXPECT_EQ(report["screenshotSaved"], false);
    EXPECT_EQ(report["geometryChecksPassed"], true) << "the geometry itself was right";
    // The write fails after the bytes landed (the folder's sync): still a failure, named.
    run.harness().encodePNG = {};
    files->failAt(kit::FaultyFileSystem::Operation::syncFolder, run.output / "t-idle.png", EIO);
    ASSERT_TRUE(run.until([&] { return run.count("ShellAcceptance: after idle") == 1; }));
    EXPECT_EQ(run.count("ShellAcceptance: capture write failed for idle: "), 1u)
        << testing::PrintToString(run.lines);
    EXPECT_FALSE(run.printed("ShellAcceptance: " + (run.output / "t-idle.png").string()));
}

TEST(AcceptanceRun, AMissingOutputFolderFailsEachCaptureAloud)
{
    AcceptanceRun run("tools-hover,resize-burst", "", false);
    ASSERT_TRUE(run.until([&] { return run.fallback.has_value(); })) << testing::PrintToString(run.lines);
    EXPECT_EQ(run.count("ShellAcceptance: capture write failed for tools-hover: "), 1u);
    EXPECT_EQ(run.count("ShellAcceptance: geometry report failed for tools-hover: "), 1u);
    EXPECT_EQ(run.count("ShellAcceptance: capture write failed for resize-"), 15u);
    EXPECT_EQ(run.count("ShellAcceptance: after "), 1u) << "the burst has no after line";
}

TEST(AcceptanceRun, TheResizeBurstWritesFifteenPicturesEachWithOnlyItsWorldReport)
{
    AcceptanceRun run("resize-burst", "");
    ASSERT_TRUE(run.until([&] { return run.fallback.has_value(); }));
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(run.output)) {
        names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    std::vector<std::string> want;
    for (const char* size : {"compact", "tall", "wide"}) {
        for (const char* delay : {"0", "1000", "120", "300", "50"}) {
            want.push_back(std::string("-resize-") + size + "-" + delay + "ms.png");
            want.push_back(std::string("-resize-") + size + "-" + delay + "ms.scene.json");
        }
    }
    EXPECT_EQ(names, want);
    EXPECT_EQ(run.program->window().contentSize(), (kit::Size{700, 900}));
}

TEST(AcceptanceRun, TheToolsPanelFollowsTheHarnessRequests)
{
    program_test::ProgramHarness program;
    auto& centre = kit::InProcessNotifications::shared();
    centre.post(ShellAcceptance::openToolsInfoNotification);
    EXPECT_FALSE(program.find("toolsPanel")) << "a closed panel ignores the information request";
    ShellAcceptance::setToolsPage("no-such-page");
    centre.post(ShellAcceptance::openToolsNotification);
    ASSERT_TRUE(program.find("toolsPanel"));
    EXPECT_TRUE(program.find("toolsLauncher")) << "a name that matches no page opens the launcher";
    ShellAcceptance::setToolsPage("atmosphere");
    centre.post(ShellAcceptance::openToolsNotification);
    EXPECT_FALSE(program.find("toolsLauncher"));
    EXPECT_TRUE(program.findText(velmora::L10n::text("天气与演奏"))) << "an open panel turns to the page";
    centre.post(ShellAcceptance::openToolsInfoNotification);
    ASSERT_TRUE(program.find("toolsInfoPage"));
    program.window().peerKeyChanged(true);
    program.window().keyDown(kit::KeyEvent(kit::Key::escape));
    EXPECT_FALSE(program.find("toolsInfoPage")) << "Escape leaves the information page";
    EXPECT_TRUE(program.find("toolsPanel"));
    centre.post(ShellAcceptance::openToolsInfoNotification);
    ASSERT_TRUE(program.find("toolsInfoPage"));
    centre.post(ShellAcceptance::openToolsNotification);
    EXPECT_FALSE(program.find("toolsInfoPage")) << "opening again clears the information";
    ShellAcceptance::setToolsPage("list");
}

// The feature scenes act on the program's own gift card, keepsakes, world feed, collection and sea words:
// each row plays its scenes, then holds the last state on screen while the test looks.
TEST(AcceptanceRun, FeatureScenesReachTheProgramsGiftCardKeepsakesCollectionAndSeaWords)
{
    using tessavin::JourneyMilestone;
    const auto music = velmora::KeepsakeBundleLibrary::url(kit::Resources::main(), "music", "glb");
    ASSERT_TRUE(music) << "the built-in library has the gallery's fourth model";
    struct Row {
        std::string scenes;
        std::function<void(AcceptanceRun&)> expect;
    };
    const std::vector<Row> rows{
        {"gift",
         [](AcceptanceRun& run) {
             EXPECT_TRUE(run.program->find("giftCard")) << "a card this user has seen shows for the scene";
         }},
        {"keepsake-look",
         [](AcceptanceRun& run) {
             EXPECT_TRUE(run.printed("ShellAcceptance: keepsake-look found no keepsake in the feed"));
         }},
        {"keepsake-gallery-panel,keepsake-look",
         [&music](AcceptanceRun& run) {
             auto& program = *run.program->program;
             // Of the gallery's eight names only "music" is in this library: it keeps its ordinal.
             const std::vector<tessavin::KeepsakeSceneItem> want{
                 {*kit::UUID::parse("00000000-0000-4000-9000-000000000004"), 3,
                  tessavin::KeepsakeSceneItem::Phase::placed(*music), program.model().snapshot.get().dayKey,
                  "synthetic keepsake 4"}};
             EXPECT_EQ(program.worldFeed().keepsakes().items, want);
             EXPECT_EQ(run.count("ShellAcceptance: keepsake-look ordinal=3 phase=placed(" + music->string() +
                                 ") shown="),
                       1u)
                 << testing::PrintToString(run.lines);
             EXPECT_TRUE(program.model().hideInterface) << "the panel variant hides the chrome";
             EXPECT_TRUE(program.keepsakes().records.get().empty()) << "the store never sees the gallery";
         }},
        {"keepsake-accept",
         [](AcceptanceRun& run) {
             auto& keepsakes = run.program->program->keepsakes();
             EXPECT_TRUE(keepsakes.enabled.get() && keepsakes.decided.get());
             EXPECT_EQ(run.program->defaults->boolValue("keepsakesEnabled"), true);
         }},
        {"keepsake-accept,keepsake-decline",
         [](AcceptanceRun& run) {
             auto& keepsakes = run.program->program->keepsakes();
             EXPECT_TRUE(!keepsakes.enabled.get() && keepsakes.decided.get());
             EXPECT_EQ(run.program->defaults->boolValue("keepsakesEnabled"), false);
         }},
        {"collection,collection-sample",
         [](AcceptanceRun& run) {
             EXPECT_TRUE(run.program->program->collection().isOpen.get());
             EXPECT_TRUE(run.program->find("collectionSheet"));
             EXPECT_TRUE(run.program->find("collectionSampleNote"));
         }},
        {"collection,collection-announcement-sample",
         [](AcceptanceRun& run) {
             auto& collection = run.program->program->collection();
             EXPECT_FALSE(collection.isOpen.get());
             EXPECT_EQ(collection.announcement.get(),
                       (std::vector{JourneyMilestone::firstKeepsake, JourneyMilestone::hundredMinutes}));
             EXPECT_FALSE(run.program->find("collectionSheet"));
         }},
        {"words",
         [](AcceptanceRun& run) {
             const auto& showing = run.program->program->seaWordsStage().showing().get();
             ASSERT_TRUE(showing);
             EXPECT_EQ(showing->pick.word.id, "wang-wei-clouds-rise");
             EXPECT_EQ(showing->pick.moment, tessavin::SeaWordMoment::ambient);
             EXPECT_TRUE(run.program->find("seaWordsLine"));
         }},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.scenes);
        // A long wait after the scenes keeps their state on screen while the row looks at it.
        AcceptanceRun run(row.scenes + ",wait-60");
        const std::string last = row.scenes.substr(row.scenes.rfind(',') + 1);
        ASSERT_TRUE(run.until([&] { return run.count("ShellAcceptance: after " + last + " ") == 1; }))
            << testing::PrintToString(run.lines);
        run.program->update();
        row.expect(run);
    }
}

// EEG mode's scenes on the program's own centre: each panel scene's composite numbered on from the last of
// the process, with its line of the model's state; and the watch, which photographs the steady state once
// every half minute and a change at the next poll, then says how many pictures it took.
TEST(AcceptanceRun, EEGScenesNumberTheirCompositesAndTheWatchFollowsTheStatus)
{
    const int before = velmora::EEGAcceptance::compositeCount();
    AcceptanceRun run("eeg-off,eeg-popover,eeg-popover-hover,eeg-watch-1.6");
    const auto watchLine = [&](std::size_t n) {
        std::vector<std::string> seen;
        std::copy_if(run.lines.begin(), run.lines.end(), std::back_inserter(seen),
                     [](const auto& l) { return l.starts_with("EEGAcceptance: t-eeg-watch-"); });
        return seen.size() >= n;
    };
    ASSERT_TRUE(run.until([&] { return watchLine(1); })) << testing::PrintToString(run.lines);
    EXPECT_EQ(velmora::EEGAcceptance::compositeCount(), before + 2);
    for (int n : {before + 1, before + 2}) {
        const std::string name = velmora::EEGAcceptance::compositeName("t-", n);
        EXPECT_TRUE(fs::exists(run.output / name)) << name;
        EXPECT_EQ(run.count("ShellAcceptance: " + name + " eeg="), 1u) << testing::PrintToString(run.lines);
        EXPECT_EQ(run.count("EEGAcceptance: " + name + " panel="), 1u) << "the panel lies on top";
    }
    EXPECT_EQ(run.count("EEGAcceptance: " + velmora::EEGAcceptance::compositeName("t-", before + 3)), 0u);

    // Some seconds into the watch the synthetic preview begins: the changed state is photographed at once.
    run.program->advance(5);
    velmora::EEGModeCenter& centre = run.program->program->eegModeCenter();
    centre.perform(velmora::EEGModeAction::plain(velmora::EEGModeAction::Kind::startSynthetic));
    ASSERT_TRUE(run.until([&] { return run.count("EEGAcceptance: watch finished after ") > 0; }, 200));

    const std::regex taken("EEGAcceptance: (t-eeg-watch-(\\d{3})-(\\d{4})s\\.jpg) state=(.+)");
    std::vector<std::pair<int, std::string>> pictures; // seconds, state
    for (const auto& line : run.lines) {
        std::smatch m;
        if (std::regex_match(line, m, taken)) {
            EXPECT_EQ(std::stoi(m[2]), int(pictures.size()) + 1) << line;
            EXPECT_TRUE(fs::exists(run.output / m[1].str())) << line;
            pictures.emplace_back(std::stoi(m[3]), m[4]);
        }
    }
    ASSERT_GE(pictures.size(), 3u) << testing::PrintToString(run.lines);
    EXPECT_EQ(pictures[0].first, 0);
    EXPECT_NE(pictures[1].second, pictures[0].second) << "the change came next";
    EXPECT_LE(pictures[1].first, 8) << "at the poll after the change";
    for (std::size_t i = 1; i < pictures.size(); ++i) {
        if (pictures[i].second == pictures[i - 1].second) {
            EXPECT_GE(pictures[i].first - pictures[i - 1].first, 29)
                << "a steady state waits out the interval";
        }
    }
    EXPECT_TRUE(run.printed("EEGAcceptance: watch finished after 96 s, " + std::to_string(pictures.size()) +
                            " images"))
        << testing::PrintToString(run.lines);
}

TEST(AcceptanceRun, AWatchOfNoTimeTakesNoPicture)
{
    AcceptanceRun run("eeg-watch-0");
    ASSERT_TRUE(run.until([&] { return run.fallback.has_value(); })) << testing::PrintToString(run.lines);
    EXPECT_TRUE(run.printed("EEGAcceptance: watch finished after 0 s, 0 images"))
        << testing::PrintToString(run.lines);
    EXPECT_EQ(run.count("EEGAcceptance: t-eeg-watch-"), 0u);
}

// The scene waits as long as the watch (6.3 s), but the watch polls once a second and says it finished at the
// poll after its end: the run must not quit before that.
TEST(AcceptanceRun, AListEndingInAWatchEndsOnlyAfterTheWatchHasFinished)
{
    AcceptanceRun run("eeg-watch-0.105");
    ASSERT_TRUE(run.until([&] { return run.fallback.has_value(); }, 200))
        << testing::PrintToString(run.lines);
    EXPECT_TRUE(run.printed("EEGAcceptance: watch finished after 6 s, 1 images"))
        << testing::PrintToString(run.lines);
}

TEST(AcceptanceQuitFallback, EndsWithZeroOnlyAfterTheOrdinaryQuit)
{
    for (const bool completed : {true, false}) {
        std::vector<std::string> lines;
        std::optional<int> status;
        const velmora::AcceptanceQuitFallback fallback{
            [] {}, [completed] { return completed; }, [&](const std::string& line) { lines.push_back(line); },
            [&](int code) { status = code; }};
        fallback.settle();
        EXPECT_EQ(status, completed ? 0 : 3);
        EXPECT_EQ(lines, completed ? std::vector<std::string>{}
                                   : std::vector<std::string>{"ShellAcceptance: quit did not complete"});
    }
}

} // namespace
