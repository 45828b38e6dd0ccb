// The real `sorelle` plays each acceptance list in an isolated instance on a private X server and bus,
// photographs itself and quits; every scene must pass its gate (AcceptanceCheck). The pictures, reports and
// the program's output stay under the build's test-output/acceptance/<list> for a person to look at (a second
// run of the same list at once writes beside it, under <list>-<its process id>).
#include "acceptance/AcceptanceCheck.hpp"
#include "acceptance/EEGAcceptanceCheck.hpp"
#include "helpers/ChildWithOutput.hpp"
#include "helpers/SorelleChild.hpp"
#include "helpers/XvfbProgram.hpp"
#include "kit/foundation/Defaults.hpp"
#include "kit_foundation/TemporaryFolder.hpp"
#include "tessavin/store/SessionStore.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <memory>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include "TestPaths.hpp"

namespace {

namespace fs = std::filesystem;
using acceptance_test::ExpectedScene;
using acceptance_test::ExpectedWorld;

constexpr int screenWidth = 1600;
constexpr int screenHeight = 1000;

ExpectedScene full(std::string scene, std::string phase = "idle")
{
    return {std::move(scene), std::move(phase), 1360, 860};
}
ExpectedScene compact(std::string scene, std::string phase = "idle")
{
    return {std::move(scene), std::move(phase), 560, 380};
}
// The rest cover over the whole screen, photographed in place of the main window.
ExpectedScene cover(std::string scene, std::string phase = "resting")
{
    return ExpectedScene{std::move(scene), std::move(phase), screenWidth, screenHeight}.showing("cover");
}
ExpectedScene tools(std::string scene, int width, int height, std::string page)
{
    return {std::move(scene), "idle", width, height, std::move(page), double(width), double(height)};
}

// Every scene that shows the world holds its planet to the 2 % by the axes the program reports it drawn.
// The main window alone over the world: the planet found in the middle of the picture too, and its measure
// there within the looser tolerance of the report (moons, ships and islands at its rim move the picture's
// measure by up to 5 %, so the picture alone cannot hold the 2 %).
ExpectedScene planet(ExpectedScene row)
{
    return row.withWorld(ExpectedWorld::planetShown);
}
// The world drawn beneath, the planet partly hidden by the interface or cut by the window's shape.
ExpectedScene world(ExpectedScene row)
{
    return row.withWorld(ExpectedWorld::drawn);
}
ExpectedScene toolsPanel(ExpectedScene row)
{
    return world(row.showing("window", "toolsPanel"));
}

std::vector<ExpectedScene> toolsList()
{
    return {planet(full("wait-8")),
            planet(full("idle")),
            toolsPanel(tools("tools", 1360, 860, "list")),
            toolsPanel(tools("tools-weather", 1360, 860, "atmosphere")),
            toolsPanel(tools("tools-life", 1360, 860, "life")),
            toolsPanel(tools("tools-info", 1360, 860, "life")),
            toolsPanel(tools("compact-tools", 560, 380, "list")),
            toolsPanel(tools("compact-tools-weather", 560, 380, "atmosphere")),
            toolsPanel(tools("compact-tools-life", 560, 380, "life")),
            toolsPanel(tools("compact-tools-info", 560, 380, "life")),
            toolsPanel(tools("wide-short-tools", 1360, 380, "list")),
            toolsPanel(tools("tools-resize", 560, 380, "list"))};
}

std::string names(const std::vector<ExpectedScene>& rows, const std::vector<std::string>& extra = {})
{
    std::string list;
    for (const auto& row : rows) {
        list += (list.empty() ? "" : ",") + row.scene;
    }
    for (const auto& name : extra) {
        list += "," + name;
    }
    return list;
}

// The private X server and session bus one run needs, and the folder of the isolated instance.
struct Isolation {
    testing_support::TemporaryFolder folder;
    sorelle_test::ChildWithOutput xserver{
        "Xvfb",
        {"-displayfd", "1", "-screen", "0",
         std::to_string(screenWidth) + "x" + std::to_string(screenHeight) + "x24", "-nolisten", "tcp"}};
    std::string display;
    sorelle_test::ChildWithOutput bus{"dbus-daemon", {"--session", "--nofork", "--print-address=1"}};
    std::string busAddress;

    Isolation()
    {
        const std::string number = xserver.readLine();
        display = number.empty() ? "" : ":" + number;
        busAddress = bus.readLine();
        for (const char* sub : {"home", "data", "config", "run"}) {
            fs::create_directories(folder / sub);
            ::chmod((folder / sub).c_str(), 0700);
        }
    }
};

// The emptied folder one run of a list writes its pictures, reports and program output in, held until its
// checks are done: test-output/acceptance/<list>, or while another run of the same list in this build holds
// that one (the list run twice at once), one named after this process beside it. With one folder for both,
// each run emptied the other's pictures and both programs wrote into one log.
class OutputFolder {
  public:
    explicit OutputFolder(const std::string& list)
    {
        const fs::path lists = fs::path(SORELLE_TEST_OUTPUT) / "acceptance";
        fs::create_directories(lists);
        // The claim is a lock on a file beside the folders, so a run that dies lets go of it.
        lock_ = ::open((lists / ("." + list + ".claim")).c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
        const bool claimed = lock_ >= 0 && ::flock(lock_, LOCK_EX | LOCK_NB) == 0;
        path_ = lists / (claimed ? list : list + "-" + std::to_string(::getpid()));
        fs::remove_all(path_);
        fs::create_directories(path_);
    }
    OutputFolder(const OutputFolder&) = delete;
    OutputFolder& operator=(const OutputFolder&) = delete;
    ~OutputFolder()
    {
        if (lock_ >= 0) {
            ::close(lock_);
        }
    }
    const fs::path& path() const { return path_; }

  private:
    int lock_ = -1;
    fs::path path_;
};

struct Outcome {
    /// Held while the run's folder is read.
    std::shared_ptr<const OutputFolder> folder;
    int status = -1;
    bool timedOut = false;
    std::vector<std::string> log;
    fs::path output;
    fs::path record;
    /// The phase of the record the run left, once it was read; none when it does not load.
    std::optional<std::string> recordPhase;
};

std::vector<std::string> joined(std::vector<std::string> variables, const std::vector<std::string>& more)
{
    variables.insert(variables.end(), more.begin(), more.end());
    return variables;
}

Outcome play(const std::string& list, const std::string& scenes, const std::string& language,
             const std::vector<std::string>& extraVariables = {})
{
    Isolation isolation;
    Outcome outcome;
    if (isolation.display.empty() || isolation.busAddress.empty()) {
        return outcome;
    }
    const fs::path tmp = isolation.folder.path();
    outcome.folder = std::make_shared<const OutputFolder>(list);
    outcome.output = outcome.folder->path();
    outcome.record = tmp / "data" / "check" / "session.json";
    const std::string suite = "org.sorelle.velmora.check." + list;
    {
        const kit::Environment place(kit::Environment::Variables{
            {"HOME", (tmp / "home").string()}, {"XDG_CONFIG_HOME", (tmp / "config").string()}});
        kit::Defaults(suite, kit::Defaults::folderFor(place)).setString("appLanguage", language);
    }
    const char* asan = std::getenv("ASAN_OPTIONS");
    const fs::path logFile = outcome.output / "sorelle.log";
    sorelle_test::SorelleChild child(
        SORELLE_PROGRAM, tmp, logFile,
        joined({"HOME=" + (tmp / "home").string(), "XDG_DATA_HOME=" + (tmp / "data").string(),
                "XDG_CONFIG_HOME=" + (tmp / "config").string(), "XDG_RUNTIME_DIR=" + (tmp / "run").string(),
                "XDG_CACHE_HOME=" + (tmp / "home" / "cache").string(),
                "XDG_STATE_HOME=" + (tmp / "home" / "state").string(), "DISPLAY=" + isolation.display,
                "QT_QPA_PLATFORM=xcb", "DBUS_SESSION_BUS_ADDRESS=" + isolation.busAddress,
                "DBUS_SYSTEM_BUS_ADDRESS=" + isolation.busAddress,
                "PULSE_SERVER=unix:" + (tmp / "run" / "no-pulse").string(),
                "VELMORA_DATA_PATH=" + outcome.record.string(), "VELMORA_DEFAULTS_SUITE=" + suite,
                "VELMORA_ACCEPTANCE_SCENES=" + scenes, "VELMORA_ACCEPTANCE_DIR=" + outcome.output.string(),
                "VELMORA_ACCEPTANCE_PREFIX=" + list,
                // libxkbcommon's bounded copies of unterminated keymap names are no fault.
                "ASAN_OPTIONS=" + std::string(asan ? asan : "") + ":strict_string_checks=0"},
               extraVariables));
    // The ocean draws while the program is the active application; with no window manager on the server
    // the test gives its main window the keyboard once it shows, as a desktop would at launch, and keeps it
    // there until the scenes begin.
    int ended = -1;
    {
        sorelle_test::XSide x(isolation.display);
        std::optional<xcb_window_t> window;
        if (x.ok() &&
            sorelle_test::eventually([&] { return (window = x.mainWindow(child.pid())).has_value(); },
                                     sorelle_test::slowFrames)) {
            const auto settled = [&] {
                for (const auto& line : acceptance_test::readLines(logFile)) {
                    if (line.starts_with("ShellAcceptance: before scenes")) {
                        return true;
                    }
                }
                return (ended = child.waitForEnd(std::chrono::milliseconds(0))) != -1;
            };
            x.keepFocus(*window, settled, std::chrono::seconds(240));
        }
    }
    outcome.status = ended != -1 ? ended : child.waitForEnd(std::chrono::seconds(480));
    if (outcome.status == -1) {
        outcome.timedOut = true;
        ::kill(child.pid(), SIGTERM);
        if (child.waitForEnd(std::chrono::seconds(5)) == -1) {
            ::kill(child.pid(), SIGKILL);
            child.waitForEnd(std::chrono::seconds(5));
        }
    }
    outcome.log = acceptance_test::readLines(logFile);
    tessavin::SessionStore store(outcome.record);
    if (const auto loaded = store.load()) {
        outcome.recordPhase = std::string(tessavin::toString(loaded->phase));
    }
    return outcome;
}

// The run as a whole and every scene of it; the findings read as the failure message.
void expectPassed(const std::string& list, const std::vector<ExpectedScene>& rows, const Outcome& run)
{
    if (run.output.empty()) {
        GTEST_SKIP() << "Xvfb or dbus-daemon is not installed";
    }
    ASSERT_FALSE(run.timedOut) << list << " did not end within its deadline; see "
                               << (run.output / "sorelle.log");
    EXPECT_TRUE(WIFEXITED(run.status) && WEXITSTATUS(run.status) == 0)
        << list << " ended with wait status " << run.status << "; see " << (run.output / "sorelle.log");
    auto findings = acceptance_test::check(rows, run.output, list + "-", run.log);
    if (!run.recordPhase) {
        findings.push_back({"", "the record does not load"});
    } else if (*run.recordPhase != rows.back().phase) {
        findings.push_back({"", "the record's phase is " + *run.recordPhase + ", want " + rows.back().phase});
    }
    EXPECT_TRUE(findings.empty()) << acceptance_test::describe(findings);
}

TEST(Acceptance, tools)
{
    const auto rows = toolsList();
    const Outcome run = play("tools", names(rows, {"resize-burst"}), "zh-Hans");
    expectPassed("tools", rows, run);
    for (const char* size : {"compact", "wide", "tall"}) {
        for (const char* delay : {"0", "50", "120", "300", "1000"}) {
            const auto file = run.output / (std::string("tools-resize-") + size + "-" + delay + "ms.png");
            EXPECT_TRUE(fs::exists(file)) << file;
        }
    }
    // Once a resize has settled, the world shows its planet in the window's new shape.
    const auto settled = run.output / "tools-resize-wide-1000ms.png";
    const auto problem = acceptance_test::planetProblem(settled).value_or("");
    EXPECT_FALSE(problem.starts_with("no planet")) << settled.filename() << ": " << problem;
    // Through the burst, and while the window still shows a frame drawn for its old shape, the planet is
    // drawn round (the tools panel lies over it, so the pictures are not measured).
    for (const char* size : {"compact", "wide", "tall"}) {
        for (const char* delay : {"0", "50", "120", "300", "1000"}) {
            const std::string scene = std::string("tools-resize-") + size + "-" + delay + "ms";
            const auto found = acceptance_test::reportedPlanetProblem(run.output / (scene + ".scene.json"),
                                                                      run.output / (scene + ".png"), false);
            EXPECT_FALSE(found) << scene << ": " << found.value_or("");
        }
    }
}

TEST(Acceptance, tools_en)
{
    const auto rows = toolsList();
    expectPassed("tools-en", rows, play("tools-en", names(rows), "en"));
}

TEST(Acceptance, session)
{
    const std::vector<ExpectedScene> rows{
        planet(full("wait-8")),
        planet(full("idle")),
        world(full("working", "working")),
        world(full("rest-window", "resting")),
        world(full("rest-window-dim", "resting")),
        world(full("returning", "returning")),
        cover("rest-fullscreen").withWorld(ExpectedWorld::planetShown),
        world(full("rest-fullscreen-end", "returning")),
        world(full("compact-returning", "returning")),
        world(full("compact-intent", "returning").showing("sheet", "intentSheet")),
        world(full("compact-wrapup", "working").showing("sheet", "confirmWrapUp")),
        world(full("hidden-returning", "returning")),
        world(full("hidden-reset", "resetting")),
    };
    expectPassed("session", rows, play("session", names(rows), "zh-Hans"));
}

// Each sheet in front when its scene is photographed, the settings also in the smallest window, the intent
// sheet ranking the seeded history; `footprintsTitle` and `historyTitle` in the list's language.
std::vector<ExpectedScene> sheetsList(const std::string& footprintsTitle, const std::string& historyTitle)
{
    return {
        planet(full("wait-8")),
        planet(full("idle")),
        world(full("settings").showing("sheet", "settingsSheet")),
        world(full("settings-hover").showing("sheet", "settingsSheet")),
        world(full("lab").showing("window", "labPanel")),
        world(compact("compact-lab").showing("window", "labPanel")),
        world(compact("compact-settings").showing("sheet", "settingsSheet")),
        world(compact("footprints").showing("sheet", "", footprintsTitle)),
        world(full("intent").showing("sheet", "intentSheet")),
        world(full("intent-history").showing("sheet", "intentSheet", historyTitle)),
        world(full("hidden")),
        world(full("setings")),
    };
}

TEST(Acceptance, sheets)
{
    const auto rows = sheetsList("生活，慢慢留下痕迹。", "回一封最短的邮件");
    expectPassed("sheets", rows, play("sheets", names(rows), "zh-Hans"));
}

TEST(Acceptance, sheets_en)
{
    const auto rows = sheetsList("Life leaves its traces, slowly.", "Reply to the shortest email");
    expectPassed("sheets-en", rows, play("sheets-en", names(rows), "en"));
}

// A name that begins with "gift" shows the card at launch on a fresh suite; it stays over the compact window.
TEST(Acceptance, gift)
{
    const std::vector<ExpectedScene> rows{world(full("wait-8").showing("window", "giftCard")),
                                          world(full("gift").showing("window", "giftCard")),
                                          world(compact("compact").showing("window", "giftCard"))};
    expectPassed("gift", rows, play("gift", names(rows), "zh-Hans"));
}

// A finished round's keepsake from the built-in library once the user agrees, a look at it, the gallery of
// library models with and without the chrome, and the withdrawn consent.
TEST(Acceptance, keepsakes)
{
    const std::vector<ExpectedScene> rows{
        planet(full("wait-8")),
        planet(full("idle")),
        world(full("working", "working")),
        world(full("rest-window", "resting")),
        world(full("returning", "returning")),
        world(full("keepsake-accept", "returning")),
        world(full("keepsake-look", "returning")),
        world(full("keepsake-gallery", "returning")).showingTheGallery(),
        world(full("keepsake-gallery-panel", "returning")).showingTheGallery(),
        world(full("keepsake-decline", "returning")),
    };
    const Outcome run = play("keepsakes", names(rows), "zh-Hans");
    expectPassed("keepsakes", rows, run);
    // The accepted round's keepsake reached the world before the look.
    const auto look = std::find_if(run.log.begin(), run.log.end(), [](const std::string& line) {
        return line.starts_with("ShellAcceptance: keepsake-look ");
    });
    ASSERT_NE(look, run.log.end());
    EXPECT_TRUE(look->starts_with("ShellAcceptance: keepsake-look ordinal=")) << *look;
}

// The gallery first thing after launch, where the keepsake controller's first store load is still on its
// way: the gallery waits for it, so the load does not land after the gallery and replace its keepsakes.
TEST(Acceptance, keepsake_gallery_at_launch)
{
    const std::vector<ExpectedScene> rows{
        world(full("keepsake-gallery")).showingTheGallery(),
        world(full("keepsake-gallery-panel")).showingTheGallery(),
    };
    expectPassed("keepsake-gallery", rows, play("keepsake-gallery", names(rows), "zh-Hans"));
}

// The sheet after a real round, then the sample on each of its sections, small, and the milestone toast.
TEST(Acceptance, collection)
{
    const std::vector<ExpectedScene> rows{
        planet(full("wait-8")),
        planet(full("idle")),
        world(full("collection-flow", "returning")),
        world(full("collection", "returning").showing("sheet", "collectionSheet")),
        world(full("collection-sample", "returning").showing("sheet", "collectionSheet")),
        world(full("collection-keepsakes", "returning").showing("sheet", "collectionSheet")),
        world(full("collection-journey", "returning").showing("sheet", "collectionSheet")),
        world(compact("compact-collection", "returning").showing("sheet", "collectionSheet")),
        world(full("collection-announcement-sample", "returning")),
    };
    expectPassed("collection", rows, play("collection", names(rows), "zh-Hans"));
}

// A sea word typing and whole over the sea, then typing and whole on the cover of a full-screen rest.
TEST(Acceptance, words)
{
    const std::vector<ExpectedScene> rows{
        planet(full("wait-8")),
        planet(full("idle")),
        world(full("words")),
        world(full("words-full")),
        world(full("working", "working")),
        cover("rest-fullscreen").withWorld(ExpectedWorld::planetShown),
        world(cover("words-rest")),
        world(cover("words-rest-full")),
        world(full("rest-fullscreen-end", "returning")),
    };
    expectPassed("words", rows, play("words", names(rows), "zh-Hans"));
}

// EEG mode from off through the headband on the stand-in bridge (found, connected, calibrating) and off
// again, then the synthetic preview with the panel opened over it and left open as the preview ends, and a
// timed watch of the steady state: each picture shows the glyph or the panel in the state its scene names,
// the panel's composites are numbered on, and the watch photographs the state again every half minute.
TEST(Acceptance, eeg)
{
    // The panel is asked for twice (the second time with the hover chrome up), so its composites count on.
    const std::vector<ExpectedScene> rows{
        world(full("wait-8")),
        world(full("eeg-off")),
        world(full("eeg-start")),
        world(full("eeg-connect")),
        world(full("eeg-calibrate")),
        world(full("eeg-stop")),
        world(full("eeg-synthetic")),
        world(full("eeg-popover")),
        world(full("eeg-synthetic-end")),
        world(full("eeg-popover-hover")),
        world(full("eeg-watch-0.75")),
    };
    const Outcome run = play(
        "eeg", names(rows), "zh-Hans",
        {std::string("VELMORA_MUSE_BRIDGE=") + SORELLE_FAKE_MUSE_BRIDGE, "FAKE_MUSE_BRIDGE_SCRIPT=normal"});
    expectPassed("eeg", rows, run);
    const auto findings = acceptance_test::checkEEG(run.output, "eeg-", run.log, 45);
    EXPECT_TRUE(findings.empty()) << acceptance_test::describe(findings);
}

} // namespace
