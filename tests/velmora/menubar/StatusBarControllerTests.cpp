// The tray planet over the real model and the headless tray: what the item shows and says, when it
// redraws, its title clock, and the menu its popup shows, clicked as a person would.
#include "kit/desktop/Application.hpp"
#include "support/doubles/HeadlessBackend.hpp"
#include "kit/ui/Graphics.hpp"
#include "kit/ui/LayoutFact.hpp"
#include "velmora/menubar/MenuBarTestSupport.hpp"
#include "velmora/menubar/StatusBarController.hpp"
#include "velmora/world/menuplanet/MenuPlanetCardActivity.hpp"
#include "velmora/planetcard/MenuPlanetCardDrawing.hpp"
#include "velmora/planetcard/MenuPlanetCardFeed.hpp"

#include <atomic>
#include <chrono>
#include <thread>

#include <filesystem>
#include <map>
#include "TestPaths.hpp"

using menubar_test::drain;
using menubar_test::showPhase;
using tessavin::SessionPhase;
using namespace velmora;

namespace {

// The share of the globe's pixels that are sea in a card picture drawn `scale` times its size at `origin`:
// sea is clearly bluer than it is red or green, land greener than blue; the paper, the frame and the sky
// around the globe are neither. Each picture pixel is read once, at the middle of its block.
double seaShare(const kit::Image& image, kit::Point origin, int scale)
{
    int sea = 0;
    int land = 0;
    for (int y = 0; y < MenuPlanetCardDrawing::height; ++y) {
        for (int x = 0; x < MenuPlanetCardDrawing::width; ++x) {
            const kit::Color c =
                image.pixelAt(origin.x + scale * x + scale / 2.0, origin.y + scale * y + scale / 2.0);
            if (c.blue > c.red + 0.1 && c.blue > c.green) {
                ++sea;
            } else if (c.green > c.blue + 0.05 && c.green > c.red) {
                ++land;
            }
        }
    }
    return sea + land == 0 ? 0 : double(sea) / (sea + land);
}

// The card drawn on its own, as the planet card's picture is drawn, from the program's own height map at
// its first frame (no turn, no climate, no scene).
double standaloneSeaShare()
{
    const MenuPlanetTerrain::HeightMap map = MenuPlanetCardFeed::shippedTerrain()(std::stop_token{});
    MenuPlanetCardState state;
    state.heightField = map.heights;
    state.mapWidth = map.width;
    state.mapHeight = map.height;
    state.seed = MenuPlanetCard::seed;
    state.elevationScale = 0.12f;
    const auto picture = MenuPlanetCardDrawing::render(state, 0, 0, true);
    return picture ? seaShare(*picture, {0, 0}, 1) : 0;
}

struct Tray {
    app_test::ModelFixture fixture;
    std::shared_ptr<AppModel> model;
    kit::HeadlessBackend* backend = nullptr;
    std::unique_ptr<kit::Application> app;
    std::map<long, std::function<void()>> clocks; // the title clocks running
    long nextClock = 1;
    int reveals = 0;
    std::unique_ptr<StatusBarController> controller;

    explicit Tray(std::optional<std::string> badge = std::nullopt)
    {
        auto environment = fixture.environment();
        environment.instanceBadge = std::move(badge);
        model = AppModel::make(environment);
        drain();
        auto b = std::make_unique<kit::HeadlessBackend>();
        backend = b.get();
        app = std::make_unique<kit::Application>(std::move(b));
        StatusBarController::Environment env;
        env.light.uptime = [clock = fixture.clock] { return clock->uptime(); };
        env.light.schedule = [](double, bool, std::function<void()>) { return 0L; };
        env.light.cancel = [](long) {};
        env.statusItem = &app->statusItem();
        env.schedule = [this](double interval, bool repeats, std::function<void()> fire) {
            EXPECT_EQ(interval, 1.0);
            EXPECT_TRUE(repeats);
            clocks[nextClock] = std::move(fire);
            return nextClock++;
        };
        env.cancel = [this](long id) { clocks.erase(id); };
        env.menu.wallClock = fixture.clock;
        env.menu.uptimeClock = fixture.clock;
        controller = std::make_unique<StatusBarController>(std::move(env));
        controller->bind(model, true, [this] { ++reveals; });
        drain();
    }
    kit::HeadlessStatusItemPeer& peer() { return *backend->statusItemPeer(); }
    void tickTitleClock()
    {
        for (auto& [id, fire] : std::map<long, std::function<void()>>(clocks)) {
            fire();
        }
    }
    kit::Window* popup()
    {
        auto number = app->statusItem().popupWindowNumber();
        return number ? app->registry().byNumber(*number) : nullptr;
    }
    // Runs main-queue jobs until `done` holds; the card's height map is built on a worker thread (from the
    // world mesh it takes a moment, longer on a loaded machine).
    bool drainUntil(const std::function<bool()>& done)
    {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (!done() && std::chrono::steady_clock::now() < deadline) {
            drain();
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return done();
    }
    void picture(const std::string& name)
    {
        kit::Window* window = popup();
        ASSERT_TRUE(window);
        window->host().update();
        // What the picture shows: no text over another, none broken or wrapped against its kind, every
        // row in reach. (A row's title is cut to the menu's width by design: the intention row shows the
        // user's own words on one line.)
        std::vector<kit::LayoutFact> faults;
        for (const auto& fact : window->host().layoutFacts()) {
            if (fact.kind != kit::LayoutFact::Kind::elided) {
                faults.push_back(fact);
            }
        }
        EXPECT_EQ(kit::describeFaults(faults), "") << name;
        auto image = kit::Graphics::render(window->host(), 2, kit::Color::rgb(0.13, 0.14, 0.16));
        ASSERT_TRUE(image);
        const auto folder = std::filesystem::path(SORELLE_TEST_OUTPUT) / "menubar";
        std::filesystem::create_directories(folder);
        EXPECT_TRUE(kit::Graphics::writePNG(*image, (folder / (name + ".png")).string()));
    }
};

TEST(StatusBarController, LabelTableAndTooltip)
{
    struct Row {
        const char* name;
        const char* language;
        std::optional<std::string> badge;
        bool showTimer, showStatus;
        const char* title;
        const char* accessibility;
        const char* toolTip; // the tray shows no text beside its icon: the tooltip carries the badge too
    };
    const Row rows[] = {
        {"working", "zh", std::nullopt, true, true, "工作 25:00", "Sorelle · 工作 25:00",
         "Sorelle · 工作 25:00"},
        {"working without time", "zh", std::nullopt, false, true, "工作", "Sorelle · 工作", "Sorelle · 工作"},
        {"title hidden", "zh", std::nullopt, true, false, "", "Sorelle · 工作", "Sorelle · 工作"},
        {"title hidden, development", "zh", "DEV", true, false, "DEV", "Sorelle · 工作",
         "Sorelle · DEV 工作"},
        {"development", "zh", "DEV", true, true, "DEV 工作 25:00", "Sorelle · 工作 25:00",
         "Sorelle · DEV 工作 25:00"},
        {"english", "en", std::nullopt, true, true, "Work 25:00", "Sorelle · Work 25:00",
         "Sorelle · Work 25:00"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const auto language = menubar_test::language(row.language);
        Tray tray(row.badge);
        tray.model->showTimer = row.showTimer;
        tray.model->showMenuBarStatus = row.showStatus;
        tray.model->start("写作", "一段", "打开文档", 25, std::nullopt);
        EXPECT_EQ(tray.controller->statusTitle(), row.title);
        EXPECT_EQ(tray.app->statusItem().toolTip(), row.toolTip);
        EXPECT_EQ(tray.app->statusItem().accessibilityText(), row.accessibility);
    }
}

// Whatever the title, the tray's icon is the planet mark alone, square, drawn at each size a tray gives.
TEST(StatusBarController, TheTrayIconIsTheSquarePlanetMarkAtEachTraySize)
{
    const auto zh = menubar_test::language("zh");
    Tray tray(std::string("DEV"));
    tray.model->start("写作", "一段", "打开文档", 25, std::nullopt);
    const auto& images = tray.app->statusItem().images();
    std::vector<int> sizes;
    for (const auto& image : images) {
        ASSERT_TRUE(image);
        EXPECT_EQ(image->pixelWidth(), image->pixelHeight());
        sizes.push_back(image->pixelWidth());
        // The globe fills the middle: opaque there, clear in the corners where no text is drawn any more.
        EXPECT_GT(image->pixel(image->pixelWidth() / 2, image->pixelHeight() / 2).alpha, 0.95);
        EXPECT_LT(image->pixel(0, 0).alpha, 0.05);
        EXPECT_LT(image->pixel(image->pixelWidth() - 1, image->pixelHeight() - 1).alpha, 0.05);
    }
    EXPECT_EQ(sizes, (std::vector<int>{64, 48, 32, 24, 22, 16}));
}

TEST(StatusBarController, PhaseLabelsAndThePauseKeepsItsTime)
{
    const auto zh = menubar_test::language("zh");
    Tray tray;
    EXPECT_EQ(tray.controller->statusTitle(), "开始一轮");
    EXPECT_EQ(tray.controller->lastLabel()->symbol, "water.waves");
    tray.model->start("写作", "一段", "打开文档", 25, std::nullopt);
    tray.fixture.clock->advance(746);
    tray.tickTitleClock();
    EXPECT_EQ(tray.controller->statusTitle(), "工作 12:34");
    tray.model->mutableEngine().pause(tray.fixture.clock->now(), tray.fixture.clock->uptime());
    tray.model->changed();
    EXPECT_EQ(tray.controller->statusTitle(), "已暂停 12:34");
    EXPECT_EQ(tray.controller->lastLabel()->symbol, "pause.circle");
    tray.fixture.clock->advance(300);
    tray.model->tick();
    EXPECT_EQ(tray.controller->statusTitle(), "已暂停 12:34") << "the time kept at the pause";
    showPhase(*tray.model, SessionPhase::returning);
    EXPECT_EQ(tray.controller->statusTitle(), "准备继续");
}

TEST(StatusBarController, RedrawsOnlyWhenWhatItShowsChanged)
{
    const auto zh = menubar_test::language("zh");
    Tray tray;
    tray.model->start("写作", "一段", "打开文档", 25, std::nullopt);
    const int draws = tray.controller->draws();
    tray.tickTitleClock();
    tray.tickTitleClock();
    EXPECT_EQ(tray.controller->draws(), draws) << "nothing changed";
    tray.fixture.clock->advance(1);
    tray.tickTitleClock();
    EXPECT_EQ(tray.controller->draws(), draws + 1);
    EXPECT_EQ(tray.peer().imageUpdates(), draws + 1);

    tray.model->showMenuBarStatus = false;
    const int hidden = tray.controller->draws();
    tray.model->mutableEngine().pause(tray.fixture.clock->now(), tray.fixture.clock->uptime());
    tray.model->changed();
    EXPECT_EQ(tray.controller->draws(), hidden + 1) << "a hidden title still redraws on a phase change";
}

TEST(StatusBarController, TitleClockRunsOnlyWhileATimedPhaseShows)
{
    const auto zh = menubar_test::language("zh");
    Tray tray;
    EXPECT_FALSE(tray.controller->titleClockRuns());
    tray.model->start("写作", "一段", "打开文档", 25, std::nullopt);
    EXPECT_TRUE(tray.controller->titleClockRuns());
    EXPECT_EQ(tray.clocks.size(), 1u);
    tray.model->showMenuBarStatus = false;
    EXPECT_FALSE(tray.controller->titleClockRuns());
    tray.model->showMenuBarStatus = true;
    EXPECT_TRUE(tray.controller->titleClockRuns());
    tray.model->mutableEngine().pause(tray.fixture.clock->now(), tray.fixture.clock->uptime());
    tray.model->changed();
    EXPECT_FALSE(tray.controller->titleClockRuns()) << "no clock while paused";
    EXPECT_TRUE(tray.clocks.empty());
}

TEST(StatusBarController, DarkWhileTheMenuIsOpenAndASecondBindIsIgnored)
{
    const auto zh = menubar_test::language("zh");
    Tray tray;
    tray.peer().setDarkAppearance(false);
    EXPECT_FALSE(tray.controller->lastLabel()->darkAppearance);
    tray.peer().click();
    EXPECT_TRUE(tray.controller->menuIsOpen());
    EXPECT_TRUE(tray.controller->lastLabel()->darkAppearance) << "light marks over the open menu";
    tray.app->statusItem().closeMenu();
    EXPECT_FALSE(tray.controller->lastLabel()->darkAppearance);
    tray.peer().setDarkAppearance(true);
    EXPECT_TRUE(tray.controller->lastLabel()->darkAppearance);

    auto other = tray.fixture.launch();
    showPhase(*other, SessionPhase::resting);
    tray.controller->bind(other, true, [] {});
    EXPECT_EQ(tray.controller->statusTitle(), "开始一轮") << "still the first model";
}

// A press on a tile inside the popup: the popup closes first, then the tile's action waits for the open
// sheet to close.
TEST(StatusBarController, ATileClosesThePopupAndItsActionWaitsForTheOpenSheet)
{
    const auto zh = menubar_test::language("zh");
    Tray tray;
    tray.model->start("写作", "一段", "打开文档", 25, std::nullopt);
    tray.model->showFootprints = true;
    drain();
    tray.peer().click();
    kit::Window* window = tray.popup();
    ASSERT_TRUE(window);
    window->host().update();
    auto tile = window->host().find(kit::ViewQuery::byText("收尾"));
    ASSERT_TRUE(tile);
    window->host().pointerPressed(tile->frame.center());
    window->host().pointerReleased(tile->frame.center());
    tray.backend->advance(0.01);
    EXPECT_FALSE(tray.app->statusItem().isMenuOpen()) << "the popup closes first";
    drain();
    EXPECT_TRUE(tray.model->hasPendingMenuAction.get());
    EXPECT_GE(tray.reveals, 1);
    tray.model->showFootprints = false;
    tray.model->completeMenuAction();
    EXPECT_TRUE(tray.model->showWrapUp.get()) << "the wrap-up sheet opens after the footprints closed";
}

// The planet card in the popup a click opens: the placeholder while its height map builds, then its own
// picture pixel for pixel; it animates only while the popup shows it, and a second opening shows the
// picture at once from the shared store.
TEST(StatusBarController, ThePopupOpensOnTheLivePlanetCard)
{
    const auto zh = menubar_test::language("zh");
    Tray tray;
    std::atomic<int> builds{0};
    // The program's own terrain, counted: a stand-in map put the popup's picture on a planet of land alone.
    tray.controller->attachPlanetCard(
        {tray.backend,
         &kit::MainQueue::shared(),
         {},
         [&builds, terrain = MenuPlanetCardFeed::shippedTerrain()](std::stop_token stop) {
             ++builds;
             return terrain(stop);
         }});
    drain();
    EXPECT_NE(tray.peer().nativeMenu().find("此刻的星球"), std::string::npos)
        << "the native menu names the card's row";

    tray.peer().click();
    kit::Window* window = tray.popup();
    ASSERT_TRUE(window);
    const auto card = tray.controller->planetCard();
    ASSERT_TRUE(card);
    EXPECT_TRUE(MenuPlanetCardActivity::isVisible.load());
    window->host().update();
    EXPECT_TRUE(window->host().find(kit::ViewQuery::byText("正在描绘星球…")))
        << "the placeholder until the map is built";
    EXPECT_FALSE(card->picture());

    ASSERT_TRUE(tray.drainUntil([&] { return card->picture() != nullptr; }));
    window->host().update();
    const auto found = window->host().find(kit::ViewQuery::byIdentifier("menuPlanetCard"));
    ASSERT_TRUE(found);
    EXPECT_LT(found->frame.y, 10) << "the card comes first";
    EXPECT_FALSE(window->host().find(kit::ViewQuery::byText("正在描绘星球…")));
    auto shown = kit::Graphics::render(window->host(), 2, kit::Color::rgb(0.13, 0.14, 0.16));
    ASSERT_TRUE(shown);
    // Each picture pixel is a sharp 2 × 2 point block; sample inside the rounded corners.
    const auto picture = card->picture();
    int compared = 0;
    for (int y = 8; y < 90; y += 9) {
        for (int x = 8; x < 155; x += 11) {
            const kit::Color want = picture->pixel(x, y);
            const kit::Color got = shown->pixelAt(found->frame.x + 2 * x + 1, found->frame.y + 2 * y + 1);
            EXPECT_NEAR(got.red, want.red, 0.02) << x << "," << y;
            EXPECT_NEAR(got.green, want.green, 0.02) << x << "," << y;
            EXPECT_NEAR(got.blue, want.blue, 0.02) << x << "," << y;
            ++compared;
        }
    }
    EXPECT_GT(compared, 100);
    tray.picture("popup-planet-card-zh");
    // The popup shows the planet the program's terrain makes, sea and all: its share of sea on the globe is
    // the standalone card's. The card's first frame is not turned, so the two agree but for the few globe
    // pixels a turn of a degree or two would move across a coast (well under 2 points).
    const double standalone = standaloneSeaShare();
    EXPECT_GT(standalone, 0.5) << "the planet is mostly sea";
    EXPECT_NEAR(seaShare(*shown, {found->frame.x, found->frame.y}, 2), standalone, 0.02);

    const long long before = card->revision();
    tray.backend->advance(0.25);
    EXPECT_GT(card->revision(), before) << "the card animates while shown";

    tray.peer().click(); // a second click on the item closes the popup
    EXPECT_FALSE(tray.app->statusItem().isMenuOpen());
    EXPECT_FALSE(MenuPlanetCardActivity::isVisible.load());
    EXPECT_EQ(card->interval(), 0) << "no timer once the menu closed";
    const long long closed = card->revision();
    tray.backend->advance(1);
    EXPECT_EQ(card->revision(), closed);

    tray.peer().click();
    const auto second = tray.controller->planetCard();
    ASSERT_TRUE(second);
    EXPECT_NE(second, card) << "each opening makes its card";
    EXPECT_TRUE(second->picture()) << "the stored map draws at once";
    EXPECT_EQ(builds.load(), 1);
    tray.app->statusItem().closeMenu();
    EXPECT_FALSE(MenuPlanetCardActivity::isVisible.load());

    // In English the caption changes and the planet does not.
    const auto en = menubar_test::language("en");
    tray.peer().click();
    ASSERT_TRUE(tray.popup());
    tray.popup()->host().update();
    ASSERT_TRUE(tray.popup()->host().find(kit::ViewQuery::byText("The planet right now")));
    const auto english = tray.popup()->host().find(kit::ViewQuery::byIdentifier("menuPlanetCard"));
    ASSERT_TRUE(english);
    auto shownInEnglish = kit::Graphics::render(tray.popup()->host(), 2, kit::Color::rgb(0.13, 0.14, 0.16));
    ASSERT_TRUE(shownInEnglish);
    EXPECT_NEAR(seaShare(*shownInEnglish, {english->frame.x, english->frame.y}, 2), standalone, 0.02);
    tray.picture("popup-planet-card-en");
    tray.app->statusItem().closeMenu();
}

// Closing the popup while the map is still being built cancels the build; its late result is dropped and
// the next opening builds again.
TEST(StatusBarController, ClosingWhileTheMapBuildsCancelsIt)
{
    Tray tray;
    std::atomic<int> builds{0};
    std::atomic<bool> stopSeen{false};
    tray.controller->attachPlanetCard(
        {tray.backend, &kit::MainQueue::shared(), {}, [&](std::stop_token stop) {
             const int n = ++builds;
             if (n == 1) {
                 while (!stop.stop_requested()) {
                     std::this_thread::sleep_for(std::chrono::milliseconds(1));
                 }
                 stopSeen = true;
                 throw MenuPlanetTerrain::Error(MenuPlanetTerrain::Error::Kind::cancelled);
             }
             return MenuPlanetTerrain::HeightMap{4, 2, std::vector<float>(8, 0.05f)};
         }});
    drain();
    tray.peer().click();
    ASSERT_TRUE(tray.drainUntil([&] { return builds.load() == 1; }));
    tray.peer().click();
    ASSERT_TRUE(tray.drainUntil([&] { return stopSeen.load(); })) << "the build was told to stop";
    EXPECT_FALSE(tray.controller->planetCard()->picture());
    tray.peer().click();
    const auto card = tray.controller->planetCard();
    ASSERT_TRUE(tray.drainUntil([&] { return card->picture() != nullptr; }));
    EXPECT_EQ(builds.load(), 2);
    tray.app->statusItem().closeMenu();
}

TEST(StatusBarController, PopupPictures)
{
    {
        const auto zh = menubar_test::language("zh");
        Tray tray;
        tray.peer().click();
        tray.picture("popup-idle-zh");
    }
    {
        // Four tiles in the low row, "Choose length" the longest title.
        const auto en = menubar_test::language("en");
        Tray tray;
        tray.peer().click();
        tray.picture("popup-idle-en");
    }
    {
        const auto zh = menubar_test::language("zh");
        Tray tray;
        tray.model->start("整理第三章的结构\n先列出小标题\n再补每节的第一句", "一段", "打开文档", 25,
                          std::nullopt);
        tray.peer().click();
        tray.picture("popup-working-zh");
    }
    {
        const auto en = menubar_test::language("en");
        Tray tray;
        showPhase(*tray.model, SessionPhase::returning);
        tray.peer().click();
        tray.picture("popup-returning-en");
    }
    {
        const auto zh = menubar_test::language("zh");
        Tray tray;
        tray.model->startRecovery(5);
        tray.model->mutableEngine().pause(tray.fixture.clock->now(), tray.fixture.clock->uptime());
        tray.model->changed();
        tray.peer().click();
        tray.picture("popup-paused-rest-zh");
    }
}

} // namespace
