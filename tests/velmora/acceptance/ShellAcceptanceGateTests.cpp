// The acceptance harness's pure parts: the gate over the environment (the released record included), the
// scene list, the waits read from scene names, and the tools scenes' geometry report.
#include "velmora/acceptance/AcceptanceToolsReport.hpp"
#include "velmora/acceptance/ShellAcceptance.hpp"

#include <gtest/gtest.h>

#include <cmath>

namespace {

namespace ShellAcceptance = velmora::ShellAcceptance;
using Refusal = ShellAcceptance::GateRefusal;
using Variables = kit::Environment::Variables;

// A set of variables that passes the gate when the run is not the released instance. Tests start
// from it and alter one thing, so a refusal can be traced to that change.
Variables openRun()
{
    return {{"VELMORA_ACCEPTANCE_SCENES", "idle"},
            {"VELMORA_ACCEPTANCE_DIR", "/tmp/out"},
            {"VELMORA_DATA_PATH", "/tmp/check/session.json"},
            {"VELMORA_DEFAULTS_SUITE", "org.sorelle.velmora.check.tools"}};
}

TEST(ShellAcceptanceGate, OpensOnlyForAnIsolatedDevelopmentRun)
{
    // The data folder is handed to the gate as an argument, so the outcome does not depend on the
    // home folder of whoever runs the test. The released record's folder is "Velmora" directly
    // under it.
    const std::filesystem::path dataHome = "/home/someone/.local/share";
    struct Row {
        const char* name;
        // Edits the row's own copy of the open run; an empty function leaves the run as it is.
        std::function<void(Variables&)> change;
        bool formal;
        std::optional<Refusal> refusal;
    };
    const std::vector<Row> rows{
        {"every variable", [](Variables&) {}, false, std::nullopt},
        {"a lone comma is a scene list", [](Variables& v) { v["VELMORA_ACCEPTANCE_SCENES"] = ","; }, false,
         std::nullopt},
        {"no scenes", [](Variables& v) { v.erase("VELMORA_ACCEPTANCE_SCENES"); }, false, Refusal::noScenes},
        {"empty scenes", [](Variables& v) { v["VELMORA_ACCEPTANCE_SCENES"] = ""; }, false, Refusal::noScenes},
        {"no output folder", [](Variables& v) { v.erase("VELMORA_ACCEPTANCE_DIR"); }, false,
         Refusal::noOutputFolder},
        {"an empty output folder is present", [](Variables& v) { v["VELMORA_ACCEPTANCE_DIR"] = ""; }, false,
         std::nullopt},
        {"no data path", [](Variables& v) { v.erase("VELMORA_DATA_PATH"); }, false, Refusal::noDataPath},
        {"the released suite", [](Variables& v) { v["VELMORA_DEFAULTS_SUITE"] = "org.sorelle.velmora.app"; },
         false, Refusal::notACheckSuite},
        {"no suite", [](Variables& v) { v.erase("VELMORA_DEFAULTS_SUITE"); }, false, Refusal::notACheckSuite},
        {"the released instance", [](Variables&) {}, true, Refusal::releasedInstance},
        {"the released record",
         [dataHome](Variables& v) { v["VELMORA_DATA_PATH"] = (dataHome / "Velmora/session.json").string(); },
         false, Refusal::releasedRecord},
        {"the released folder itself",
         [dataHome](Variables& v) { v["VELMORA_DATA_PATH"] = (dataHome / "Velmora/").string(); }, false,
         Refusal::releasedRecord},
        {"a path that climbs into the released folder",
         [dataHome](Variables& v) {
             // The text begins with the development folder, but after ".." is resolved it is
             // Velmora/x.json, so the path has to be normalised before it is compared.
             v["VELMORA_DATA_PATH"] = (dataHome / "Velmora-dev/../Velmora/x.json").string();
         },
         false, Refusal::releasedRecord},
        {"the development folder beside it",
         [dataHome](Variables& v) {
             // "Velmora-dev" shares its first letters with "Velmora", so a plain comparison of
             // string beginnings would refuse it; whole path components have to match.
             v["VELMORA_DATA_PATH"] = (dataHome / "Velmora-dev/session.json").string();
         },
         false, std::nullopt},
        {"a folder whose name only begins like it",
         [dataHome](Variables& v) {
             v["VELMORA_DATA_PATH"] = (dataHome / "VelmoraCheck/session.json").string();
         },
         false, std::nullopt},
    };
    for (const Row& row : rows) {
        // A fresh map for each row keeps one row's edits from leaking into the next.
        Variables variables = openRun();
        row.change(variables);
        const kit::Environment environment(variables);
        EXPECT_EQ(ShellAcceptance::gateRefusal(environment, row.formal, dataHome), row.refusal) << row.name;
        // The gate's two questions must agree: a run is active exactly when there is no refusal.
        EXPECT_EQ(ShellAcceptance::isActive(environment, row.formal, dataHome), !row.refusal) << row.name;
    }
}

TEST(ShellAcceptanceGate, ARelativeDataPathIsResolvedAgainstTheWorkingFolder)
{
    const auto here = std::filesystem::current_path();
    Variables variables = openRun();
    variables["VELMORA_DATA_PATH"] = "Velmora/session.json";
    // With the working folder as data folder, the relative path becomes here/Velmora/session.json,
    // which lies in the released folder.
    EXPECT_EQ(ShellAcceptance::gateRefusal(kit::Environment(variables), false, here),
              Refusal::releasedRecord);
    // The same path is allowed once the data folder is another one, so the name "Velmora" alone
    // does not cause a refusal.
    EXPECT_EQ(ShellAcceptance::gateRefusal(kit::Environment(variables), false, here / "elsewhere"),
              std::nullopt);
}

TEST(ShellAcceptanceScenes, TheListAndTheWaitsReadAsWritten)
{
    using List = std::vector<std::string>;
    // Empty entries are dropped, which is why a lone comma opens the gate above yet names no
    // scene.
    EXPECT_EQ(ShellAcceptance::sceneList(","), List{});
    // Spaces are kept: " working" with its leading space is a different name from "working".
    EXPECT_EQ(ShellAcceptance::sceneList("idle, working"), (List{"idle", " working"}));
    // Repeats stay in the list and in order, so a scene can be run twice.
    EXPECT_EQ(ShellAcceptance::sceneList("idle,,idle,"), (List{"idle", "idle"}));
    // A prefix that is set but empty still gives the separator "-", while an absent one gives an
    // empty string; the two cases must not be merged.
    EXPECT_EQ(ShellAcceptance::outputPrefix(kit::Environment(Variables{{"VELMORA_ACCEPTANCE_PREFIX", ""}})),
              "-");
    EXPECT_EQ(ShellAcceptance::outputPrefix(kit::Environment(Variables{})), "");

    struct Row {
        std::string text;
        // No value means that the text is not accepted as a number, which differs from a wait of
        // 0.
        std::optional<double> seconds;
    };
    // The whole text must be a finite number, so a trailing "s", a leading space and the
    // spelled-out infinities are refused. Numbers beyond a day are limited to 86,400 either way,
    // even when they overflow a double: "1e999" gives 86,400 where "inf" gives nothing. "1e-999"
    // underflows to 0, and small negative values such as -3 pass unchanged.
    const std::vector<Row> rows{
        {"2.5", 2.5},
        {"0", 0},
        {"-3", -3},
        {"1e2", 100},
        {"", std::nullopt},
        {"x", std::nullopt},
        {"2.5s", std::nullopt},
        {" 2", std::nullopt},
        {"inf", std::nullopt},
        {"-inf", std::nullopt},
        {"nan", std::nullopt},
        {"infinity", std::nullopt},
        {"86401", 86'400},
        {"1e300", 86'400},
        {"1e999", 86'400},
        {"-1e999", -86'400},
        {"1e-999", 0},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(ShellAcceptance::waitSeconds(row.text), row.seconds) << "\"" << row.text << "\"";
    }
    EXPECT_TRUE(ShellAcceptance::isToolScene("tools-hover"));
    EXPECT_TRUE(ShellAcceptance::isToolScene("tools-resize-before"));
    // "tools" followed by a space is no match, and neither is a capital T: the test is on the
    // exact characters.
    EXPECT_FALSE(ShellAcceptance::isToolScene("tools "));
    EXPECT_FALSE(ShellAcceptance::isToolScene("Tools"));
    // The suffix is removed repeatedly, not just once, so "settings-hover-hover" ends as
    // "settings".
    EXPECT_EQ(ShellAcceptance::withoutHover("settings-hover-hover"), "settings");
}

// Makes the facts for a saved picture and a window numbered 3 with a fixed minimum of 560 × 380.
// The bounds are the full content, the usable size is what the chrome leaves, and a gap between
// them stands for that chrome.
velmora::AcceptanceToolsFacts windowFacts(kit::Size requested, kit::Size bounds, kit::Size usable, int opens)
{
    velmora::AcceptanceToolsFacts facts;
    facts.scene = "compact-tools-hover";
    facts.toolsPage = "list";
    facts.requested = requested;
    facts.openRequests = opens;
    facts.saved = true;
    // The conversion to int cuts off fractions, so bounds should be whole numbers if the picture
    // is to match them.
    facts.imagePixels = std::make_pair(int(bounds.width), int(bounds.height));
    facts.window = velmora::AcceptanceToolsFacts::Window{
        3, {20, 40, bounds.width, bounds.height}, bounds, usable, {560, 380}};
    return facts;
}

TEST(AcceptanceToolsReport, TheWindowChecksAsTheirCasesSay)
{
    struct Row {
        const char* name;
        velmora::AcceptanceToolsFacts facts;
        bool matchesRequested;
        bool matchesExpected;
        bool clamped;
        bool passed;
    };
    // Sizes and request count are those of the passing row, so the popover is the one reason for
    // the failure.
    auto withPopover = windowFacts({560, 380}, {560, 380}, {560, 380}, 1);
    withPopover.popovers.push_back({9, "popover", {0, 0, 200, 100}, true, 3});
    // The four flags are matches requested, matches expected, clamped and passed. In the chrome
    // row the window differs from the request but passes, because the minimum explains the
    // difference. In the last row 1360 × 860 is above the minimum, so ending at 1000 × 700 has no
    // such excuse. A request of 559.6 against a minimum of 560 falls within the tolerance and is
    // not called clamped.
    const std::vector<Row> rows{
        {"as requested, once", windowFacts({560, 380}, {560, 380}, {560, 380}, 1), true, true, false, true},
        {"two open requests", windowFacts({560, 380}, {560, 380}, {560, 380}, 2), true, true, false, false},
        {"no open request", windowFacts({560, 380}, {560, 380}, {560, 380}, 0), true, true, false, false},
        {"a visible popover", withPopover, true, true, false, false},
        {"clamped under a 28-point chrome", windowFacts({400, 300}, {560, 408}, {560, 380}, 1), false, true,
         true, true},
        {"559.6 is not clamped", windowFacts({559.6, 400}, {560, 400}, {560, 400}, 1), true, true, false,
         true},
        {"a window that did not follow", windowFacts({1360, 860}, {1000, 700}, {1000, 700}, 1), false, false,
         false, false},
    };
    for (const Row& row : rows) {
        const kit::Json report = velmora::AcceptanceToolsReport::make(row.facts);
        EXPECT_EQ(report["actualSizeMatchesRequested"], row.matchesRequested) << row.name;
        EXPECT_EQ(report["usableSizeMatchesExpected"], row.matchesExpected) << row.name;
        EXPECT_EQ(report["wasMinimumClamped"], row.clamped) << row.name;
        // A size difference is unexpected when the window neither matches the request nor was held
        // at its minimum.
        EXPECT_EQ(report["unexpectedSizeDifference"], !row.matchesRequested && !row.clamped) << row.name;
        EXPECT_EQ(report["geometryChecksPassed"], row.passed) << row.name;
        EXPECT_EQ(report["schemaVersion"], 2) << row.name;
        EXPECT_EQ(report["scene"], "compact-tools-hover") << row.name;
    }
    // Worked through: the chrome takes 408 - 380 = 28 points of height, so a request of 400 × 300
    // leaves 400 × 272 usable. Both sides are below the minimum and are raised to 560 × 380, which
    // is the usable size the window has.
    const kit::Json chrome =
        velmora::AcceptanceToolsReport::make(windowFacts({400, 300}, {560, 408}, {560, 380}, 1));
    EXPECT_EQ(chrome["requestedUsableSizeBeforeMinimum"], (kit::Json{{"width", 400.0}, {"height", 272.0}}));
    EXPECT_EQ(chrome["expectedUsableSizeAfterMinimum"], (kit::Json{{"width", 560.0}, {"height", 380.0}}));
    EXPECT_EQ(chrome["titlebarInset"], 28.0);
    EXPECT_EQ(chrome["excludedChromeSize"], (kit::Json{{"width", 0.0}, {"height", 28.0}}));
}

TEST(AcceptanceToolsReport, WithoutAWindowOnlyTheCommonKeysAreWritten)
{
    velmora::AcceptanceToolsFacts facts;
    facts.scene = "tools";
    facts.toolsPage = "life";
    // This popover has no parent window, shown by -1, so it is counted among the visible popovers
    // below but not among the child windows.
    facts.popovers.push_back({7, "popover", {1, 2, 3, 4}, false, -1});
    const kit::Json report = velmora::AcceptanceToolsReport::make(facts);
    EXPECT_EQ(report["mainWindowFound"], false);
    EXPECT_EQ(report["screenshotSaved"], false);
    // Values that could not be measured are left out instead of being written as zero, so a reader
    // of the report has to test for the key first.
    EXPECT_FALSE(report.contains("screenshotPixelSize"));
    EXPECT_FALSE(report.contains("actualContentSize"));
    // A missing window counts as a failed check, not as one that was skipped.
    EXPECT_EQ(report["geometryChecksPassed"], false);
    EXPECT_EQ(report["visiblePopoverWindowCount"], 1);
    EXPECT_EQ(report["visiblePopoverChildWindowCount"], 0);
    EXPECT_EQ(report["visiblePopoverWindows"][0]["parentWindowNumber"], -1);
    // A window without content keeps to the common keys too, with its picture's size.
    facts.window = velmora::AcceptanceToolsFacts::Window{1, {0, 0, 10, 10}, std::nullopt, {10, 10}, {0, 0}};
    facts.imagePixels = std::make_pair(20, 20);
    const kit::Json bare = velmora::AcceptanceToolsReport::make(facts);
    // The window counts as found even without content bounds; what drops out is the geometry that
    // would be worked out from them.
    EXPECT_EQ(bare["mainWindowFound"], true);
    EXPECT_EQ(bare["screenshotPixelSize"], (kit::Json{{"width", 20}, {"height", 20}}));
    EXPECT_FALSE(bare.contains("calculatedToolsPanelFrame"));
}

} // namespace
