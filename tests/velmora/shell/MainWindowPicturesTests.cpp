// Pictures of the main window for people to look at: each tier at the default and a small size, and
// the window with its alerts, banner, toast and cards. They land in the build folder's test-output.
#include "DashboardHarness.hpp"
#include "SlotMarkersWindow.hpp"

#include "kit/ui/Graphics.hpp"
#include "velmora/shell/QuitController.hpp"
#include "velmora/shell/WindowFrameKeeper.hpp"
#include "velmora/ui/DazirTheme.hpp"

#include <filesystem>
#include <gtest/gtest.h>
#include "TestPaths.hpp"

using namespace velmora;
using shell_test::DashboardHarness;
using shell_test::setPhase;
using shell_test::SlotMarkersWindow;
using tessavin::SessionPhase;

namespace {

// Creating the folder when it already exists does nothing, so each picture can ask for it again;
// if it can't be created, the throwing overload ends the test.
std::filesystem::path pictureFolder()
{
    const auto folder = std::filesystem::path(SORELLE_TEST_OUTPUT) / "main-window";
    std::filesystem::create_directories(folder);
    return folder;
}

// Takes any harness with update() and window(), so the plain dashboard and the window with a quit
// controller share it. An ASSERT here leaves only this helper: the failure is recorded, and the
// calling test goes on to its next line.
template <class Window> void shoot(Window& h, const std::string& name)
{
    // The tests change the model or the state just before calling, so the window has to take those
    // changes in before it is drawn.
    h.update();
    auto image = h.window().render(1);
    ASSERT_TRUE(image);
    const auto path = pictureFolder() / (name + ".png");
    ASSERT_TRUE(kit::Graphics::writePNG(*image, path.string())) << path;
}

// The final save answers from the writer's queue.
void waitForTheWriter(SlotMarkersWindow& h, const QuitController& quit)
{
    // Waits for at most 400 sleeps of 5 ms, about two seconds, and stops as soon as a failure
    // message appears. Running out of turns isn't reported here; the caller has to check for the
    // message or the alert itself.
    for (int i = 0; i < 400 && !quit.failureMessage(); ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        h.update();
    }
    // The message may arrive during the loop's last update, so one more gives the window a turn to
    // show the alert.
    h.update();
}

} // namespace

TEST(MainWindowPictures, EachTierAtTwoSizes)
{
    const std::pair<SessionPhase, const char*> tiers[] = {{SessionPhase::idle, "ambient"},
                                                          {SessionPhase::working, "working"},
                                                          {SessionPhase::resting, "rest"},
                                                          {SessionPhase::paused, "attention"}};
    for (kit::Size size : {kit::Size{1360, 860}, kit::Size{700, 500}}) {
        for (const auto& [phase, tier] : tiers) {
            // A fresh window for each picture keeps the phase and pointer of one tier out of the
            // next.
            DashboardHarness h;
            h.resize(size);
            setPhase(*h.model, phase);
            // The pointer rests 40 points above the bottom edge at mid-width: (680, 820) in the
            // large window, (350, 460) in the small one. The chrome shows on pointer activity.
            h.host().pointerMoved({size.width / 2, size.height - 40});
            // The name joins tier and size, for example "attention-700x500", so the eight pictures
            // don't overwrite one another.
            shoot(h, std::string(tier) + "-" + std::to_string(int(size.width)) + "x" +
                         std::to_string(int(size.height)));
            EXPECT_EQ(h.dashboard().chrome().restOverlay, phase == SessionPhase::resting);
        }
    }
}

TEST(MainWindowPictures, AlertsBannerToastAndCards)
{
    {
        // Each block has its own window, so an alert or card set in one can't appear in the next
        // picture.
        DashboardHarness h;
        // The error is set on the model directly; no save has to fail for the alert to show.
        h.model->storageError = std::string("保存失败：磁盘已满");
        shoot(h, "storage-alert");
        EXPECT_TRUE(h.host().find(kit::ViewQuery::byText("本地记录需要处理")));
    }
    {
        DashboardHarness h;
        h.model->auroraPreview = true;
        h.model->toast = std::string("已保存");
        shoot(h, "banner-and-toast");
    }
    {
        DashboardHarness h;
        h.dashboard().setShowCameraHelp(true);
        shoot(h, "camera-help");
        // The same window is made smaller with the help still open, so the second picture shows
        // the card after a resize.
        h.resize({700, 500});
        shoot(h, "camera-help-700x500");
    }
    {
        DashboardHarness h;
        h.dashboard().setWorldSourceExplanation(
            std::string("耳机的专注信号在驱动世界的光。\n合成输入只在预览中出现。"));
        shoot(h, "world-source");
    }
}

TEST(MainWindowQuit, AFailedSaveAsksOnTheWindowAndCancelResumes)
{
    std::vector<bool> replies;
    // The window needs the controller's address and the controller's callbacks need the window's
    // model, so one must come first. The callbacks capture this pointer by reference; it stays
    // null until the window exists and must be set before the first requestQuit().
    AppModel* model = nullptr;
    QuitController quit({.saveBeforeExit =
                             [&model](std::function<void(std::optional<std::string>)> reply) {
                                 // The real final save runs; the disk then refuses it.
                                 model->saveBeforeExit(
                                     [reply](std::optional<std::string>) { reply("磁盘已满"); });
                             },
                         .cancelExit = [&model] { model->cancelExit(); },
                         .flushTelemetry = {},
                         .reply = [&replies](bool terminate) { replies.push_back(terminate); },
                         .presentFailure = {}});
    // Declared after the controller, so it is destroyed first and never outlives the pointer it
    // was given.
    SlotMarkersWindow h(&quit);
    model = h.model.get();
    quit.requestQuit();
    waitForTheWriter(h, quit);
    EXPECT_TRUE(h.model->isPreparingToExit.get());
    ASSERT_TRUE(quit.failureMessage());
    ASSERT_TRUE(h.host().find(kit::ViewQuery::byText("最新记录还没有保存成功")));
    shoot(h, "quit-alert");
    const auto cancel = h.host().find(kit::ViewQuery::byText("取消退出"));
    ASSERT_TRUE(cancel);
    h.host().press(*cancel);
    h.update();
    // Cancelling answers the quit request with a single false; nothing was replied while the alert
    // waited.
    EXPECT_EQ(replies, std::vector<bool>{false});
    EXPECT_FALSE(h.model->isPreparingToExit.get()) << "tick, saving and the controls come back";
    EXPECT_FALSE(h.host().find(kit::ViewQuery::byText("最新记录还没有保存成功")));

    // A second request goes through the save again, which shows that cancelling left both
    // controller and model ready for another quit.
    quit.requestQuit();
    waitForTheWriter(h, quit);
    const auto anyway = h.host().find(kit::ViewQuery::byText("仍然退出"));
    ASSERT_TRUE(anyway);
    h.host().press(*anyway);
    // The list still holds the earlier cancel, so the true at its end is the one reply that
    // quitting anyway adds.
    EXPECT_EQ(replies, (std::vector<bool>{false, true}));
}

TEST(MainWindowScene, ClosingHidesTheWindowAndTellsTheModel)
{
    DashboardHarness h;
    EXPECT_TRUE(h.model->isWindowVisible.get());
    // The request is accepted, yet the window is only hidden: it stays in the registry, so
    // bringToFront() can show the same one again.
    EXPECT_TRUE(h.window().userRequestedClose());
    EXPECT_FALSE(h.window().isVisible());
    EXPECT_FALSE(h.model->isWindowVisible.get());
    EXPECT_TRUE(h.app->registry().byIdentifier("world")) << "the window is kept";
    h.scene->bringToFront();
    EXPECT_TRUE(h.model->isWindowVisible.get());
}

TEST(MainWindowScene, KeepsTheFrameAndBringsALostOneBackOnScreen)
{
    DashboardHarness h;
    // One store serves both scenes, which is how a frame passes from the first to the second.
    auto store = h.fixture.defaults;
    {
        MainWindowScene::Parts parts;
        parts.frameStore = store;
        MainWindowScene scene(*h.app, *h.model, std::move(parts));
        scene.window().setFrame({3000, 2000, 900, 700}); // a screen that has gone
        scene.checkOnScreen();
        // The size is kept and the window centred: on a 1920 × 1080 screen, (1920 − 900) / 2 = 510
        // and (1080 − 700) / 2 = 190.
        EXPECT_EQ(scene.window().frame(), (kit::Rect{510, 190, 900, 700}));
        scene.window().setFrame({40, 60, 900, 700});
    }
    // The first scene is gone by now, so the frame has to come from the store: the last one set,
    // not the centred one before it.
    EXPECT_EQ(WindowFrameKeeper::restore(*store), (kit::Rect{40, 60, 900, 700}));
    // The stored form is x, y, width and height parted by spaces; an x of 4000 lies beyond the
    // screen.
    store->setString(WindowFrameKeeper::frameKey, "4000 50 900 700");
    MainWindowScene::Parts parts;
    parts.frameStore = store;
    MainWindowScene restored(*h.app, *h.model, std::move(parts));
    // No call to checkOnScreen() here: building the scene has to bring the frame back by itself.
    EXPECT_EQ(restored.window().frame(), (kit::Rect{510, 190, 900, 700})) << "checked at launch";
}
