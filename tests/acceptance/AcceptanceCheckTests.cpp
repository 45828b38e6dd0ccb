// The acceptance gate's checker on small output folders made here: a folder that passes, and one row per
// way a scene fails its gate, each named in the failure message; among them the faults the pictures once
// showed while their gates passed: a dark rest cover, a stretched planet, and the footprints sheet
// photographed for the intent scene.
#include "acceptance/AcceptanceCheck.hpp"
#include "kit/foundation/Json.hpp"
#include "kit/ui/Graphics.hpp"
#include "kit_foundation/TemporaryFolder.hpp"

#include <gtest/gtest.h>

#include <functional>

namespace {

using acceptance_test::ExpectedScene;
using acceptance_test::ExpectedWorld;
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

// A world picture: a planet of the sea's colour, `width` × `height` pixels, in the middle of space, with a
// light badge touching its top edge as the window's development badge does.
std::string planetPicture(int width, int height)
{
    const auto image = kit::Graphics::drawImage({560, 380}, 1, [&](kit::Canvas& canvas) {
        const kit::Rect all{0, 0, 560, 380};
        canvas.fill(kit::Path::rect(all), kit::Paint(ink), all);
        const kit::Rect disc{280 - width / 2.0, 190 - height / 2.0, double(width), double(height)};
        canvas.fill(kit::Path::ellipse(disc), kit::Paint(kit::Color::rgb(0.1, 0.45, 0.55)), disc);
        const kit::Rect badge{250, disc.y - 8, 60, 14};
        canvas.fill(kit::Path::rect(badge), kit::Paint(kit::Color::rgb(0.9, 0.8, 0.6)), badge);
    });
    return kit::Graphics::encodePNG(*image);
}

// The planet as the program reports it drawn, `width` × `height` of the window's pixels in the middle of
// the view and where it lies, from a world picture drawn at half the pixels.
kit::Json reportedPlanet(double width, double height)
{
    return {{"width", width},
            {"height", height},
            {"ratio", width / height},
            {"outline", {{"width", width}, {"height", height}, {"ratio", width / height}}},
            {"worldPicture", {{"width", 560}, {"height", 380}}},
            {"drawable", {{"width", 280}, {"height", 190}}}};
}

// What the runner says a scene shows: the surface in front with its identifiers and text, the layout facts
// (each line allowed or not) and whether the world drew, with the keepsakes it shows and its planet, round.
kit::Json sceneReport(const std::string& surface, std::vector<std::string> identifiers,
                      const std::string& text = "", std::vector<std::pair<std::string, bool>> facts = {},
                      kit::Json drawn = true, std::vector<std::string> keepsakes = {})
{
    kit::Json layout = kit::Json::array();
    for (const auto& [line, allowed] : facts) {
        layout.push_back(
            {{"kind", "elided"}, {"identifier", ""}, {"text", ""}, {"allowed", allowed}, {"line", line}});
    }
    kit::Json texts = kit::Json::array();
    if (!text.empty()) {
        texts.push_back(text);
    }
    return {{"scene", "?"},
            {"top", {{"surface", surface}, {"identifiers", identifiers}, {"text", text}}},
            {"layoutFacts", layout},
            {"language", "zh-Hans"},
            {"texts", texts},
            {"names", kit::Json::array()},
            {"world", {{"drawn", drawn}, {"keepsakes", keepsakes}, {"planet", reportedPlanet(300, 300)}}}};
}

// The report of a scene in `language` whose windows show `texts` and give assistive tools `names`.
kit::Json speaking(kit::Json report, const std::string& language, const std::vector<std::string>& texts,
                   const std::vector<std::string>& names = {})
{
    report["language"] = language;
    report["texts"] = texts;
    report["names"] = names;
    return report;
}

kit::Json withPlanet(kit::Json report, kit::Json planet)
{
    report["world"]["planet"] = std::move(planet);
    return report;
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
    void facts(const std::string& name, const kit::Json& report)
    {
        TemporaryFolder::write(folder / ("t-" + name + ".scene.json"), report.dump(2));
    }
};

const std::vector<ExpectedScene> expected{
    ExpectedScene{"idle", "idle", 560, 380}.withWorld(ExpectedWorld::drawn),
    ExpectedScene{"compact-tools", "idle", 560, 380, "list", 560, 380}.showing("window", "toolsPanel"),
    ExpectedScene{"rest", "resting", 560, 380}.showing("cover").withWorld(ExpectedWorld::planet),
    ExpectedScene{"intent-history", "idle", 560, 380}
        .showing("sheet", "intentSheet", "回一封最短的邮件")
        .allowing("[intentTitle]"),
    ExpectedScene{"gallery", "idle", 560, 380}.showingTheGallery(),
    ExpectedScene{"cover", "resting", 560, 380}.showing("cover").withWorld(ExpectedWorld::planetShown),
    ExpectedScene{"wait-8", "idle", 560, 380}.withWorld(ExpectedWorld::planetShown),
};

void fill(Folder& f)
{
    f.scene("idle", "idle", picture(560, 380, false, ink, true));
    // The names every interface keeps, and the language's own name on its choice.
    f.facts("idle",
            speaking(sceneReport("window", {"worldCaption"}), "en",
                     {"Needs the external Muse SDK bridge on this computer.", "简体中文", "EEG 4/4"}));
    f.scene("compact-tools", "idle", picture(560, 380));
    TemporaryFolder::write(f.folder / "t-compact-tools.json", report(1, true).dump(2));
    // A version shown with the data it describes is that data's own id, in any language.
    f.facts("compact-tools", speaking(sceneReport("window", {"worldCaption", "toolsPanel"}), "zh-Hans",
                                      {"需要本机外置 Muse SDK 采集桥。", "1至45Hz五频段相对功率", "AF7 / TP9",
                                       "按住 Alt", "velmora-world-input-1.0.1"},
                                      {"关闭", "EEG 模式"}));
    f.scene("rest", "resting", planetPicture(300, 300));
    f.facts("rest", sceneReport("cover", {}));
    f.scene("intent-history", "idle", picture(560, 380));
    // A cut the kit allows (a user's own words) and one the scene allows.
    f.facts("intent-history",
            sceneReport("sheet", {"intentSheet", "intentTitle"}, "开始 回一封最短的邮件 写完方案",
                        {{"elided [taskRow] \"整理报销单…\" (allowed)", true},
                         {"elided [intentTitle] \"写完方案的第一…\"", false}}));
    f.scene("gallery", "idle", picture(560, 380));
    f.facts("gallery",
            sceneReport("window", {}, "", {}, true,
                        {"00000000-0000-4000-9000-000000000004", "00000000-0000-4000-9000-000000000008"}));
    // An aurora around the planet spoils the measure of its axes; only that a planet shows is asked.
    f.scene("cover", "resting", planetPicture(330, 300));
    f.facts("cover", sceneReport("cover", {}));
    // A moon at the rim puts the picture's measure a little off the report's round planet: within the
    // picture's looser tolerance.
    f.scene("wait-8", "idle", planetPicture(310, 300));
    f.facts("wait-8", sceneReport("window", {"worldCaption"}));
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
        {"a dark rest cover",
         [](Folder& f) { TemporaryFolder::write(f.folder / "t-rest.png", picture(560, 380)); }, "rest",
         "t-rest.png: no planet at the picture's centre: the world is not drawn"},
        {"a dark cover where only the planet's showing is asked",
         [](Folder& f) { TemporaryFolder::write(f.folder / "t-cover.png", picture(560, 380)); }, "cover",
         "no planet at the picture's centre"},
        {"a stretched planet",
         [](Folder& f) { TemporaryFolder::write(f.folder / "t-rest.png", planetPicture(330, 300)); }, "rest",
         "its axes differ by more than 2 %: stretched"},
        {"the footprints sheet photographed for the intent scene",
         [](Folder& f) { f.facts("intent-history", sceneReport("sheet", {"footprintsSheet"}, "足迹")); },
         "intent-history", "the sheet in front holds no intentSheet (it holds footprintsSheet)"},
        {"no sheet in front",
         [](Folder& f) { f.facts("intent-history", sceneReport("window", {"worldCaption"})); },
         "intent-history", "in front is the window (worldCaption), want the sheet with intentSheet"},
        {"the intent sheet without the seeded history",
         [](Folder& f) { f.facts("intent-history", sceneReport("sheet", {"intentSheet"}, "开始")); },
         "intent-history", "does not show \"回一封最短的邮件\""},
        {"a cut text the scene does not allow",
         [](Folder& f) {
             f.facts("idle", sceneReport("window", {}, "", {{"elided [worldCaption] \"此刻…\"", false}}));
         },
         "idle", "t-idle.scene.json: elided [worldCaption] \"此刻…\""},
        {"a control out of reach",
         [](Folder& f) {
             f.facts("idle", sceneReport("window", {}, "", {{"out of reach [toolsButton] \"\"", false}}));
         },
         "idle", "out of reach [toolsButton]"},
        {"the world not drawn", [](Folder& f) { f.facts("idle", sceneReport("window", {}, "", {}, false)); },
         "idle", "the world beneath is not drawn (world.drawn=false)"},
        {"the program cannot tell the world drew",
         [](Folder& f) { f.facts("idle", sceneReport("window", {}, "", {}, nullptr)); }, "idle",
         "world.drawn=null"},
        {"no scene report", [](Folder& f) { std::filesystem::remove(f.folder / "t-idle.scene.json"); },
         "idle", "t-idle.scene.json: missing"},
        {"the gallery replaced by another scene",
         [](Folder& f) {
             f.facts("gallery",
                     sceneReport("window", {}, "", {}, true, {"6B46360F-D017-4B85-B783-11ACED348E52"}));
         },
         "gallery", "the world shows the keepsakes 6B46360F-D017-4B85-B783-11ACED348E52, not the gallery's"},
        {"a planet the program reports stretched",
         [](Folder& f) { f.facts("idle", withPlanet(sceneReport("window", {}), reportedPlanet(581, 261))); },
         "idle",
         "the planet is drawn 581×261 pixels (width/height 2.226) as the program reports it: its axes "
         "differ by more than 2 %: stretched"},
        {"a planet reported a little past the tolerance",
         [](Folder& f) { f.facts("rest", withPlanet(sceneReport("cover", {}), reportedPlanet(300, 307))); },
         "rest", "(width/height 0.977) as the program reports it"},
        {"a world scene whose report leaves the planet out",
         [](Folder& f) { f.facts("idle", withPlanet(sceneReport("window", {}), nullptr)); }, "idle",
         "the program does not say how the planet is drawn (world.planet is missing)"},
        {"a round report beside a stretched picture",
         [](Folder& f) { TemporaryFolder::write(f.folder / "t-wait-8.png", planetPicture(380, 300)); },
         "wait-8", "the report does not describe its picture"},
        {"Chinese left in the English interface",
         [](Folder& f) {
             f.facts("idle", speaking(sceneReport("window", {}), "en",
                                      {"Sorelle",
                                       "记录暂时无法读取，原文件已保留。\nCould not read the local record"}));
         },
         "idle",
         "\"记录暂时无法读取，原文件已保留。\nCould not read the local record\": Chinese \"记\" in the "
         "English"},
        {"a keepsake's title in Chinese quotes in the English interface",
         [](Folder& f) {
             f.facts("idle", speaking(sceneReport("window", {}), "en", {"「Send the charts」"}));
         },
         "idle", "Chinese \"「\" in the English interface"},
        {"English left in the Chinese interface",
         [](Folder& f) {
             f.facts("compact-tools", speaking(sceneReport("window", {"toolsPanel"}), "zh-Hans",
                                               {"反馈 · Unknown · 暂不解释"}));
         },
         "compact-tools", "\"反馈 · Unknown · 暂不解释\": English \"Unknown\" in the Chinese interface"},
        {"Chinese in a name the English interface gives assistive tools",
         [](Folder& f) {
             f.facts("idle", speaking(sceneReport("window", {}), "en", {"Comb Jelly"},
                                      {"Comb Jelly，Open 3D preview"}));
         },
         "idle", "\"Comb Jelly，Open 3D preview\": Chinese \"，\" in the English interface"},
        {"English in a name the Chinese interface gives assistive tools",
         [](Folder& f) {
             f.facts("compact-tools",
                     speaking(sceneReport("window", {"toolsPanel"}), "zh-Hans", {"工具"}, {"xmark"}));
         },
         "compact-tools", "\"xmark\": English \"xmark\" in the Chinese interface"},
        {"a report that names its language and lists no texts",
         [](Folder& f) {
             kit::Json report = sceneReport("window", {});
             report.erase("texts");
             f.facts("idle", report);
         },
         "idle", "the report names the language zh-Hans but does not list its texts"},
        {"a rest cover where the window should be",
         [](Folder& f) { f.facts("compact-tools", sceneReport("cover", {})); }, "compact-tools",
         "in front is the cover"},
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

// The planet's measure itself: round discs of several sizes pass, whatever touches their edge; stretched
// ones a little past the tolerance fail either way round.
TEST(AcceptanceCheck, ThePlanetsAxesAreMeasuredWithinTheTolerance)
{
    struct Case {
        int width;
        int height;
        bool round;
    };
    for (const Case c :
         {Case{300, 300, true}, Case{180, 180, true}, Case{340, 340, true}, Case{303, 300, true},
          Case{310, 300, false}, Case{300, 310, false}, Case{400, 300, false}}) {
        const std::string png = planetPicture(c.width, c.height);
        TemporaryFolder folder;
        TemporaryFolder::write(folder / "p.png", png);
        const auto problem = acceptance_test::planetProblem(folder / "p.png");
        EXPECT_EQ(!problem.has_value(), c.round)
            << c.width << "×" << c.height << ": " << problem.value_or("round");
    }
}

// A rest cover's aurora can glow brighter than space and join the planet in one lit region that widens away
// from it, which no ellipse fits: the picture plainly shows the world, and the measure must still find the
// planet inside the glow rather than say the world is not drawn.
TEST(AcceptanceCheck, ThePlanetIsFoundInsideAnAuroraThatJoinsIt)
{
    const auto image = kit::Graphics::drawImage({560, 380}, 1, [&](kit::Canvas& canvas) {
        const kit::Rect all{0, 0, 560, 380};
        canvas.fill(kit::Path::rect(all), kit::Paint(ink), all);
        // Two fans of glow meeting at the planet, as wide as the picture allows at its top and bottom.
        kit::Path glow;
        glow.moveTo({25, 0});
        glow.lineTo({535, 0});
        glow.lineTo({170, 190});
        glow.lineTo({535, 380});
        glow.lineTo({25, 380});
        glow.lineTo({390, 190});
        glow.close();
        canvas.fill(glow, kit::Paint(kit::Color::rgb(0.235, 0.157, 0.314)), all);
        const kit::Rect disc{180, 90, 200, 200};
        canvas.fill(kit::Path::ellipse(disc), kit::Paint(kit::Color::rgb(0.1, 0.45, 0.55)), disc);
    });
    TemporaryFolder folder;
    TemporaryFolder::write(folder / "cover.png", kit::Graphics::encodePNG(*image));
    const auto problem = acceptance_test::planetProblem(folder / "cover.png");
    EXPECT_FALSE(problem.has_value()) << *problem;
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
