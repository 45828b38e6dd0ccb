// The launcher lays out whatever the panel gives it: rows of four, running indices, the optional blocks.
#include "velmora/KitHarness.hpp"
#include "velmora/tools/ShellLauncherView.hpp"

#include <gtest/gtest.h>

namespace {

using velmora::GlyphTileItem;
using velmora::ShellLauncherView;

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
    view.developerOpen = {[&open] { return open; }, [&open](bool v) { open = v; }};
    view.motion = false;
    view.height = 404;
    view.width = 344;
    EXPECT_EQ(view.tileIndex(1, 0), 4);
    EXPECT_EQ(view.tileIndex(1, 4), 8);
    EXPECT_EQ(view.labIndex(), 9);

    kit_harness::Stage stage([&view] { return kit::View(view); }, {344, 404});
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
    stage.host->invalidate();
    stage.host->update();
    EXPECT_TRUE(stage.host->find(kit::ViewQuery::byIdentifier("developerToolsFooter")));
    EXPECT_TRUE(stage.host->find(kit::ViewQuery::byText("Catalog"))) << "unfolded: the row";
}

} // namespace
