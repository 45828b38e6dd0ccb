// The collection sheet over a real model and controller on temporary folders, shown in a real Qt window and
// driven by Qt pointer, wheel and key events: its fitting to the window, the section bar, the sections and
// cards, the scroll requests, the preview over it and the go-see flight.
#include "velmora/app/AppModelFixture.hpp"

#include "PreviewCacheRig.hpp"
#include "kit/foundation/LocalFileSystem.hpp"
#include "helpers/ImageRegions.hpp"
#include "kit/ui/Graphics.hpp"
#include "kit/ui/Stack.hpp"
#include "kit_desktop/QtStage.hpp"
#include "velmora/KitHarness.hpp"
#include "velmora/collection/CollectionController.hpp"
#include "velmora/collection/CollectionSheet.hpp"
#include "velmora/l10n/L10n.hpp"
#include "velmora/ui/DazirTheme.hpp"
#include "velmora/world/catalog/CatalogManifest.hpp"

#include <deque>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <thread>
#include <gtest/gtest.h>
#include "TestPaths.hpp"

using namespace velmora;
using tessavin::CollectionDay;
using tessavin::CollectionEntry;
using tessavin::CollectionKeepsake;
using tessavin::CollectionModel;
using tessavin::JourneyMilestone;

namespace {

CollectionEntry life(int n, CollectionEntry::Kind kind = CollectionEntry::Kind::life)
{
    CollectionEntry entry;
    entry.kind = kind;
    entry.id = std::string(kind == CollectionEntry::Kind::visitor ? "visitor." : "life.") + std::to_string(n);
    entry.assetNumber = n;
    entry.day = CollectionDay("2025-02-" + std::string(n < 10 ? "0" : "") + std::to_string(n % 28 + 1));
    return entry;
}

CollectionEntry keepsake(std::uint64_t n, std::string sentence, CollectionKeepsake::State::Case state)
{
    CollectionKeepsake k;
    k.id = kit::UUID::fromRandomWords(n, 7);
    k.dayKey = "2025-02-20";
    k.sentence = std::move(sentence);
    k.state.kind = state;
    k.source.kind = CollectionKeepsake::Source::Case::tripoLibrary;
    CollectionEntry entry;
    entry.kind = CollectionEntry::Kind::keepsake;
    entry.id = k.entryID();
    entry.keepsake = k;
    entry.day = CollectionDay("2025-02-20");
    return entry;
}

CollectionEntry milestone(JourneyMilestone m, CollectionDay day)
{
    CollectionEntry entry;
    entry.kind = CollectionEntry::Kind::journey;
    entry.id = "journey." + std::string(tessavin::toString(m));
    entry.milestone = m;
    entry.day = std::move(day);
    return entry;
}

// The sheet in a window the size of the main window, over a model of 1 March 2025 and a controller whose
// collection the test sets. Jobs for the next turn and delayed jobs wait until the test runs them.
struct SheetStage {
    kit_harness::Language language;
    app_test::ModelFixture fixture;
    std::shared_ptr<AppModel> model = fixture.launch();
    std::unique_ptr<CollectionController> controller;
    preview_test::CacheRig rig;
    std::deque<std::function<void()>> nextTurn;
    std::vector<std::pair<double, std::function<void()>>> delayed;
    std::vector<kit::UUID> flights;
    bool shown = true;
    int dismissals = 0;
    kit::Size window;
    std::unique_ptr<kit_stage::QtStage> stage;

    explicit SheetStage(kit::Size size = {1360, 860}, const std::string& lang = "zh_CN.UTF-8")
        : language(lang, L10n::catalog()), window(size)
    {
        controller = std::make_unique<CollectionController>(CollectionController::Services{
            fixture.folder / "data", kit::LocalFileSystem::shared(), kit::Resources({fixture.folder / "res"}),
            app_test::testCalendar(), [] { return std::string("zh-Hans"); }, [] { return false; }});
        stage = std::make_unique<kit_stage::QtStage>([this] { return root(); }, size, DazirTheme::ink());
        for (auto* signal : {&controller->showsSample}) {
            stage->host().invalidateOn(*signal);
        }
        stage->host().invalidateOn(controller->collection);
        stage->host().invalidateOn(controller->scrollTarget);
        stage->settle();
    }
    kit::View root()
    {
        if (!shown) {
            return kit::EmptyView();
        }
        CollectionSheet sheet;
        sheet.model = model;
        sheet.collection = controller.get();
        sheet.dismiss = [this] {
            ++dismissals;
            shown = false;
            stage->host().invalidate();
        };
        sheet.nextTurn = [this](std::function<void()> job) { nextTurn.push_back(std::move(job)); };
        sheet.after = [this](double delay, std::function<void()> job) {
            delayed.emplace_back(delay, std::move(job));
        };
        sheet.showKeepsake = [this](const kit::UUID& id) { flights.push_back(id); };
        sheet.window = window;
        sheet.cache = rig.cache;
        return sheet;
    }
    void show(CollectionModel model)
    {
        controller->collection.set(std::move(model));
        settle();
    }
    void settle()
    {
        stage->settle();
        while (!nextTurn.empty()) {
            auto job = std::move(nextTurn.front());
            nextTurn.pop_front();
            job();
            stage->settle();
        }
        stage->settle();
    }
    std::optional<kit::ViewInfo> id(const std::string& identifier)
    {
        settle();
        return stage->host().find(kit::ViewQuery::byIdentifier(identifier));
    }
    std::optional<kit::ViewInfo> text(const std::string& t)
    {
        settle();
        return stage->host().find(kit::ViewQuery::byText(t));
    }
    void click(const kit::ViewInfo& view)
    {
        stage->input->click(view.frame.center());
        settle();
    }
    /// Clicks the section bar's button for `section`; the sheet glides there, and this returns once the
    /// glide's time has passed on the window's clock and the sheet rests.
    void clickSection(const std::string& section)
    {
        click(*id("collectionSection-" + section));
        const double end = stage->host().now() + CollectionSheet::sectionGlide;
        // The window lays out at the moment of the frame it drew last, and this stage runs no event loop to
        // paint: frames are drawn here, as the program's loop draws them, until the glide's time has passed
        // (on a busy machine a frame can land anywhere in the glide), then one more that draws it at rest.
        while (stage->host().now() <= end) {
            ASSERT_TRUE(stage->window->render(1));
        }
        ASSERT_TRUE(stage->window->render(1));
        settle();
    }
    kit::Rect scrollFrame() { return id("collectionScroll")->frame; }
    /// Turns the wheel over the scroll view until the view `identifier` lies wholly in its sight. The grids
    /// build only the cards near the sight, so a card not built yet is looked for further down.
    kit::ViewInfo reveal(const std::string& identifier)
    {
        for (int i = 0; i < 60; ++i) {
            const auto view = id(identifier);
            const kit::Rect sight = scrollFrame();
            if (!view) {
                stage->input->wheel(sight.center(), 0, 200);
                settle();
                continue;
            }
            if (view->frame.y >= sight.y && view->frame.maxY() <= sight.maxY()) {
                return *view;
            }
            stage->input->wheel(sight.center(), 0, view->frame.y < sight.y ? -200 : 200);
            settle();
        }
        throw std::runtime_error("never in sight: " + identifier);
    }
    /// The label of the view `identifier` (a combined card reads all its texts).
    std::string label(const std::string& identifier)
    {
        const auto view = id(identifier);
        return view ? view->label : std::string();
    }
    /// How far the top of the text's view lies below the scroll view's top.
    double belowScrollTop(const std::string& t) { return text(t)->frame.y - scrollFrame().y; }
    void picture(const std::string& name)
    {
        const auto folder = std::filesystem::path(SORELLE_TEST_OUTPUT) / "collection";
        std::filesystem::create_directories(folder);
        settle();
        const auto image = kit::Graphics::render(stage->host(), 2, DazirTheme::ink());
        ASSERT_TRUE(image);
        ASSERT_TRUE(kit::Graphics::writePNG(*image, (folder / (name + ".png")).string()));
        // Every text the sheet lists inside the picture leaves its strokes where the tree places it.
        const auto preview = id("collectionPreviewDetail");
        EXPECT_EQ(picture_test::textsNotDrawn(*image, stage->host(),
                                              preview ? std::optional<std::string>("collectionPreviewDetail")
                                                      : std::nullopt),
                  std::vector<std::string>{})
            << name;
    }
};

CollectionModel livesOnly(int lives, int visitors)
{
    CollectionModel m;
    for (int i = 1; i <= lives; ++i) {
        m.lives.push_back(life(i));
    }
    for (int i = 1; i <= visitors; ++i) {
        m.visitors.push_back(life(40 + i, CollectionEntry::Kind::visitor));
    }
    return m;
}

CollectionModel fullModel()
{
    CollectionModel m = livesOnly(4, 2);
    m.keepsakes = {keepsake(1, "  海边的一块石头\n", CollectionKeepsake::State::Case::ready),
                   keepsake(2, "还在做", CollectionKeepsake::State::Case::pending)};
    m.floats = tessavin::CollectionFloats{12, "2024-12-30", "2025-02-27"};
    m.journey = {milestone(JourneyMilestone::firstFloat, CollectionDay("2025-02-01")),
                 milestone(JourneyMilestone::threeDays, CollectionDay("2024-12-30", true))};
    return m;
}

} // namespace

TEST(CollectionSheetLayoutTest, FitsEachWindowByStrictThresholdsAndBounds)
{
    struct Case {
        kit::Size window;
        bool compact;
        double width, height, margin, spacing;
    };
    const Case cases[] = {
        {{1360, 860}, false, 680, 700, 32, 20}, {{1000, 740}, true, 680, 700, 20, 12},
        {{744, 748}, false, 680, 700, 32, 20},  {{600, 500}, true, 576, 472, 20, 12},
        {{400, 300}, true, 440, 320, 20, 12},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.window.width) + " x " + std::to_string(c.window.height));
        const auto layout = CollectionSheetLayout::forWindow(c.window);
        EXPECT_EQ(layout.compact, c.compact);
        EXPECT_EQ(layout.width, c.width);
        EXPECT_EQ(layout.height, c.height);
        EXPECT_EQ(layout.margin, c.margin);
        EXPECT_EQ(layout.spacing, c.spacing);
    }
}

TEST(CollectionSheetLayoutTest, GridColumnsStayBetweenTheirBounds)
{
    struct Case {
        double width;
        int count;
        double column;
    };
    const Case cases[] = {
        {616, 3, (616.0 - 24) / 3}, {400, 2, 194}, {186, 1, 186}, {100, 1, 100}, {290, 1, 260}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.width);
        const auto columns = CollectionGridColumns::forWidth(c.width);
        EXPECT_EQ(columns.count, c.count);
        EXPECT_DOUBLE_EQ(columns.width, c.column);
    }
}

TEST(CollectionSheetTextsTest, CaptionsDatesAndTitles)
{
    kit_harness::Language chinese("zh_CN.UTF-8", L10n::catalog());
    struct DayCase {
        std::optional<CollectionDay> day;
        const char* caption;
        const char* preview;
        const char* journey;
    };
    const DayCase days[] = {
        {std::nullopt, "", "", "留在 "},
        {CollectionDay("2025-02-03"), "02/03", "2025/02/03", "留在 2025/02/03"},
        {CollectionDay("2025-02-03", true), "早于 02/03", "早于 2025/02/03", "留在 早于 2025/02/03"},
        {CollectionDay("2024-11-30"), "2024/11/30", "2024/11/30", "留在 2024/11/30"},
    };
    for (const DayCase& c : days) {
        SCOPED_TRACE(c.preview);
        EXPECT_EQ(CollectionSheet::cardCaption(c.day, "2025-03-01"), c.caption);
        EXPECT_EQ(CollectionSheet::previewDate(c.day), c.preview);
        EXPECT_EQ(CollectionSheet::journeyDayLine(c.day), c.journey);
    }
    struct TitleCase {
        std::string sentence;
        std::optional<std::string> label;
        std::string title;
    };
    const TitleCase titles[] = {
        {"  海边的一块石头\n", std::nullopt, "「海边的一块石头」"},
        {"一句话", "贝壳", "「一句话」"},
        {"   ", "贝壳", "贝壳"},
        {"\n", std::nullopt, "一件信物"},
    };
    for (const TitleCase& c : titles) {
        CollectionKeepsake k;
        k.sentence = c.sentence;
        EXPECT_EQ(CollectionSheet::keepsakeTitle(k, c.label), c.title) << c.sentence;
    }
}

TEST(CollectionSheetTextsTest, TheBarNeverShowsZeroAndCountsVisitorsWithLives)
{
    const auto empty = CollectionSheet::sectionBarItems(CollectionModel{});
    ASSERT_EQ(empty.size(), 4u);
    for (const auto& item : empty) {
        EXPECT_EQ(item.count, 0) << item.id;
    }
    const auto items = CollectionSheet::sectionBarItems(livesOnly(3, 2));
    EXPECT_EQ(items[0], (CollectionSectionBarItem{"lives", "新生命", 5}));

    SheetStage s;
    s.show(livesOnly(3, 2));
    EXPECT_TRUE(s.text("5")) << "3 settled lives and 2 visitors";
    EXPECT_FALSE(s.text("0")) << "an empty section shows its label alone";
    for (const char* section : {"lives", "keepsakes", "floats", "journey"}) {
        EXPECT_TRUE(s.id(std::string("collectionSection-") + section)) << section;
    }
}

// Every window size the sheet fits: its frame, and the header that goes with it.
TEST(CollectionSheetTest, FitsTheWindowItIsShownIn)
{
    struct Case {
        kit::Size window;
        double width, height;
        bool subtitle;
    };
    const Case cases[] = {{{1360, 860}, 680, 700, true},
                          {{1000, 740}, 680, 700, false},
                          {{744, 748}, 680, 700, true},
                          {{600, 500}, 576, 472, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.window.width));
        SheetStage s(c.window);
        const auto sheet = s.id("collectionSheet");
        ASSERT_TRUE(sheet);
        EXPECT_NEAR(sheet->frame.width, c.width, 0.5);
        EXPECT_NEAR(sheet->frame.height, c.height, 0.5);
        EXPECT_EQ(s.text("这片海收到的一切：来定居的生命、信物、浮子，和一路走来的纪念。只会变多，不用去追。")
                      .has_value(),
                  c.subtitle);
        EXPECT_TRUE(s.text("心海藏品"));
    }
}

TEST(CollectionSheetTest, AnEmptyCollectionInvitesInEverySectionAndTheSampleNoteComesAndGoes)
{
    SheetStage s;
    for (const char* invitation :
         {"做完一件事、好好休息之后，常会有新的生命慢慢来到这里。",
          "做完一轮之后，漂流瓶会带回一件小小的信物，放在家岛上。", "做完第一轮，海湾里会亮起第一枚浮子。",
          "旅程纪念会从你真实走过的路里自己出现。没有清单，也不用去追。"}) {
        EXPECT_TRUE(s.text(invitation)) << invitation;
    }
    s.picture("sheet-empty-zh");
    EXPECT_FALSE(s.id("collectionSampleNote"));
    const double barTop = s.id("collectionSection-lives")->frame.y;
    s.controller->showsSample.set(true);
    const auto note = s.id("collectionSampleNote");
    ASSERT_TRUE(note);
    EXPECT_GT(s.id("collectionSection-lives")->frame.y, barTop) << "the note stands above the bar";
    EXPECT_LT(note->frame.y, s.id("collectionSection-lives")->frame.y);
    s.controller->showsSample.set(false);
    EXPECT_NEAR(s.id("collectionSection-lives")->frame.y, barTop, 0.5) << "the rows close up";
}

TEST(CollectionSheetTest, SixLivesShowWholeSevenFoldBehindTheToggleAndVisitorsAreNeverCut)
{
    SheetStage six;
    six.show(livesOnly(6, 0));
    EXPECT_TRUE(six.id("collectionPreview-life.6"));
    EXPECT_FALSE(six.id("collectionAllLives"));

    SheetStage s;
    s.show(livesOnly(7, 20));
    EXPECT_TRUE(s.text("7 种定居 · 20 位来客"));
    EXPECT_FALSE(s.id("collectionPreview-life.7"));
    ASSERT_TRUE(s.text("看全部 7 种"));

    // The grids build only the cards near the sight, so the twenty visitors are counted by the title and
    // the bar; the grid itself holds every cell it is given (the kit's lazy grid tests).
    EXPECT_TRUE(s.text("27")) << "the bar counts all twenty visitors with the lives";
    EXPECT_TRUE(s.id("collectionPreview-visitor.41"));
    EXPECT_TRUE(s.text("偶尔来访"));
}

// The user turns the wheel to the toggle under the first six lives and clicks it: the seventh comes and the
// visitors stay; a second click, after the wheel went down to the last visitor and back, folds it away again.
TEST(CollectionSheetTest, TheLivesToggleReachedByTheWheelUnfoldsAndFoldsTheSeventhLife)
{
    SheetStage s;
    s.show(livesOnly(7, 20));
    s.click(s.reveal("collectionAllLives"));
    EXPECT_TRUE(s.text("只看最近的")) << "the click reached the toggle";
    EXPECT_FALSE(s.text("看全部 7 种"));
    EXPECT_NO_THROW(s.reveal("collectionPreview-life.7")) << "all seven show";
    EXPECT_NO_THROW(s.reveal("collectionPreview-visitor.60")) << "every visitor stays";

    s.click(s.reveal("collectionAllLives"));
    EXPECT_TRUE(s.text("看全部 7 种")) << "the second click reached the toggle";
    EXPECT_FALSE(s.id("collectionPreview-life.7")) << "back to the first six";
    EXPECT_NO_THROW(s.reveal("collectionPreview-life.6"));
    EXPECT_NO_THROW(s.reveal("collectionPreview-visitor.60")) << "the visitors stay whatever the toggle says";
}

// Three years of visitors (never cut) cost only the cards in sight, and the bar still reaches every section
// below them.
TEST(CollectionSheetTest, ALongCollectionBuildsOnlyTheCardsInSight)
{
    SheetStage s;
    CollectionModel model = livesOnly(7, 0);
    for (int i = 1; i <= 3000; ++i) {
        model.visitors.push_back(life(100 + i, CollectionEntry::Kind::visitor));
    }
    for (const auto m : tessavin::allJourneyMilestones()) {
        model.journey.push_back(milestone(m, CollectionDay("2025-01-05")));
    }
    s.show(model);
    EXPECT_TRUE(s.text("7 种定居 · 3000 位来客"));
    EXPECT_TRUE(s.id("collectionPreview-life.1"));
    std::size_t cards = 0;
    for (const kit::ViewInfo& view : s.stage->host().inspect()) {
        cards += view.identifier.rfind("collectionPreview-", 0) == 0 ? 1 : 0;
    }
    EXPECT_LT(cards, 40u) << "only the rows near the sight are built";
    EXPECT_FALSE(s.id("collectionPreview-visitor.3100"));

    s.clickSection("journey");
    EXPECT_LT(s.belowScrollTop("旅程里的一些时刻。到了就留下，一直都在。"), 60);
    s.clickSection("keepsakes");
    EXPECT_LT(s.belowScrollTop("做完一轮之后，漂流瓶会带回一件小小的信物，放在家岛上。"), 80);
}

TEST(CollectionSheetTest, KeepsakeCardsTitlesPendingAndGoSee)
{
    SheetStage s;
    s.show(fullModel());
    EXPECT_TRUE(s.text("「海边的一块石头」"));
    EXPECT_TRUE(s.text("2 件"));
    const std::string floats = s.label("collectionFloats");
    EXPECT_NE(floats.find("海湾里有 12 枚浮子"), std::string::npos) << floats;
    EXPECT_NE(floats.find("最早 2024/12/30 · 最近 02/27"), std::string::npos) << floats;
    // Neither keepsake is ready, so neither opens a preview; both offer the flight.
    const auto entry = fullModel().keepsakes[0];
    EXPECT_FALSE(s.id("collectionPreview-" + entry.id));
    s.picture("sheet-full-zh");
    s.click(s.reveal("keepsakeGoSee"));
    EXPECT_EQ(s.dismissals, 1) << "the sheet goes first";
    EXPECT_TRUE(s.flights.empty()) << "the flight waits";
    ASSERT_EQ(s.delayed.size(), 1u);
    EXPECT_DOUBLE_EQ(s.delayed[0].first, 0.35);
    s.delayed[0].second();
    ASSERT_EQ(s.flights.size(), 1u);
    EXPECT_EQ(s.flights[0], entry.keepsake->id);

    SheetStage sample;
    sample.controller->showsSample.set(true);
    sample.show(fullModel());
    EXPECT_TRUE(sample.text("「海边的一块石头」"));
    EXPECT_FALSE(sample.text("去看看")) << "no flight to a sample keepsake";
}

TEST(CollectionSheetTest, JourneyEmptyOneAndABoundDay)
{
    SheetStage s;
    CollectionModel one;
    one.journey = {milestone(JourneyMilestone::firstFloat, CollectionDay("2025-02-01", true))};
    s.show(one);
    EXPECT_TRUE(s.text("1 件"));
    EXPECT_TRUE(s.text("旅程里的一些时刻。到了就留下，一直都在。"));
    EXPECT_NE(s.label("journeyCard-journey.firstFloat").find("留在 早于 2025/02/01"), std::string::npos);
    EXPECT_FALSE(s.text("旅程纪念会从你真实走过的路里自己出现。没有清单，也不用去追。"));
    const auto card = s.id("journeyCard-journey.firstFloat");
    ASSERT_TRUE(card);
    EXPECT_GE(card->frame.height, 72 + 36 - 0.5) << "the medal keeps its size";
}

// A scroll request moves the section to the top once; the bar does the same by a click.
TEST(CollectionSheetTest, ScrollRequestsAndTheBarBringASectionToTheTop)
{
    // Lives above and every milestone below, so each section can reach the top.
    CollectionModel model = livesOnly(7, 6);
    for (const auto m : tessavin::allJourneyMilestones()) {
        model.journey.push_back(milestone(m, CollectionDay("2025-01-05")));
    }
    const std::string journeyIntro = "旅程里的一些时刻。到了就留下，一直都在。";
    for (const bool beforeOpening : {true, false}) {
        SCOPED_TRACE(beforeOpening ? "asked before the sheet opened" : "asked while it is open");
        SheetStage s;
        s.shown = false;
        s.show(model);
        if (beforeOpening) {
            s.controller->scrollTarget.set(std::string("journey"));
        }
        s.shown = true;
        s.stage->host().invalidate();
        s.settle();
        if (!beforeOpening) {
            EXPECT_GT(s.belowScrollTop(journeyIntro), 300);
            s.controller->scrollTarget.set(std::string("journey"));
            s.settle();
        }
        EXPECT_FALSE(s.controller->scrollTarget.get()) << "the request is consumed";
        EXPECT_LT(s.belowScrollTop(journeyIntro), 60);
        // The same request made again scrolls again.
        s.clickSection("lives");
        EXPECT_GT(s.belowScrollTop(journeyIntro), 300);
        s.controller->scrollTarget.set(std::string("journey"));
        s.settle();
        EXPECT_LT(s.belowScrollTop(journeyIntro), 60);
    }
    SheetStage s;
    s.show(model);
    s.clickSection("floats");
    EXPECT_LT(s.belowScrollTop("做完第一轮，海湾里会亮起第一枚浮子。"), 60);
    s.picture("sheet-scrolled-zh");
    s.clickSection("lives");
    EXPECT_GT(s.belowScrollTop("做完第一轮，海湾里会亮起第一枚浮子。"), 300);
}

// Pressing a life opens the preview over the sheet; closing it (Esc) leaves the collection where it was.
TEST(CollectionSheetTest, ThePreviewOpensOverTheSheetAndClosingItKeepsTheScroll)
{
    SheetStage s;
    s.show(livesOnly(7, 6));
    s.stage->input->wheel(s.scrollFrame().center(), 0, -120);
    s.settle();
    const auto card = s.reveal("collectionPreview-visitor.42");
    const double scrolled = card.frame.y;
    s.click(card);
    ASSERT_TRUE(s.id("collectionPreviewDetail"));
    s.picture("sheet-preview-zh");
    s.stage->input->keyDown(53);
    s.settle();
    EXPECT_FALSE(s.id("collectionPreviewDetail"));
    EXPECT_EQ(s.dismissals, 0) << "Esc closed the preview, not the sheet";
    EXPECT_NEAR(s.id("collectionPreview-visitor.42")->frame.y, scrolled, 0.5);
    s.stage->input->keyDown(53);
    s.settle();
    EXPECT_EQ(s.dismissals, 1) << "the next Esc closes the sheet";
}

TEST(CollectionSheetTest, TheSheetInEnglish)
{
    SheetStage s({1000, 740}, "en_US.UTF-8");
    s.controller->showsSample.set(true);
    s.show(fullModel());
    s.picture("sheet-compact-sample-en");
    EXPECT_FALSE(s.text("心海藏品"));
}

// A life and a visitor of the world catalog are titled by the catalog's names, in the interface language,
// not by their numbers.
TEST(CollectionSheetTest, LifeAndVisitorCardsAreTitledByTheCatalogsNames)
{
    std::ifstream in(std::filesystem::path(SORELLE_DAZIR_CONTENT) / "world-catalog.json", std::ios::binary);
    const std::vector<std::uint8_t> bytes{std::istreambuf_iterator<char>(in), {}};
    const auto catalog = CatalogManifest::parse(bytes);
    ASSERT_TRUE(catalog) << "the build's world catalog";
    ASSERT_TRUE(catalog->asset(24) && catalog->asset(41));
    struct Case {
        const char* language;
        std::string life;
        std::string visitor;
    };
    for (const Case& c : {Case{"zh_CN.UTF-8", catalog->asset(24)->name, catalog->asset(41)->name},
                          Case{"en_US.UTF-8", catalog->asset(24)->nameEn, catalog->asset(41)->nameEn}}) {
        SCOPED_TRACE(c.language);
        SheetStage s({1360, 860}, c.language);
        CollectionModel m;
        m.lives.push_back(life(24));
        m.visitors.push_back(life(41, CollectionEntry::Kind::visitor));
        s.show(std::move(m));
        EXPECT_TRUE(s.text(c.life)) << "the life card reads: " << s.label("collectionPreview-life.24");
        EXPECT_TRUE(s.text(c.visitor))
            << "the visitor card reads: " << s.label("collectionPreview-visitor.41");
        EXPECT_FALSE(s.text("24"));
        EXPECT_FALSE(s.text("41"));
        s.picture(std::string("species-named-") + (c.language[0] == 'z' ? "zh" : "en"));
    }
}
