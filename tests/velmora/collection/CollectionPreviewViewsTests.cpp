#include "velmora/collection/CollectionModelThumbnail.hpp"
#include "velmora/collection/CollectionPreviewDetail.hpp"

#include "../KitHarness.hpp"
#include "kit/foundation/MainQueue.hpp"
#include "PreviewCacheRig.hpp"
#include "kit/ui/Stack.hpp"
#include "velmora/collection/CollectionModelFrames.hpp"
#include "velmora/collection/CollectionInteractiveModel.hpp"
#include "velmora/l10n/L10n.hpp"
#include "velmora/viewkit/ShellWindowSizeKey.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <thread>
#include <mutex>

namespace {

using preview_test::CacheRig;
using velmora::CollectionModelThumbnail;
using velmora::CollectionPreviewDetail;
using velmora::CollectionPreviewDetailLayout;
using velmora::CollectionPreviewMesh;
using velmora::CollectionPreviewSource;
using velmora::L10n;

const CollectionPreviewSource catalogSeven = CollectionPreviewSource::catalog(7);
const CollectionPreviewSource catalogEight = CollectionPreviewSource::catalog(8);

bool sameImage(const kit::Image& a, const kit::Image& b)
{
    if (a.pixelWidth() != b.pixelWidth() || a.pixelHeight() != b.pixelHeight()) {
        return false;
    }
    return std::equal(a.data(), a.data() + a.pixelWidth() * a.pixelHeight(), b.data());
}

// A thumbnail alone on a stage of 200 × 128 points.
struct ThumbnailStage {
    CacheRig& rig;
    std::optional<CollectionPreviewSource> source;
    bool pending = false;
    bool shown = true;
    kit_harness::Stage stage;

    ThumbnailStage(CacheRig& r, std::optional<CollectionPreviewSource> s, bool p = false)
        : rig(r), source(std::move(s)), pending(p), stage([this] { return root(); }, {200, 128})
    {
    }
    kit::View root()
    {
        if (!shown) {
            return kit::EmptyView();
        }
        return CollectionModelThumbnail{source, pending, rig.cache};
    }
    std::shared_ptr<kit::Image> picture()
    {
        stage.host->update();
        return stage.render(1);
    }
    bool showsStill() { return picture()->pixel(100, 64).red > 0.9; }
};

// What a thumbnail looks like with nothing to show: the note for a pending keepsake or an unavailable model.
std::shared_ptr<kit::Image> notePicture(CacheRig& rig, bool pending)
{
    ThumbnailStage reference(rig, std::nullopt, pending);
    return reference.picture();
}

TEST(CollectionModelThumbnailTest, ShowsTheCachedStillAtOnceWithoutLoading)
{
    CacheRig rig;
    rig.cache->request(catalogSeven);
    rig.main.runNext();
    ThumbnailStage thumbnail(rig, catalogSeven);
    EXPECT_TRUE(thumbnail.showsStill());
    rig.settle();
    EXPECT_EQ(rig.models.loadCount(), 1);
    EXPECT_EQ(rig.main.waiting(), 0u);
}

TEST(CollectionModelThumbnailTest, LoadsThenShowsAndIgnoresOtherSources)
{
    CacheRig rig;
    rig.cache->request(
        catalogEight); // queued first: another source's completion arrives while this one loads
    ThumbnailStage thumbnail(rig, catalogSeven);
    const auto spinner = thumbnail.picture();
    EXPECT_FALSE(thumbnail.showsStill());
    EXPECT_FALSE(sameImage(*spinner, *notePicture(rig, false)));
    EXPECT_EQ(rig.cache->loading.count(catalogSeven), 1u);

    rig.main.runNext();
    ASSERT_EQ(rig.completions.back().source, catalogEight);
    EXPECT_TRUE(sameImage(*thumbnail.picture(), *spinner));

    rig.main.runNext(); // catalogSeven
    EXPECT_TRUE(thumbnail.showsStill());

    // Off screen it lets go; back on screen it looks the asset up again.
    thumbnail.shown = false;
    thumbnail.stage.host->invalidate();
    thumbnail.picture();
    thumbnail.shown = true;
    thumbnail.stage.host->invalidate();
    EXPECT_TRUE(thumbnail.showsStill());
}

TEST(CollectionModelThumbnailTest, NotesStandInForMissingOrFailedModels)
{
    CacheRig rig;
    {
        std::lock_guard lock(rig.models.mutex);
        rig.models.broken.insert(7);
    }
    ThumbnailStage failing(rig, catalogSeven, true);
    failing.picture();
    rig.main.runNext();
    // A failure shows the note after the revision change, never a spinner that waits forever.
    EXPECT_TRUE(sameImage(*failing.picture(), *notePicture(rig, true)));
    EXPECT_FALSE(sameImage(*notePicture(rig, true), *notePicture(rig, false)));

    ThumbnailStage none(rig, std::nullopt);
    none.picture();
    rig.settle();
    EXPECT_EQ(rig.main.waiting(), 0u); // no source: nothing requested
}

TEST(CollectionPreviewDetailTest, SizesFollowTheMainWindow)
{
    struct Case {
        kit::Size window;
        double width, height, preview, margin, spacing, title;
        int lines;
    };
    const Case cases[] = {
        {{1360, 860}, 560, 520, 296, 24, 12, 22, 2}, {{1360, 448}, 560, 420, 196, 24, 12, 22, 2},
        {{1360, 447}, 560, 419, 259, 12, 8, 18, 1},  {{1360, 300}, 560, 320, 160, 12, 8, 18, 1},
        {{560, 380}, 512, 352, 192, 12, 8, 18, 1},   {{500, 860}, 452, 520, 296, 24, 12, 22, 2},
        {{300, 860}, 360, 520, 296, 24, 12, 22, 2},
    };
    for (const Case& c : cases) {
        const auto layout = CollectionPreviewDetailLayout::forWindow(c.window);
        EXPECT_EQ(layout.width, c.width) << c.window.width << " × " << c.window.height;
        EXPECT_EQ(layout.height, c.height) << c.window.width << " × " << c.window.height;
        EXPECT_EQ(layout.previewHeight, c.preview) << c.window.width << " × " << c.window.height;
        EXPECT_EQ(layout.margin, c.margin);
        EXPECT_EQ(layout.spacing, c.spacing);
        EXPECT_EQ(layout.titleSize, c.title);
        EXPECT_EQ(layout.titleLines, c.lines);
    }
}

// The detail presented from a test sheet over a 1360 × 860 window.
struct DetailSheet {
    CacheRig& rig;
    CollectionPreviewSource source;
    bool presented = true;
    bool appReduced = false;
    bool systemReduced = false;
    std::string provenance;
    std::shared_ptr<velmora::CollectionModelFrames> frames;
    std::vector<std::function<void()>> ticks; // the motion loop's timer, run by the test
    bool windowVisible = true;
    double sceneClock = 0;
    int closedTold = 0; // how often the interactive view said it closed
    kit_harness::Stage stage;

    DetailSheet(CacheRig& r, CollectionPreviewSource s,
                std::shared_ptr<velmora::CollectionPreviewRenderer> gpu = nullptr)
        : rig(r), source(std::move(s)),
          frames(velmora::CollectionModelFrames::make(
              [this](std::function<void()> job) { rig.main.post(std::move(job)); },
              gpu ? gpu : std::make_shared<preview_test::QuickRenderer>())),
          stage([this] { return root(); }, {1360, 860})
    {
    }
    kit::View root()
    {
        kit::Binding<bool> shown{[this] { return presented; }, [this](bool v) { presented = v; }};
        CollectionPreviewDetail detail{source,      "海龟",     "它在海里游了很久。",
                                       "3 月 1 日", provenance, [this] { presented = false; },
                                       appReduced,  rig.cache,  services()};
        return kit::EmptyView().frame(1360, 860).sheet(
            shown, kit::View(detail).transformEnvironment(
                       [this](kit::EnvironmentValues& env) { env.reduceMotion = systemReduced; }));
    }
    velmora::CollectionModelServices services()
    {
        velmora::CollectionModelServices made;
        made.frames = frames;
        made.windowVisible = [this] { return windowVisible; };
        made.now = [this] { return sceneClock; };
        made.closed = [this] { ++closedTold; };
        made.schedule = [this](double, std::function<void()> tick) {
            ticks.push_back(tick);
            const std::size_t at = ticks.size() - 1;
            return std::function<void()>([this, at] { ticks[at] = nullptr; });
        };
        return made;
    }
    std::optional<kit::ViewInfo> find(const std::string& id)
    {
        stage.host->update();
        return stage.host->find(kit::ViewQuery::byIdentifier(id));
    }
    std::optional<kit::ViewInfo> text(const std::string& t)
    {
        stage.host->update();
        return stage.host->find(kit::ViewQuery::byText(t));
    }
};

TEST(CollectionPreviewDetailTest, LoadsShowsAndRetries)
{
    CacheRig rig;
    {
        std::lock_guard lock(rig.models.mutex);
        rig.models.broken.insert(7);
    }
    DetailSheet sheet(rig, catalogSeven);
    ASSERT_TRUE(sheet.find("collectionModelDetail"));
    EXPECT_TRUE(sheet.text("3 月 1 日"));
    rig.main.runNext();
    ASSERT_TRUE(sheet.text(L10n::text("模型暂不可用")));
    {
        std::lock_guard lock(rig.models.mutex);
        rig.models.broken.clear();
    }
    const auto retry = sheet.text(L10n::text("重试"));
    ASSERT_TRUE(retry);
    sheet.stage.host->pointerPressed(retry->frame.center());
    sheet.stage.host->pointerReleased(retry->frame.center());
    EXPECT_FALSE(sheet.text(L10n::text("模型暂不可用")));
    rig.main.runNext();
    EXPECT_TRUE(sheet.find("collectionInteractiveModel"));
    // A keepsake-like model that cannot move shows no motion button and no status line.
    EXPECT_FALSE(sheet.find("collectionPreviewMotion"));
    EXPECT_FALSE(sheet.text(L10n::text("正在准备动作")));

    // Escape closes the sheet.
    sheet.stage.host->keyPressed(kit::KeyEvent(kit::Key::escape));
    EXPECT_FALSE(sheet.presented);
}

TEST(CollectionPreviewDetailTest, MotionButtonAndStatusFollowTheBakeAndReducedMotion)
{
    CacheRig rig; // bakes nothing
    const CollectionPreviewSource moving = CollectionPreviewSource::catalog(107);
    DetailSheet sheet(rig, moving);
    sheet.provenance = "北岸";
    rig.main.runNext(); // the load
    EXPECT_TRUE(sheet.text("3 月 1 日 · 北岸"));
    auto button = sheet.find("collectionPreviewMotion");
    ASSERT_TRUE(button);
    EXPECT_FALSE(button->enabled);
    EXPECT_EQ(button->help, L10n::text("暂停"));
    EXPECT_TRUE(sheet.text(L10n::text("正在准备动作")));
    rig.main.runNext(); // the bake, without frames
    EXPECT_TRUE(sheet.text(L10n::text("动作暂不可用")));
    EXPECT_FALSE(sheet.find("collectionPreviewMotion")->enabled);

    sheet.appReduced = true;
    sheet.stage.host->invalidate();
    button = sheet.find("collectionPreviewMotion");
    EXPECT_EQ(button->help, L10n::text("播放动作"));
    EXPECT_TRUE(sheet.text(L10n::text("减少动态已开启")));
}

// Records the pose of every picture the interactive view asks for (on the frames' own thread).
class PoseRecorder : public preview_test::QuickRenderer {
  public:
    std::shared_ptr<const kit::Image> picture(const velmora::CollectionModelFrames::Inputs& inputs) override
    {
        std::lock_guard lock(mutex);
        poses.push_back(inputs);
        return still(CollectionPreviewMesh{});
    }
    velmora::CollectionModelFrames::Inputs last()
    {
        std::lock_guard lock(mutex);
        return poses.back();
    }
    std::mutex mutex;
    std::vector<velmora::CollectionModelFrames::Inputs> poses;

    using preview_test::QuickRenderer::still;
};

TEST(CollectionPreviewDetailTest, TheModelTurnsByPointerAndKeysAndDrawsOnlyWhenItChanges)
{
    CacheRig rig;
    rig.cache->request(catalogSeven);
    rig.main.runNext();
    auto recorder = std::make_shared<PoseRecorder>();
    DetailSheet sheet(rig, catalogSeven, recorder);
    const auto model = sheet.find("collectionInteractiveModel");
    ASSERT_TRUE(model);
    // Pictures come after the first layout and after every change, then stop.
    const auto settle = [&] {
        for (;;) {
            kit::MainQueue::shared().drain();
            sheet.stage.host->update();
            if (sheet.frames->idle()) {
                return;
            }
            rig.main.runNext();
        }
    };
    settle();
    const auto drawn = sheet.frames->framesDrawn();
    EXPECT_GE(drawn, 1u);
    EXPECT_FLOAT_EQ(recorder->last().yaw, -0.45f);
    EXPECT_GT(recorder->last().pixelWidth, 100); // drawn at the view's own size, two pixels a point
    settle();
    rig.settle();
    EXPECT_EQ(rig.main.waiting(), 0u);
    EXPECT_EQ(sheet.frames->framesDrawn(), drawn); // a still model draws nothing more by itself
    EXPECT_TRUE(sheet.ticks.empty());

    // Drag from (100, 100) to (150, 80) in the view's y-up points: 20 points down the window.
    const kit::Point start{model->frame.x + 100, model->frame.y + 100};
    sheet.stage.host->pointerMoved(start);
    sheet.stage.host->pointerPressed(start);
    sheet.stage.host->pointerMoved({start.x + 25, start.y + 10});
    sheet.stage.host->pointerMoved({start.x + 50, start.y + 20});
    sheet.stage.host->pointerReleased({start.x + 50, start.y + 20});
    settle();
    EXPECT_NEAR(recorder->last().yaw, -0.45f + 0.6f, 1e-5f);
    EXPECT_NEAR(recorder->last().pitch, 0.18f + 0.24f, 1e-5f);

    // Keys reach the model once it was clicked: the up arrow tilts it back, R resets it.
    kit::KeyEvent up(kit::Key::up);
    up.keyCode = 126;
    EXPECT_TRUE(sheet.stage.host->keyPressed(up));
    settle();
    EXPECT_NEAR(recorder->last().pitch, 0.18f + 0.24f - 0.15f, 1e-5f);
    kit::KeyEvent reset(kit::Key::character, "r");
    reset.keyCode = 15;
    EXPECT_TRUE(sheet.stage.host->keyPressed(reset));
    settle();
    EXPECT_FLOAT_EQ(recorder->last().yaw, -0.45f);
    EXPECT_FLOAT_EQ(recorder->last().pitch, 0.18f);

    // The zoom buttons step the camera: three presses of "放大" give 3.5 × 0.86³.
    std::optional<kit::ViewInfo> zoomIn;
    for (const auto& info : sheet.stage.host->inspect()) {
        if (info.help == L10n::text("放大")) {
            zoomIn = info;
        }
    }
    ASSERT_TRUE(zoomIn);
    for (int i = 0; i < 3; ++i) {
        sheet.stage.host->pointerPressed(zoomIn->frame.center());
        sheet.stage.host->pointerReleased(zoomIn->frame.center());
        sheet.stage.host->update();
    }
    settle();
    EXPECT_NEAR(recorder->last().distance, 3.5f * 0.86f * 0.86f * 0.86f, 1e-4f);
    EXPECT_TRUE(sheet.ticks.empty()); // no motion: no loop

    // A wheel notch turned away from the user moves the camera out by one line; a trackpad's pixels and a
    // pinch go through their own rates. None of them scrolls the sheet around the model.
    const float stepped = recorder->last().distance;
    const auto scrolledSheet = [&] { return sheet.find("collectionInteractiveModel")->frame.y; };
    const double modelTop = scrolledSheet();
    sheet.stage.host->scrolled(start, 0, -kit::ViewHost::pointsPerWheelLine);
    settle();
    EXPECT_NEAR(recorder->last().distance, stepped * std::exp(0.065f), 1e-4f);
    sheet.stage.host->scrolled(start, 0, 10, true);
    settle();
    EXPECT_NEAR(recorder->last().distance, stepped * std::exp(0.065f) * std::exp(-0.08f), 1e-4f);
    sheet.stage.host->magnified(start, -0.5);
    settle();
    EXPECT_NEAR(recorder->last().distance, stepped * std::exp(0.065f) * std::exp(-0.08f) * std::exp(0.5f),
                1e-4f);
    EXPECT_DOUBLE_EQ(scrolledSheet(), modelTop);
}

// Counts the renderer's let-go of the closed view's scene and targets, on the frames' own thread.
class ReleaseCounter : public PoseRecorder {
  public:
    void releaseInteractive() override { ++released; }
    std::atomic<int> released{0};
};

// A closed preview lets go of what its pictures took: the renderer drops the view's scene and targets on
// its own thread, and the program is told (it then hands the freed memory back once quiet).
TEST(CollectionPreviewDetailTest, ClosingThePreviewReleasesItsPicturesBuffersAndSaysSo)
{
    CacheRig rig;
    rig.cache->request(catalogSeven);
    rig.main.runNext();
    auto counter = std::make_shared<ReleaseCounter>();
    DetailSheet sheet(rig, catalogSeven, counter);
    ASSERT_TRUE(sheet.find("collectionInteractiveModel"));
    while (sheet.frames->framesDrawn() == 0) {
        rig.main.runNext();
        sheet.stage.host->update();
    }
    EXPECT_EQ(counter->released.load(), 0) << "an open preview keeps its scene between pictures";
    EXPECT_EQ(sheet.closedTold, 0);

    sheet.stage.host->keyPressed(kit::KeyEvent(kit::Key::escape));
    ASSERT_FALSE(sheet.presented);
    sheet.stage.clock += 2; // past the sheet's way out
    sheet.stage.host->invalidate();
    ASSERT_FALSE(sheet.find("collectionInteractiveModel"));
    EXPECT_EQ(sheet.closedTold, 1);
    while (counter->released.load() == 0) {
        std::this_thread::yield(); // the frames' thread takes the release after any picture under way
    }
    EXPECT_EQ(counter->released.load(), 1);
}

std::size_t liveTicks(const std::vector<std::function<void()>>& ticks)
{
    return std::size_t(std::count_if(ticks.begin(), ticks.end(), [](const auto& t) { return bool(t); }));
}

TEST(CollectionPreviewDetailTest, BakedMotionPlaysOnlyWhileWantedAndVisible)
{
    CacheRig rig(std::make_shared<velmora::CollectionPreviewRenderer>()); // stills and bakes on the GPU
    const CollectionPreviewSource moving = CollectionPreviewSource::catalog(107);
    auto recorder = std::make_shared<PoseRecorder>();
    DetailSheet sheet(rig, moving, recorder);
    rig.main.runNext(); // the load
    EXPECT_TRUE(sheet.text(L10n::text("正在准备动作")));
    while (!rig.cache->loadingMotion.empty()) {
        rig.main.runNext(); // pictures, then the bake: 17 frames
    }
    ASSERT_TRUE(sheet.text(L10n::text("模型自身的动作")));
    auto button = sheet.find("collectionPreviewMotion");
    ASSERT_TRUE(button);
    EXPECT_TRUE(button->enabled);
    EXPECT_EQ(button->help, L10n::text("暂停"));
    ASSERT_EQ(liveTicks(sheet.ticks), 1u); // at most 30 pictures a second while it plays

    // Each tick draws the pose of the scene clock with the motion running.
    while (!sheet.frames->idle()) {
        rig.main.runNext();
    }
    sheet.sceneClock = 3;
    for (auto& tick : sheet.ticks) {
        if (tick) {
            tick();
        }
    }
    while (!sheet.frames->idle()) {
        rig.main.runNext();
    }
    EXPECT_TRUE(recorder->last().playing);
    EXPECT_EQ(recorder->last().sceneTime, 3);
    ASSERT_TRUE(recorder->last().motion);
    EXPECT_EQ(recorder->last().motion->size(), 17u);

    // A hidden window stops the loop; showing it again resumes it.
    sheet.windowVisible = false;
    sheet.stage.host->invalidate();
    sheet.stage.host->update();
    EXPECT_EQ(liveTicks(sheet.ticks), 0u);
    sheet.windowVisible = true;
    sheet.stage.host->invalidate();
    sheet.stage.host->update();
    EXPECT_EQ(liveTicks(sheet.ticks), 1u);

    // Pausing stops it too, and the button offers to play.
    button = sheet.find("collectionPreviewMotion");
    sheet.stage.host->pointerPressed(button->frame.center());
    sheet.stage.host->pointerReleased(button->frame.center());
    sheet.stage.host->update();
    EXPECT_EQ(liveTicks(sheet.ticks), 0u);
    EXPECT_EQ(sheet.find("collectionPreviewMotion")->help, L10n::text("播放动作"));
}

} // namespace
