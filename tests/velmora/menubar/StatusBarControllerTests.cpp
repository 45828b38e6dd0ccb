// The tray planet over the real model and the headless tray: what the item shows and says, when it
// redraws, its title clock, and the menu its popup shows, clicked as a person would.
#include "kit/desktop/Application.hpp"
#include "kit/desktop/HeadlessBackend.hpp"
#include "kit/ui/Graphics.hpp"
#include "velmora/menubar/MenuBarTestSupport.hpp"
#include "velmora/menubar/StatusBarController.hpp"

#include <filesystem>
#include <map>

using menubar_test::drain;
using menubar_test::showPhase;
using tessavin::SessionPhase;
using namespace velmora;

namespace {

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
    void picture(const std::string& name)
    {
        kit::Window* window = popup();
        ASSERT_TRUE(window);
        window->host().update();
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
    };
    const Row rows[] = {
        {"working", "zh", std::nullopt, true, true, "工作 25:00", "Sorelle · 工作 25:00"},
        {"working without time", "zh", std::nullopt, false, true, "工作", "Sorelle · 工作"},
        {"title hidden", "zh", std::nullopt, true, false, "", "Sorelle · 工作"},
        {"title hidden, development", "zh", "DEV", true, false, "DEV", "Sorelle · 工作"},
        {"development", "zh", "DEV", true, true, "DEV 工作 25:00", "Sorelle · 工作 25:00"},
        {"english", "en", std::nullopt, true, true, "Work 25:00", "Sorelle · Work 25:00"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const auto language = menubar_test::language(row.language);
        Tray tray(row.badge);
        tray.model->showTimer = row.showTimer;
        tray.model->showMenuBarStatus = row.showStatus;
        tray.model->start("写作", "一段", "打开文档", 25, std::nullopt);
        EXPECT_EQ(tray.controller->statusTitle(), row.title);
        EXPECT_EQ(tray.app->statusItem().toolTip(), row.accessibility);
        EXPECT_EQ(tray.app->statusItem().accessibilityText(), row.accessibility);
    }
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

// Open: a press on a tile inside the popup does not reach the tile row's selection yet (the popup's
// view rows and this row's hit testing are being reconciled); the same path without the popup is
// covered by the status menu and action tests.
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

TEST(StatusBarController, PopupPictures)
{
    {
        const auto zh = menubar_test::language("zh");
        Tray tray;
        tray.peer().click();
        tray.picture("popup-idle-zh");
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
