// The acceptance gate's checker on small output folders made here: a folder that passes, and one row per
// way a scene fails its gate, each named in the failure message.
#include "acceptance/AcceptanceCheck.hpp"
#include "kit/foundation/Json.hpp"
#include "kit/ui/Graphics.hpp"
#include "kit_foundation/TemporaryFolder.hpp"

#include <gtest/gtest.h>

#include <functional>

namespace {

using acceptance_test::ExpectedScene;
using testing_support::TemporaryFolder;

const kit::Color ink = kit::Color::rgb(0.031, 0.061, 0.087);

// A window picture: ink ground with a lighter band, so it is never one flat colour, unless asked; with a
// sea in the middle when asked.
std::string picture(int width, int height, bool flat = false, kit::Color ground = ink, bool sea = false)
{
    const auto image = kit::Graphics::drawImage({double(width), double(height)}, 1, [&](kit::Canvas& canvas) {
        canvas.fill(kit::Path::rect({0, 0, double(width), double(height)}), kit::Paint(ground),
                    {0, 0, double(width), double(height)});
        if (sea) {
            const kit::Rect middle{width / 4.0, height / 4.0, width / 2.0, height / 2.0};
            canvas.fill(kit::Path::rect(middle), kit::Paint(kit::Color::rgb(0.1, 0.3, 0.4)), middle);
        }
        if (!flat) {
            canvas.fill(kit::Path::rect({0, 0, 10, double(height)}), kit::Paint(kit::Color::white()),
                        {0, 0, 10, double(height)});
        }
    });
    return kit::Graphics::encodePNG(*image);
}

kit::Json report(int opens, bool passed)
{
    return {{"schemaVersion", 2},
            {"toolsPage", "list"},
            {"requestedContentSize", {{"width", 560}, {"height", 380}}},
            {"openNotificationCount", opens},
            {"geometryChecksPassed", passed},
            {"actualContentSize", {{"width", 560}, {"height", 380}}},
            {"calculatedToolsPanelFrame", {{"x", 200}, {"y", 66}, {"width", 344}, {"height", 300}}}};
}

struct Folder {
    TemporaryFolder folder;
    std::vector<std::string> log{"ShellAcceptance: launch hideInterface=false",
                                 "ShellAcceptance: before scenes hideInterface=false"};

    void scene(const std::string& name, const std::string& phase, const std::string& png)
    {
        TemporaryFolder::write(folder / ("t-" + name + ".png"), png);
        log.push_back("ShellAcceptance: after " + name + " hideInterface=false phase=" + phase);
    }
};

const std::vector<ExpectedScene> expected{
    {"idle", "idle", 560, 380},
    {"compact-tools", "idle", 560, 380, "list", 560, 380},
};

void fill(Folder& f)
{
    f.scene("idle", "idle", picture(560, 380, false, ink, true));
    f.scene("compact-tools", "idle", picture(560, 380));
    TemporaryFolder::write(f.folder / "t-compact-tools.json", report(1, true).dump(2));
}

TEST(AcceptanceCheck, AFolderThatPassesHasNoFindings)
{
    Folder f;
    fill(f);
    const auto findings = acceptance_test::check(expected, f.folder.path(), "t-", f.log);
    EXPECT_TRUE(findings.empty()) << acceptance_test::describe(findings);
}

TEST(AcceptanceCheck, EachWayAFolderFailsIsNamed)
{
    struct Row {
        const char* name;
        std::function<void(Folder&)> spoil;
        std::string scene;
        std::string problem;
    };
    const std::vector<Row> rows{
        {"wrong phase",
         [](Folder& f) { f.log[2] = "ShellAcceptance: after idle hideInterface=false phase=working"; },
         "idle", "sorelle.log: ShellAcceptance: after idle hideInterface=false phase=working"},
        {"no after line", [](Folder& f) { f.log.erase(f.log.begin() + 2); }, "idle", "0 after lines, want 1"},
        {"after line twice", [](Folder& f) { f.log.push_back(f.log[2]); }, "idle", "2 after lines, want 1"},
        {"out of order", [](Folder& f) { std::swap(f.log[2], f.log[3]); }, "compact-tools", "out of order"},
        {"flat picture",
         [](Folder& f) { TemporaryFolder::write(f.folder / "t-idle.png", picture(560, 380, true)); }, "idle",
         "one flat colour"},
        {"wrong size", [](Folder& f) { TemporaryFolder::write(f.folder / "t-idle.png", picture(400, 300)); },
         "idle", "400×300 pixels, want 560×380"},
        {"no picture", [](Folder& f) { TemporaryFolder::write(f.folder / "t-idle.png", "not a png"); },
         "idle", "no picture"},
        {"failure line",
         [](Folder& f) { f.log.push_back("ShellAcceptance: capture encode failed for idle"); }, "idle",
         "capture encode failed for idle"},
        {"two open requests",
         [](Folder& f) {
             TemporaryFolder::write(f.folder / "t-compact-tools.json", report(2, false).dump());
         },
         "compact-tools", "geometryChecksPassed=false (openNotificationCount=2, want 1)"},
        {"header not ink",
         [](Folder& f) {
             TemporaryFolder::write(f.folder / "t-compact-tools.png",
                                    picture(560, 380, false, kit::Color::white(0.5)));
         },
         "compact-tools", "not the theme's ink"},
        {"no report", [](Folder& f) { std::filesystem::remove(f.folder / "t-compact-tools.json"); },
         "compact-tools", "not a report"},
        {"no world in the idle window",
         [](Folder& f) { TemporaryFolder::write(f.folder / "t-idle.png", picture(560, 380)); }, "idle",
         "the world is not drawn in the middle"},
        {"quit did not complete",
         [](Folder& f) { f.log.push_back("ShellAcceptance: quit did not complete"); }, "",
         "the quit did not complete"},
        {"no launch line", [](Folder& f) { f.log.erase(f.log.begin()); }, "", "no launch line"},
    };
    for (const Row& row : rows) {
        Folder f;
        fill(f);
        row.spoil(f);
        const auto findings = acceptance_test::check(expected, f.folder.path(), "t-", f.log);
        const bool named =
            std::any_of(findings.begin(), findings.end(), [&](const acceptance_test::Finding& x) {
                return x.scene == row.scene && x.problem.find(row.problem) != std::string::npos;
            });
        EXPECT_TRUE(named) << row.name << ":\n" << acceptance_test::describe(findings);
    }
}

TEST(AcceptanceCheck, TheMessageGroupsFindingsUnderTheirScene)
{
    const std::string text = acceptance_test::describe(
        {{"compact-tools-info", "tools-compact-tools-info.json: geometryChecksPassed=false"},
         {"compact-tools-info", "sorelle.log: ShellAcceptance: after compact-tools-info phase=idle"}});
    EXPECT_EQ(text, "scene 'compact-tools-info' failed its gate:\n"
                    "  tools-compact-tools-info.json: geometryChecksPassed=false\n"
                    "  sorelle.log: ShellAcceptance: after compact-tools-info phase=idle\n");
}

} // namespace
