// The sea's life page over a real model: the settled species newest first, their names from the catalog in
// the interface language, the growth note once per preferences suite, the volcano line only with the vent.
#include "velmora/KitHarness.hpp"
#include "support/doubles/LogCapture.hpp"
#include "velmora/app/AppModelFixture.hpp"
#include "kit/foundation/Log.hpp"
#include "velmora/tools/LifeNoteFlag.hpp"
#include "velmora/tools/SettlementCausePresentation.hpp"
#include "velmora/tools/WorldLifeView.hpp"
#include "velmora/world/catalog/CatalogManifest.hpp"

#include <gtest/gtest.h>

namespace {

using tessavin::WorldSettlementCause;
using velmora::LifeNoteFlag;
using velmora::WorldLifeView;

// Checks the life page in two ways: its static helpers are called directly, and the page itself is
// laid out on a stage and queried by identifier. The staged tests fill a LifeStage with setWorld,
// call show, and then read views through find. The stage, its model and its note flag outlive a
// single showing, so calling show again on one LifeStage is a second visit by the same user.
// catalogOf and settled build the small values these tests start from, and a number the catalog
// lacks falls back to its digits.
velmora::CatalogManifest catalogOf(std::vector<std::tuple<int, std::string, std::string>> entries)
{
    velmora::CatalogManifest manifest;
    for (const auto& [number, zh, en] : entries) {
        velmora::CatalogAsset asset;
        asset.number = number;
        asset.id = "asset-" + std::to_string(number);
        asset.name = zh;
        asset.nameEn = en;
        manifest.assets.push_back(asset);
    }
    return manifest;
}

// The age defaults to 0, at which a founding settlement brings up no growth note. Tests about the
// note pass 3600 instead.
tessavin::WorldSettlement settled(int number, WorldSettlementCause cause, double age = 0)
{
    tessavin::WorldSettlement s;
    s.assetNumber = number;
    s.cause = cause;
    s.worldAgeAtSettlement = age;
    return s;
}

// Member order matters here. The model and suite are taken from the members above them, and stage
// comes last so that it is destroyed first: its view holds raw pointers to the model and the
// catalog, and a callback into this object.
struct LifeStage {
    kit_harness::Language language{"zh_CN.UTF-8", velmora::L10n::catalog()};
    app_test::ModelFixture fixture;
    std::shared_ptr<velmora::AppModel> model = fixture.launch();
    // Only 1 and 2 have names, so a settlement numbered 7 exercises the fallback.
    velmora::CatalogManifest catalog =
        catalogOf({{1, "灯塔水母", "Lantern jelly"}, {2, "海龟", "Sea turtle"}});
    std::shared_ptr<kit::Defaults> suite = language.defaults;
    std::shared_ptr<LifeNoteFlag> note = std::make_shared<LifeNoteFlag>(suite);
    bool volcano = true;
    std::unique_ptr<kit_harness::Stage> stage;

    void show()
    {
        // Replaces any earlier stage with a new one while model, note and suite stay, which is
        // what makes another call a new visit.
        stage = std::make_unique<kit_harness::Stage>(
            [this] {
                return kit::View(WorldLifeView{model.get(), &catalog, note, [this] { return volcano; }});
            },
            kit::Size{344, 380});
        stage->host->update();
    }
    std::optional<kit::ViewInfo> find(const std::string& id)
    {
        stage->host->update();
        return stage->host->find(kit::ViewQuery::byIdentifier(id));
    }
    void setWorld(std::vector<tessavin::WorldSettlement> settlements, bool erupting = false)
    {
        // Edits a copy and assigns it back whole, so settlements and volcano reach the model as
        // one change.
        auto world = model->ecosystem.get();
        world.settlements = std::move(settlements);
        world.volcano.reset();
        if (erupting) {
            world.volcano = tessavin::WorldVolcanoEvent{};
        }
        model->ecosystem = world;
    }
};

TEST(LifePage, ListsTheNewestFirstWithTheCauseAndFaintFillsOnEveryOtherRow)
{
    LifeStage s;
    // Given oldest first, so the page has to reverse them: 7 becomes lifeRow0, 2 becomes lifeRow1
    // and 1 becomes lifeRow2.
    s.setWorld({settled(1, WorldSettlementCause::founding), settled(2, WorldSettlementCause::natural),
                settled(7, WorldSettlementCause::recovery)});
    s.show();
    struct Row {
        const char* name;
        const char* cause;
    };
    const std::vector<Row> expected{{"07", "休息之后"}, {"海龟", "自然到来"}, {"灯塔水母", "最早"}};
    for (std::size_t i = 0; i < expected.size(); ++i) {
        const auto row = s.find("lifeRow" + std::to_string(i));
        // Stops here when a row is missing, since the next lines dereference it.
        ASSERT_TRUE(row) << i;
        EXPECT_NE(row->text.find(expected[i].name), std::string::npos) << row->text;
        EXPECT_NE(row->text.find(expected[i].cause), std::string::npos) << row->text;
        // The row's text holds both name and cause, but its help is the cause alone, hence
        // equality here and a search above.
        EXPECT_EQ(row->help, expected[i].cause);
    }
    // The count includes number 7, although the catalog has no name for it.
    EXPECT_TRUE(s.stage->host->find(kit::ViewQuery::byText("已经定居 3 种")));
    const auto rows = WorldLifeView::rows(s.model->ecosystem.get(), {});
    EXPECT_EQ(rows.front().name, "07") << "an unknown number, two digits at least";
}

// Each row's cause reads whole on its own in English: the founders' "最早" is where they have been, not an
// "Earliest" waiting for a date.
TEST(LifePage, EachCauseReadsAsAWholePhraseInEnglish)
{
    kit_harness::Language english("en_US.UTF-8", velmora::L10n::catalog());
    namespace look = velmora::SettlementCausePresentation;
    const std::vector<std::pair<WorldSettlementCause, const char*>> expected{
        {WorldSettlementCause::founding, "From the start"},
        {WorldSettlementCause::natural, "Arrived on its own"},
        {WorldSettlementCause::importantWork, "After finishing something"},
        {WorldSettlementCause::recovery, "After a rest"},
        {WorldSettlementCause::movement, "After exercise"},
        {WorldSettlementCause::meditation, "After meditation"},
        {WorldSettlementCause::dayClosed, "On a closed day"}};
    for (const auto& [cause, title] : expected) {
        EXPECT_EQ(look::glyphTitle(cause), title);
    }
}

TEST(LifePage, NamesFollowTheInterfaceLanguage)
{
    const auto catalog = catalogOf({{1, "灯塔水母", "Lantern jelly"}, {123, "远星", "Far star"}});
    struct Case {
        const char* language;
        std::int64_t number;
        const char* name;
    };
    // The lookup uses at(), which throws when a number is absent, so a missing entry fails the
    // test too.
    for (const Case& c :
         {Case{"en", 1, "Lantern jelly"}, Case{"zh-Hans", 1, "灯塔水母"}, Case{"en", 123, "Far star"}}) {
        EXPECT_EQ(WorldLifeView::names(&catalog, c.language).at(c.number), c.name) << c.language;
    }
    EXPECT_TRUE(WorldLifeView::names(nullptr, "en").empty()) << "no catalog, no names";
    tessavin::WorldEcosystemState world;
    // Three digits already exceed the two-digit minimum, so 123 gets no padding where 7 became 07.
    world.settlements = {settled(123, WorldSettlementCause::natural)};
    EXPECT_EQ(WorldLifeView::rows(world, {}).front().name, "123");
}

TEST(LifePage, TheGrowthNoteShowsOncePerSuiteAndNeverForASeaFoundedAtAgeZero)
{
    {
        LifeStage s;
        s.setWorld({settled(1, WorldSettlementCause::founding, 0)});
        s.show();
        EXPECT_FALSE(s.find("lifeGrowthNote"));
        EXPECT_FALSE(s.suite->contains(LifeNoteFlag::key)) << "the flag is not written";
    }
    LifeStage s;
    // Same cause as in the block above; only the age differs, so the age is what brings the note.
    s.setWorld({settled(1, WorldSettlementCause::founding, 3600)});
    s.show();
    EXPECT_TRUE(s.find("lifeGrowthNote")) << "the first visit";
    EXPECT_EQ(s.suite->boolValue(LifeNoteFlag::key), true);
    s.show();
    EXPECT_FALSE(s.find("lifeGrowthNote")) << "the second visit";
    // A new run over the same suite.
    s.note = std::make_shared<LifeNoteFlag>(s.suite);
    // The replaced flag object knows only what the suite stored, so the note stays hidden because
    // of the stored value and not because of memory.
    s.show();
    EXPECT_FALSE(s.find("lifeGrowthNote"));
}

TEST(LifePage, WithoutItsSuiteTheNoteIsRememberedInMemoryAndLoggedOnce)
{
    // Placed before the flag is created, so anything it logs from construction onward is counted.
    kit::LogCapture capture;
    LifeStage s;
    s.note = std::make_shared<LifeNoteFlag>(nullptr);
    s.setWorld({settled(1, WorldSettlementCause::founding, 3600)});
    s.show();
    EXPECT_TRUE(s.find("lifeGrowthNote"));
    s.show();
    EXPECT_FALSE(s.find("lifeGrowthNote")) << "kept for this run";
    // Marks it once more by hand: a flag that logged at each marking would now have more than one
    // line.
    s.note->markShown();
    EXPECT_EQ(capture.matching("growth note").size(), 1u);
    // The stage still has a working suite beside the flag, which would reveal a fallback that
    // wrote there.
    EXPECT_FALSE(s.suite->contains(LifeNoteFlag::key)) << "no other suite is written";
}

TEST(LifePage, TheVolcanoLineNeedsTheEventAndTheLoadedVolcano)
{
    struct Case {
        bool erupting;
        bool volcanoLoaded;
        bool line;
    };
    // Each condition is dropped in turn, so neither the event nor the loaded volcano is enough
    // alone.
    for (const Case& c : {Case{true, true, true}, Case{true, false, false}, Case{false, true, false}}) {
        LifeStage s;
        s.volcano = c.volcanoLoaded;
        s.setWorld({settled(1, WorldSettlementCause::natural)}, c.erupting);
        s.show();
        EXPECT_EQ(s.find("lifeVolcanoLine").has_value(), c.line) << c.erupting << c.volcanoLoaded;
    }
}

} // namespace
