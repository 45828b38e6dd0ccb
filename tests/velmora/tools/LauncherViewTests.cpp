// The launcher lays out whatever the panel gives it: rows of four, running indices, the optional blocks.
#include "velmora/KitHarness.hpp"
#include "velmora/tools/ShellLauncherHint.hpp"
#include "velmora/tools/ShellLauncherView.hpp"
#include "velmora/ui/DazirHue.hpp"

#include <gtest/gtest.h>
#include <memory>
#include <optional>
#include <stdexcept>

namespace {

using velmora::GlyphTileItem;
using velmora::ShellLauncherView;

// Lays out the launcher from hand-made sections and checks its geometry, its running indices and
// which optional blocks appear. The view is a plain value that the tests fill in and a stage then
// draws; later changes to it show only after the stage is invalidated or resized and updated.
// Positions are compared between tiles or between two launchers, which keeps the checks free of
// absolute coordinates. DeveloperLauncher bundles view, stage and a run counter for the tests that
// click the developer row or measure the footer.
std::vector<GlyphTileItem> items(const std::string& prefix, int count)
{
    std::vector<GlyphTileItem> made;
    for (int i = 0; i < count; ++i) {
        GlyphTileItem item;
        item.id = item.title = prefix + std::to_string(i);
        item.symbol = "leaf.fill";
        made.push_back(item);
    }
    return made;
}

TEST(LauncherView, FiveItemsMakeARowOfFourAndOneAndTheIndicesRunAcrossSections)
{
    kit_harness::Language zh("zh_CN.UTF-8");
    bool open = true;
    ShellLauncherView view;
    view.sections = {{"a", "A", items("a", 4)}, {"b", "B", items("b", 5)}};
    view.lab.id = "lab";
    view.lab.title = "Lab";
    view.lab.symbol = "waveform.path.ecg";
    // The pair reads and writes the local flag by reference, so the flag has to outlive the view
    // and the stage that use it.
    view.developerOpen = {[&open] { return open; }, [&open](bool v) { open = v; }};
    view.motion = false;
    view.height = 404;
    view.width = 344;
    // Indices run on across sections: the first has four tiles, so the second starts at 4 and its
    // fifth tile is 8. The lab follows all nine tiles and gets 9.
    EXPECT_EQ(view.tileIndex(1, 0), 4);
    EXPECT_EQ(view.tileIndex(1, 4), 8);
    EXPECT_EQ(view.labIndex(), 9);

    // The builder holds the view by reference and copies it at each layout, which is why the edits
    // further down reach the stage.
    kit_harness::Stage stage([&view] { return kit::View(view); }, {344, 404});
    // The height is kept twice, in the view and in the host, and both have to change together to
    // bring the whole page into sight.
    view.height = 800; // all of the page in sight
    stage.host->setSize({344, 800});
    stage.host->update();
    const auto b0 = stage.get(kit::ViewQuery::byText("b0")).frame;
    const auto b3 = stage.get(kit::ViewQuery::byText("b3")).frame;
    const auto b4 = stage.get(kit::ViewQuery::byText("b4")).frame;
    EXPECT_NEAR(b3.y, b0.y, 0.5) << "four to a row";
    EXPECT_GT(b4.y, b0.y) << "the fifth starts the next row";
    EXPECT_NEAR(b4.x, b0.x, 0.5) << "leading-aligned";
    EXPECT_FALSE(stage.host->find(kit::ViewQuery::byIdentifier("developerToolsFooter")))
        << "no developer rows: no footer, even unfolded";

    // With a developer row the footer appears.
    view.developerRows = {GlyphTileItem{}};
    view.developerRows[0].id = "catalog";
    view.developerRows[0].title = "Catalog";
    // A change to the plain view sends no signal, so the stage has to be told that its layout is
    // outdated.
    stage.host->invalidate();
    stage.host->update();
    EXPECT_TRUE(stage.host->find(kit::ViewQuery::byIdentifier("developerToolsFooter")));
    EXPECT_TRUE(stage.host->find(kit::ViewQuery::byText("Catalog"))) << "unfolded: the row";
}

// A launcher of one section, the lab and one developer row (unfolded) that counts its runs, sized to
// `height`; `hint` adds the hint row.
struct DeveloperLauncher {
    kit_harness::Language zh{"zh_CN.UTF-8"};
    bool open = true;
    int runs = 0;
    ShellLauncherView view;
    std::unique_ptr<kit_harness::Stage> stage;

    explicit DeveloperLauncher(double height, bool hint = false)
    {
        view.sections = {{"a", "A", items("a", 4)}};
        view.lab.id = "lab";
        view.lab.title = "Lab";
        view.lab.symbol = "waveform.path.ecg";
        // These callbacks, the row's action and the stage's builder hold the launcher's own
        // address, so a launcher has to stay where it was made.
        view.developerOpen = {[this] { return open; }, [this](bool v) { open = v; }};
        view.developerRows = {GlyphTileItem{}};
        view.developerRows[0].id = "catalog";
        view.developerRows[0].title = "Catalog";
        view.developerRows[0].symbol = "cube";
        view.developerRows[0].action = [this] { ++runs; };
        if (hint) {
            view.hint =
                velmora::ShellLauncherHint{"info.circle", velmora::DazirHue::sea, "按住 Alt 显示开发工具"};
        }
        view.motion = false;
        view.width = 344;
        view.height = height;
        // Made last, once the view is completely filled in, and with the same height as the view.
        stage =
            std::make_unique<kit_harness::Stage>([this] { return kit::View(view); }, kit::Size{344, height});
    }
    // The developer row: the widest view that carries its title.
    kit::ViewInfo row()
    {
        stage->host->update();
        std::optional<kit::ViewInfo> widest;
        for (const auto& found : stage->host->findAll(kit::ViewQuery::byText("Catalog"))) {
            // The title can be matched by the text alone and by the row around it; the widest
            // match is the row. Among equals the first one stays.
            if (!widest || found.frame.width > widest->frame.width) {
                widest = found;
            }
        }
        if (!widest) {
            throw std::runtime_error("no developer row");
        }
        return *widest;
    }
    void click(kit::Point at)
    {
        // The pointer is moved to the spot first, as a real one would be, and the press and
        // release then share the same point.
        stage->host->pointerMoved(at);
        stage->host->pointerPressed(at);
        stage->host->pointerReleased(at);
        stage->host->update();
    }
};

TEST(LauncherView, ADeveloperRowRunsFromAnyPointOfItsWidthAlsoUnderThePageFade)
{
    DeveloperLauncher tall(800);
    const kit::Rect row = tall.row().frame;
    ASSERT_GT(row.width, 300) << "the row spans the page";
    // The three points are measured from the row's own edges, so they follow its width. The count
    // must rise by exactly one at each, which rules out both dead spots and double runs.
    const struct {
        const char* where;
        double x;
    } points[] = {{"the glyph", row.x + 14},
                  {"the gap before the chevron", row.maxX() - 30},
                  {"the chevron", row.maxX() - 10}};
    int expected = 0;
    for (const auto& point : points) {
        tall.click({point.x, row.center().y});
        EXPECT_EQ(tall.runs, ++expected) << point.where;
    }

    // A page that ends 8 points below the row's middle: the row lies under the fade's 22 points, and a click
    // there still reaches it.
    DeveloperLauncher cut(row.center().y + 8);
    const kit::Rect underFade = cut.row().frame;
    ASSERT_GT(underFade.center().y, cut.view.height - 22);
    cut.click({underFade.x + 14, underFade.center().y});
    EXPECT_EQ(cut.runs, 1) << "the fade lets the click through";
}

TEST(LauncherView, WithoutAHintTheFooterFollowsTheLabAtTheUsualSpacing)
{
    DeveloperLauncher plain(800);
    DeveloperLauncher hinted(800, true);
    const auto footer = [](DeveloperLauncher& launcher) {
        launcher.stage->host->update();
        return launcher.stage->byId("developerToolsFooter").frame;
    };
    EXPECT_FALSE(plain.stage->host->find(kit::ViewQuery::byIdentifier("toolsLauncherHint")));
    // The hint is measured only in the launcher that has one; its place then serves as the
    // reference for both footers.
    const kit::Rect hint = hinted.stage->byId("toolsLauncherHint").frame;
    // A hint 40 points high would push the footer down by 52, its own height and one spacing of
    // 12. A larger gap would mean that an absent hint still takes up spacing of its own.
    EXPECT_NEAR(footer(hinted).y - footer(plain).y, hint.height + 12, 0.5)
        << "the hint row and its one spacing are all the difference";
    EXPECT_NEAR(footer(plain).y, hint.y + 4, 0.5) << "no hint: the footer takes the hint row's place";
}

} // namespace
