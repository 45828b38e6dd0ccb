/*
 * Runs the planet card with time and system state in the test's hands, and checks what it draws,
 * when it draws and what it shares. Presenting a card starts a terrain build on a worker thread
 * unless the shared store already holds a height map. The build's result comes back through the
 * main queue, so a test must drain that queue before a picture can appear. After that, frames come
 * from ticks of the manual clock, at a rate set by the harness's flags. The last test places the
 * card in a real view and examines the rendered pixels.
 */
#include "velmora/planetcard/MenuPlanetCard.hpp"

#include "kit/ui/Image.hpp"
#include "velmora/world/menuplanet/MenuPlanetCardActivity.hpp"
#include "velmora/planetcard/MenuPlanetCardView.hpp"

#include "../KitHarness.hpp"
#include "../PngWriter.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <map>
#include <mutex>
#include <thread>
#include "TestPaths.hpp"

namespace {

using velmora::MenuPlanetCard;
using velmora::MenuPlanetCardStore;
using velmora::MenuPlanetTerrain::HeightMap;

// A run loop whose clock and timers move only when the test says so.
class ManualBackend final : public kit::DesktopBackend {
  public:
    int run() override { return 0; }
    void quit(int) override {}
    // The repeat flag is ignored: a timer stays in the map, ready to fire again, until it is
    // cancelled. Ids start at 1 and are not reused.
    TimerId scheduleTimer(double interval, bool, std::function<void()> fire) override
    {
        timers[next] = {interval, std::move(fire)};
        return next++;
    }
    void cancelTimer(TimerId id) override { timers.erase(id); }
    double uptime() const override { return now; }
    std::vector<kit::Rect> screens() const override { return {}; }
    std::unique_ptr<kit::WindowPeer> makePeer(kit::Window&) override { return nullptr; }
    std::shared_ptr<kit::TextEngine> textEngine() override { return nullptr; }

    // Moves the clock by one interval of the (single) timer and fires it.
    void tick()
    {
        // Exactly one timer may be live, so a card that rescheduled without cancelling its old
        // timer, or that has none, fails here.
        ASSERT_EQ(timers.size(), 1u);
        auto& [interval, fire] = timers.begin()->second;
        // Time moves first, so the callback sees the clock as it stands when the timer is due.
        now += interval;
        // The callback may cancel or replace its own timer, which erases the map entry. Calling a
        // copy keeps the function alive until it returns.
        auto copy = fire;
        copy();
    }

    double now = 100;
    TimerId next = 1;
    std::map<TimerId, std::pair<double, std::function<void()>>> timers;
};

// The grid is 4 by 2, so it needs exactly 8 heights; they are equal because the tests look at
// timing and ownership, not at the terrain's shape.
HeightMap smallMap()
{
    return {4, 2, std::vector<float>(8, 0.05f)};
}

// Drains the main queue until `done` holds or two seconds pass (the worker runs on its own thread).
bool drainUntil(kit::MainQueue& queue, const std::function<bool()>& done)
{
    // The limit uses real time, not the manual clock, because the build runs on a real thread that
    // the backend cannot move.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(2);
    while (!done() && std::chrono::steady_clock::now() < deadline) {
        queue.drain();
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return done();
}

// The input lambdas capture this, so a harness must stay where it was built and outlive the cards
// made from it. Tests declare their cards after it, which destroys the cards first.
struct Harness {
    ManualBackend backend;
    kit::MainQueue queue;
    std::shared_ptr<MenuPlanetCardStore> store = std::make_shared<MenuPlanetCardStore>();
    MenuPlanetCard::Inputs inputs;
    bool awake = true, quitting = false, reduced = false, lowPower = false;
    // Atomic because the default builder counts on the worker thread while the test reads on its
    // own.
    std::atomic<int> builds{0};

    Harness()
    {
        // The queue belongs to the test's thread, which is also the one that drains it.
        queue.bindToCurrentThread();
        inputs.isSystemAwake = [this] { return awake; };
        inputs.isPreparingToExit = [this] { return quitting; };
        inputs.reducedMotion = [this] { return reduced; };
        inputs.lowPowerMode = [this] { return lowPower; };
    }
    std::unique_ptr<MenuPlanetCard> card(MenuPlanetCard::TerrainBuilder builder = {})
    {
        // Without a builder of its own, a test gets one that succeeds at once and counts its runs.
        // Cards from one harness share a store, so a map built for one is there for the next.
        if (!builder) {
            builder = [this](std::stop_token) {
                ++builds;
                return smallMap();
            };
        }
        return std::make_unique<MenuPlanetCard>(backend, queue, store, inputs, builder);
    }
};

TEST(MenuPlanetCardTest, FirstOpeningDrawsThePlanetThenReopeningShowsItAtOnce)
{
    Harness h;
    auto card = h.card();
    card->present();
    EXPECT_TRUE(velmora::MenuPlanetCardActivity::isVisible);
    // Even a build that has already ended cannot show here: its result waits in the queue until
    // the first drain.
    EXPECT_FALSE(card->picture());
    EXPECT_EQ(card->placeholderText(), "正在描绘星球…");
    ASSERT_TRUE(drainUntil(h.queue, [&] { return card->picture() != nullptr; }));
    EXPECT_EQ(card->picture()->pixelWidth(), 160);
    EXPECT_TRUE(h.store->map.has_value());
    card->stopAnimation();
    EXPECT_FALSE(velmora::MenuPlanetCardActivity::isVisible);

    auto again = h.card();
    again->present();
    // No drain comes before this check, so the picture must have been made inside present() from
    // the stored map. The build count staying at 1 confirms that no second build began.
    EXPECT_TRUE(again->picture());
    EXPECT_EQ(h.builds, 1);
}

TEST(MenuPlanetCardTest, ClosingMidBuildCancelsAndALateResultTouchesNothing)
{
    Harness h;
    std::mutex mutex;
    std::condition_variable wake;
    std::atomic<bool> sawStop{false};
    std::atomic<bool> finished{false};
    // The builder returns a valid map after the stop, not an error, so nothing but the card's own
    // handling of the cancelled build keeps that map out of the picture and the store.
    auto builder = [&](std::stop_token stop) -> HeightMap {
        std::unique_lock lock(mutex);
        std::stop_callback onStop(stop, [&] { wake.notify_all(); });
        wake.wait(lock, [&] { return stop.stop_requested(); });
        sawStop = true;
        finished = true;
        return smallMap(); // ends after the stop: must be dropped
    };
    auto card = h.card(builder);
    card->present();
    EXPECT_TRUE(card->isBuilding());
    card->stopAnimation();
    // Stopping does not wait for the worker: the card stops counting as building at once, even if
    // the builder has yet to return.
    EXPECT_FALSE(card->isBuilding());
    ASSERT_TRUE(drainUntil(h.queue, [&] { return finished.load(); }));
    h.queue.drain();
    EXPECT_TRUE(sawStop);
    EXPECT_FALSE(card->picture());
    EXPECT_FALSE(h.store->map);

    // A card destroyed while its build runs: the build's end reaches nothing.
    finished = false;
    auto gone = h.card(builder);
    gone->present();
    gone.reset();
    ASSERT_TRUE(drainUntil(h.queue, [&] { return finished.load(); }));
    h.queue.drain();
    EXPECT_FALSE(h.store->map);
}

TEST(MenuPlanetCardTest, FailedBuildShowsNotReadyAndRetriesWithinASecond)
{
    Harness h;
    std::atomic<int> attempts{0};
    auto card = h.card([&](std::stop_token) -> HeightMap {
        // The post-increment makes the first attempt throw and later ones succeed; the final count
        // of 2 shows that the failure led to a single retry.
        if (attempts++ == 0) {
            throw velmora::MenuPlanetTerrain::Error(velmora::MenuPlanetTerrain::Error::Kind::invalidGeometry);
        }
        return smallMap();
    });
    card->present();
    ASSERT_TRUE(drainUntil(h.queue, [&] { return card->failed(); }));
    EXPECT_EQ(card->placeholderText(), "星球画面暂未就绪");
    // The next terrain check, one second after the last, clears the failure and builds again.
    for (int i = 0; i < 13; ++i) {
        // At twelve frames a second, 13 ticks come to about 1.08 seconds. Twelve would land right
        // on the one-second mark, where rounding of the summed intervals could decide the outcome.
        h.backend.tick();
    }
    EXPECT_EQ(card->placeholderText(), "正在描绘星球…");
    ASSERT_TRUE(drainUntil(h.queue, [&] { return card->picture() != nullptr; }));
    EXPECT_EQ(attempts, 2);
}

TEST(MenuPlanetCardTest, FrameRateFollowsMotionPowerAndWakefulness)
{
    Harness h;
    // With the map already in the store no build is needed, so the checks below see only the frame
    // timer.
    h.store->map = smallMap();
    auto card = h.card();
    card->present();
    EXPECT_DOUBLE_EQ(card->interval(), 1.0 / 12);
    for (int i = 0; i < 12; ++i) {
        h.backend.tick();
    }
    // The timer's start restarts the clock, so the first firing only sets its origin.
    EXPECT_NEAR(card->elapsed(), 11.0 / 12, 1e-9);

    h.lowPower = true;
    card->updateTimer();
    EXPECT_DOUBLE_EQ(card->interval(), 1.0 / 6);

    // Low power is still on here, so an interval of 1 rather than 1/6 shows that reduced motion
    // takes precedence.
    h.reduced = true;
    card->updateTimer();
    EXPECT_DOUBLE_EQ(card->interval(), 1);
    const double still = card->elapsed();
    h.backend.tick();
    h.backend.tick();
    // The two ticks move the clock by two seconds and still add nothing: with reduced motion the
    // planet stands still while the timer keeps running.
    EXPECT_EQ(card->elapsed(), still);

    h.reduced = false;
    h.lowPower = false;
    card->updateTimer();
    // A gap of a second or more does not turn the planet.
    h.backend.now += 1.0;
    card->refresh();
    h.backend.now += 1.5;
    card->refresh();
    EXPECT_EQ(card->elapsed(), still);

    const auto revision = card->revision();
    h.awake = false;
    // Refreshing while the system sleeps stops the timer by itself, without a call to
    // updateTimer(), and the unchanged revision shows that no frame was drawn.
    card->refresh();
    EXPECT_EQ(card->interval(), 0);
    EXPECT_EQ(card->revision(), revision);
    // The system wakes again before quitting is set, so only quitting can hold the interval at 0.
    // The last picture stays available throughout.
    h.awake = true;
    h.quitting = true;
    card->updateTimer();
    card->refresh();
    EXPECT_EQ(card->interval(), 0);
    EXPECT_EQ(card->revision(), revision);
    EXPECT_TRUE(card->picture());
}

TEST(MenuPlanetCardTest, FramesReuseTwoImagesButNeverRepaintOneStillHeld)
{
    Harness h;
    h.store->map = smallMap();
    h.inputs.latestClimate = [] { return std::optional<MenuPlanetCard::Climate>(MenuPlanetCard::Climate{}); };
    auto card = h.card();
    card->present();
    h.backend.tick();
    h.backend.tick();
    std::vector<const kit::Image*> seen;
    for (int i = 0; i < 6; ++i) {
        h.backend.tick();
        // Raw pointers are recorded on purpose: keeping shared pointers would hold the images and
        // stop the card from reusing them.
        seen.push_back(card->picture().get());
    }
    // Nobody else holds the frames: the card alternates between the same two images.
    for (std::size_t i = 2; i < seen.size(); ++i) {
        EXPECT_EQ(seen[i], seen[i - 2]) << "frame " << i;
        EXPECT_NE(seen[i], seen[i - 1]) << "frame " << i;
    }

    // A view still showing a frame keeps its pixels, however many frames follow.
    const std::shared_ptr<const kit::Image> held = card->picture();
    // The pixels are copied before more frames are drawn, since comparing the held image with
    // itself later would prove nothing. The copy covers the whole 160 by 95 picture.
    const std::vector<std::uint32_t> pixels(held->data(), held->data() + 160 * 95);
    for (int i = 0; i < 4; ++i) {
        h.backend.tick();
        EXPECT_NE(card->picture(), held);
    }
    EXPECT_TRUE(std::equal(pixels.begin(), pixels.end(), held->data()));
}

} // namespace

namespace {

TEST(MenuPlanetCardViewTest, PlaceholderThenSharpPixelPicture)
{
    Harness h;
    auto card = h.card();
    kit_harness::Stage stage([&] { return velmora::MenuPlanetCardView(*card); }, {344, 220});
    // The card knows nothing of the view: its change callback marks the stage's content stale, and
    // the next update() rebuilds it.
    card->setOnChange([&] { stage.host->invalidate(); });
    card->present();
    stage.host->update();
    EXPECT_NO_THROW(stage.get(kit::ViewQuery::byText(velmora::L10n::text("正在描绘星球…"))));
    EXPECT_NO_THROW(stage.get(kit::ViewQuery::byText(velmora::L10n::text("此刻的星球"))));
    const auto placeholder = stage.render(1);
    ASSERT_TRUE(drainUntil(h.queue, [&] { return card->picture() != nullptr; }));
    stage.host->update();
    // The query throws when nothing matches, so the exception is the proof that the placeholder
    // has gone.
    EXPECT_THROW(stage.get(kit::ViewQuery::byText(velmora::L10n::text("正在描绘星球…"))), std::runtime_error);
    const auto shown = stage.render(1);
    ASSERT_EQ(shown->pixelWidth(), 344);
    // Every card pixel is a 2 × 2 block: nearest-pixel sampling, never smoothed.
    int blocks = 0;
    for (int j = 5; j < 90; j += 7) {
        for (int i = 5; i < 155; i += 9) {
            // The picture begins 12 pixels in and is doubled, so 12 + 2 × 160 + 12 fills the width
            // of 344. For i = 5 and j = 5 the two samples are (22, 10) and (23, 11), opposite
            // corners of one block.
            const auto a = shown->pixel(12 + 2 * i, 2 * j);
            const auto b = shown->pixel(13 + 2 * i, 2 * j + 1);
            EXPECT_TRUE(kit_harness::near(a, b, 0.002)) << i << "," << j;
            // Counts neighbouring blocks that differ. A picture of one flat colour would pass the
            // block check too, so at least one difference is required.
            blocks += kit_harness::near(a, shown->pixel(12 + 2 * i + 2, 2 * j), 0.002) ? 0 : 1;
        }
    }
    EXPECT_GT(blocks, 0);
    const auto save = [](const std::string& name, const kit::Image& image) {
        std::vector<std::uint8_t> rgb;
        for (int y = 0; y < image.pixelHeight(); ++y) {
            for (int x = 0; x < image.pixelWidth(); ++x) {
                const auto c = image.pixel(x, y);
                // Channels run from 0 to 1 and are rounded, not cut off, to bytes: 0.5 becomes
                // 127.5 and then 128. Alpha is dropped, leaving three bytes a pixel, row by row.
                rgb.insert(rgb.end(),
                           {std::uint8_t(std::lround(c.red * 255)), std::uint8_t(std::lround(c.green * 255)),
                            std::uint8_t(std::lround(c.blue * 255))});
            }
        }
        png::write(std::filesystem::path(SORELLE_TEST_OUTPUT) / "planet-card" / (name + ".png"),
                   std::uint32_t(image.pixelWidth()), std::uint32_t(image.pixelHeight()), rgb);
    };
    save("placeholder", *placeholder);
    save("card-344x220", *shown);
    card->stopAnimation();
}

} // namespace
