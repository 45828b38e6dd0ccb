// The developers' world catalog page over a real model and a catalog of fifty entries, driven by clicks:
// the list and its search, inspecting and stepping, the scenic sites and the motion controls.
#include "velmora/KitHarness.hpp"
#include "velmora/app/AppModelFixture.hpp"
#include "velmora/tools/WorldCatalogControls.hpp"
#include "velmora/world/catalog/CatalogManifest.hpp"

#include <gtest/gtest.h>

namespace {

using velmora::WorldCatalogControls;

// Builds a catalog of fifty made-up entries and checks the catalog page against it, partly by
// clicks and partly by calling its filter and step functions directly. Clicks change the catalog
// settings in the model, the model's signal invalidates the host, and the next update lays the
// page out again for the checks. Names, zones and triangle counts follow from an entry's number,
// so expected search results can be worked out by hand. The catalog can be taken away from the
// stage to test the page without one.
velmora::CatalogManifest fifty()
{
    velmora::CatalogManifest manifest;
    const std::vector<std::string> zones{"surface", "underwater", "land", "space"};
    for (int number = 1; number <= 50; ++number) {
        velmora::CatalogAsset asset;
        asset.number = number;
        asset.id = "asset-" + std::to_string(number);
        // Number 17 carries a 7 in its Chinese name, so a search for "7" has to find it by name
        // and entry 7 by number. The other names repeat after 26 entries: 1 and 27 both end in B.
        asset.name = number == 17 ? "灯塔 7 号" : "物种" + std::string(1, char('A' + number % 26));
        asset.nameEn = number == 3 ? "lantern jelly" : "Species " + std::string(1, char('a' + number % 26));
        // The zone is the remainder by four: 3 leaves 3 and lands in space, 4 leaves 0 and lands
        // on the surface.
        asset.zone = zones[std::size_t(number) % zones.size()];
        velmora::CatalogAsset::LOD finest;
        // 300 indices make 100 triangles, the count the page is later expected to show as "100 △".
        finest.indexCount = 300;
        asset.lods = {finest, velmora::CatalogAsset::LOD()};
        manifest.assets.push_back(asset);
    }
    return manifest;
}

std::vector<std::int64_t> numbers(const std::vector<velmora::CatalogAsset>& assets)
{
    std::vector<std::int64_t> found;
    for (const auto& asset : assets) {
        found.push_back(asset.number);
    }
    return found;
}

// Members are initialised in the order they are declared, and that order matters: the language
// comes before any text is made, the fixture before the model it launches, and the stage last,
// because its builder reads both model and catalog. The builder looks at the catalog anew each
// time, so removing it takes effect with the next layout.
struct CatalogStage {
    kit_harness::Language language{"zh_CN.UTF-8", velmora::L10n::catalog()};
    app_test::ModelFixture fixture;
    std::shared_ptr<velmora::AppModel> model = fixture.launch();
    std::optional<velmora::CatalogManifest> catalog = fifty();
    kit_harness::Stage stage{
        [this] {
            return kit::View(WorldCatalogControls{model.get(), catalog ? &*catalog : nullptr});
        },
        kit::Size{344, 900}};

    // Without this link a change of the model would not mark the page as outdated, and an update
    // could leave the old layout in place.
    CatalogStage() { stage.host->invalidateOn(model->willChange); }

    WorldCatalogControls controls() const { return {model.get(), catalog ? &*catalog : nullptr}; }
    const velmora::WorldCatalogSettings& settings() const { return model->worldCatalog.get(); }
    kit::ViewInfo byText(const std::string& text)
    {
        stage.host->update();
        return stage.get(kit::ViewQuery::byText(text));
    }
    void click(const kit::ViewInfo& view)
    {
        stage.host->pointerPressed(view.frame.center());
        stage.host->pointerReleased(view.frame.center());
        stage.host->update();
    }
    void clickText(const std::string& text) { click(byText(text)); }
    /// The list's row whose text starts with the two-digit number.
    void clickRow(std::int64_t number)
    {
        char digits[8];
        // Two digits and a blank, so entry 2 is sought as "02 ". The blank ends the number, and
        // the match has to be at the very start of the row's text.
        std::snprintf(digits, sizeof digits, "%02lld ", static_cast<long long>(number));
        stage.host->update();
        for (const auto& view : stage.host->findAll(kit::ViewQuery::byRole(kit::Role::button))) {
            if (view.text.rfind(digits, 0) == 0) {
                click(view);
                return;
            }
        }
        FAIL() << "no row " << number;
    }
    double listHeight()
    {
        stage.host->update();
        return stage.byId("catalogList").frame.height;
    }
};

TEST(CatalogPage, ListsAllFiftyAtTwoHundredTwentyPointsAndOneFiftyWhileOneIsSelected)
{
    CatalogStage s;
    EXPECT_EQ(WorldCatalogControls::filtered(&*s.catalog, "all", "").size(), 50u);
    EXPECT_DOUBLE_EQ(s.listHeight(), 220);
    s.clickRow(2);
    EXPECT_EQ(s.settings().selected, 2);
    EXPECT_DOUBLE_EQ(s.listHeight(), 150);
}

TEST(CatalogPage, SearchesNamesWithoutCaseAndNumbersOnlyAsExactDecimalText)
{
    const auto catalog = fifty();
    struct Case {
        std::string zone;
        std::string query;
        std::vector<std::int64_t> found;
    };
    // Each row holds a zone, a query and the numbers expected in catalog order. The twelve space
    // entries are those that leave 3 when divided by 4, from 3 to 47. No entry has the zone "sky",
    // so it stands for an empty habitat.
    const std::vector<Case> cases{
        {"all", "7", {7, 17}},   // the number, and a Chinese name holding "7"
        {"all", "07", {}},       // never by number with a leading zero
        {"all", "LANTERN", {3}}, // upper case finds lower case
        {"all", " lantern", {}}, // a blank is matched as typed
        {"all", "灯塔 7", {17}}, // matched as one piece, blank included
        {"space", "", {3, 7, 11, 15, 19, 23, 27, 31, 35, 39, 43, 47}},
        {"sky", "", {}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(numbers(WorldCatalogControls::filtered(&catalog, c.zone, c.query)), c.found)
            << c.zone << " \"" << c.query << "\"";
    }
    EXPECT_TRUE(WorldCatalogControls::filtered(nullptr, "all", "").empty());
}

TEST(CatalogPage, AClickStartsAnIsolatedInspectionAndLaterClicksKeepTheIsolation)
{
    CatalogStage s;
    s.clickRow(1);
    EXPECT_TRUE(s.settings().inspect);
    EXPECT_TRUE(s.settings().isolate);
    EXPECT_TRUE(s.settings().enabled);
    EXPECT_TRUE(s.byText("独立检视 · 看清完整模型").enabled);
    // The isolation is switched off by hand here, so that the next row click can show whether it
    // is kept or forced on again.
    s.click(s.byText("独立检视 · 看清完整模型"));
    ASSERT_FALSE(s.settings().isolate);
    s.clickRow(3);
    EXPECT_EQ(s.settings().selected, 3);
    EXPECT_FALSE(s.settings().isolate) << "left where the developer put it";
    EXPECT_TRUE(s.stage.host->find(kit::ViewQuery::byText("100 △")));

    // Leaving ends the inspection and the catalog view but keeps the selected number, so the row
    // stays marked.
    s.clickText("回到星球");
    EXPECT_FALSE(s.settings().inspect);
    EXPECT_FALSE(s.settings().enabled);
    EXPECT_EQ(s.settings().selected, 3) << "the selection stays marked";
    EXPECT_FALSE(s.byText("独立检视 · 看清完整模型").enabled) << "no isolation without inspection";
}

TEST(CatalogPage, StepsWrapAroundAndAnEmptyHabitatStepsThroughTheWholeCatalog)
{
    CatalogStage s;
    // Nothing is selected yet, which the settings express as 0; a step back from there wraps to
    // entry 50.
    s.controls().step(-1, "");
    EXPECT_EQ(s.settings().selected, 50) << "from none: the last";
    EXPECT_TRUE(s.settings().isolate) << "a step that starts an inspection isolates";
    s.controls().step(1, "");
    EXPECT_EQ(s.settings().selected, 1) << "past the end: the first";
    auto settings = s.settings();
    // The settings are copied, changed and assigned back as a whole, because assigning the
    // property is what signals the change.
    settings.zone = "sky";
    s.model->worldCatalog = settings;
    s.stage.host->update();
    EXPECT_DOUBLE_EQ(s.listHeight(), 34) << "an empty list is one row high";
    // No entry lies in this zone, yet the step goes from 1 to 2 through the whole catalog. The two
    // steps back then lead over 1 to 50.
    s.clickText("下一件");
    EXPECT_EQ(s.settings().selected, 2);
    s.clickText("上一件");
    s.clickText("上一件");
    EXPECT_EQ(s.settings().selected, 50);
}

TEST(CatalogPage, ThreeStepsPauseTheMotionAQuarterSecondOn)
{
    CatalogStage s;
    for (int i = 0; i < 3; ++i) {
        s.clickText("步进");
    }
    EXPECT_TRUE(s.settings().paused);
    // Three steps add up to a quarter, so each is a twelfth of a second. The tolerance allows for
    // the rounding of float sums.
    EXPECT_NEAR(s.settings().timeOffset, 0.25f, 1e-6f);
}

TEST(CatalogPage, AVisitResetsFilterSelectionDistanceAndAngleAndShowsTheHint)
{
    CatalogStage s;
    // Every value the visit has to reset is first moved away from what the checks expect, so that
    // none can pass by having been left alone.
    auto settings = s.settings();
    settings.zone = "land";
    settings.selected = 9;
    settings.inspect = true;
    settings.inspectionDistance = 2;
    settings.inspectionAngle = -1;
    s.model->worldCatalog = settings;
    s.clickText("浅海大堡礁");
    EXPECT_EQ(s.settings().scenicSite, 2);
    EXPECT_EQ(s.settings().zone, "all");
    EXPECT_EQ(s.settings().selected, 0);
    EXPECT_FALSE(s.settings().inspect);
    EXPECT_FLOAT_EQ(s.settings().inspectionDistance, 1.0f);
    EXPECT_FLOAT_EQ(s.settings().inspectionAngle, 0.4f);
    EXPECT_TRUE(s.stage.host->find(kit::ViewQuery::byText("拖动环顾 · 双指捏合调节距离")));
    s.clickText("返回");
    EXPECT_EQ(s.settings().scenicSite, 0);
    EXPECT_FALSE(s.settings().enabled);
    EXPECT_FALSE(s.stage.host->find(kit::ViewQuery::byText("返回")));
}

TEST(CatalogPage, TheVolcanoButtonCountsUpAndNothingIsStored)
{
    CatalogStage s;
    s.click(s.stage.byId("previewVolcano"));
    s.click(s.stage.byId("previewVolcano"));
    EXPECT_EQ(s.model->volcanoPreviewToken.get(), 2);
}

TEST(CatalogPage, AMissingCatalogLeavesAnEmptyListAndSaysSo)
{
    CatalogStage s;
    s.catalog.reset();
    // The catalog is not part of the model, so removing it sends no signal and the page has to be
    // invalidated by hand.
    s.stage.host->invalidate();
    s.stage.host->update();
    EXPECT_DOUBLE_EQ(s.listHeight(), 34);
    EXPECT_TRUE(s.stage.host->find(kit::ViewQuery::byIdentifier("catalogMissing")));
    // The figure 50 still shows with no catalog at hand, so it does not come from counting the
    // entries.
    EXPECT_TRUE(s.stage.host->find(kit::ViewQuery::byText("50")));
    s.controls().step(1, "");
    EXPECT_EQ(s.settings().selected, 0) << "nothing to select";
}

TEST(CatalogPage, CarriesItsOwnEnglishTexts)
{
    kit_harness::Language english("en_US.UTF-8", {});
    EXPECT_EQ(WorldCatalogControls::text("回到星球", "Back to planet"), "Back to planet");
}

} // namespace
