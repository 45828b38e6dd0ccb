// Pictures of the preview detail as a person sees it, in Chinese and in English, under the build folder's
// test-output/collection-previews/: loading, the model shown in the regular and the compact window, and
// unavailable. The model is a real catalog creature loaded from the generated pack and drawn by the real
// renderer on its own threads; each picture is checked to show something on its ground.
#include "velmora/collection/CollectionPreviewDetail.hpp"

#include "../KitHarness.hpp"
#include "PreviewCacheRig.hpp"
#include "kit/foundation/MainQueue.hpp"
#include "kit/ui/Graphics.hpp"
#include "velmora/collection/CollectionModelFrames.hpp"
#include "velmora/collection/CollectionPreviewStudio.hpp"
#include "velmora/l10n/L10n.hpp"
#include "velmora/viewkit/ShellWindowSizeKey.hpp"
#include "velmora/ui/DazirTheme.hpp"
#include "velmora/world/catalog/CatalogManifest.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <future>
#include <set>

#include "TestPaths.hpp"

namespace {

namespace fs = std::filesystem;
using velmora::CollectionPreviewCache;
using velmora::CollectionPreviewDetail;
using velmora::CollectionPreviewMesh;
using velmora::CollectionPreviewSource;
using velmora::L10n;

// The sea turtle of the generated catalog: it swims, so the detail also shows its motion status.
constexpr std::int64_t seaTurtle = 15;

std::optional<velmora::CatalogManifest> catalogManifest()
{
    std::ifstream in(fs::path(SORELLE_DAZIR_CONTENT) / "world-catalog.json", std::ios::binary);
    const std::vector<std::uint8_t> bytes{std::istreambuf_iterator<char>(in),
                                          std::istreambuf_iterator<char>()};
    return velmora::CatalogManifest::parse(bytes);
}

// How the loader behaves for one picture.
enum class Loading { waits, loads, fails };

// The detail over a window of the given size, its cache loading from the real pack and drawing with the
// real renderer; every result the background threads hand over waits in `main` until the test runs it.
struct DetailPicture {
    kit_harness::Language language;
    bool english;
    kit::Size window;
    Loading loading;
    std::promise<void> release;
    std::shared_future<void> released = release.get_future().share();
    preview_test::MainInbox main;
    std::shared_ptr<CollectionPreviewCache> cache;
    std::shared_ptr<velmora::CollectionModelFrames> frames;
    std::unique_ptr<kit_harness::Stage> stage;

    DetailPicture(const std::string& lang, kit::Size size, Loading how)
        : language(lang, L10n::catalog()), english(lang.rfind("en", 0) == 0), window(size), loading(how)
    {
        const auto manifest = catalogManifest();
        CollectionPreviewCache::Services services;
        services.load = [this, manifest](const CollectionPreviewSource& source) {
            if (loading == Loading::waits) {
                released.wait();
            }
            if (loading != Loading::loads) {
                throw CollectionPreviewMesh::LoadError::malformed();
            }
            return CollectionPreviewMesh::loadCatalog(source.assetNumber(), manifest,
                                                      fs::path(SORELLE_DAZIR_CONTENT) /
                                                          "world-catalog.oceanassets");
        };
        services.toMain = [this](std::function<void()> job) { main.post(std::move(job)); };
        cache = CollectionPreviewCache::make(services);
        frames = velmora::CollectionModelFrames::make(
            [this](std::function<void()> job) { main.post(std::move(job)); });
        stage = std::make_unique<kit_harness::Stage>([this] { return root(); }, window);
    }
    ~DetailPicture()
    {
        release.set_value(); // a waiting load ends before the cache and its queue go
        stage.reset();
        cache->queue().flush().wait();
    }
    kit::View root()
    {
        velmora::CollectionModelServices services;
        services.frames = frames;
        CollectionPreviewDetail detail{CollectionPreviewSource::catalog(seaTurtle),
                                       english ? "Sea Turtle" : "海龟",
                                       english ? "It swam a long way before it settled in your sea."
                                               : "它游了很远，才在你的海里住下。",
                                       english ? "1 March" : "3 月 1 日",
                                       english ? "North shore" : "北岸",
                                       [] {},
                                       false,
                                       cache,
                                       services};
        return kit::View(detail).environment(velmora::ShellWindowSizeKey::key(), window);
    }
    // Runs what the background threads hand over until the model, its picture and its motion have settled.
    void settleShown()
    {
        for (;;) {
            kit::MainQueue::shared().drain();
            stage->host->update();
            if (cache->loading.empty() && cache->loadingMotion.empty() && frames->idle() &&
                stage->host->find(kit::ViewQuery::byIdentifier("collectionInteractiveModel")) &&
                frames->framesDrawn() > 0) {
                return;
            }
            main.runNext();
        }
    }
    std::shared_ptr<kit::Image> save(const std::string& name)
    {
        stage->host->update();
        auto image = stage->render(2);
        const fs::path folder = fs::path(SORELLE_TEST_OUTPUT) / "collection-previews";
        fs::create_directories(folder);
        EXPECT_TRUE(kit::Graphics::writePNG(*image, (folder / (name + ".png")).string())) << name;
        return image;
    }
};

bool differs(const kit::Color& a, const kit::Color& b)
{
    return std::abs(a.red - b.red) + std::abs(a.green - b.green) + std::abs(a.blue - b.blue) > 6.0 / 255;
}

// The share of the rectangle's texels (in points) that differ from `ground`.
double shareUnlike(const kit::Image& image, const kit::Rect& rect, const kit::Color& ground)
{
    const double scale = image.scale();
    const int x0 = std::max(0, int(std::ceil(rect.x * scale)));
    const int y0 = std::max(0, int(std::ceil(rect.y * scale)));
    const int x1 = std::min(image.pixelWidth(), int(std::floor(rect.maxX() * scale)));
    const int y1 = std::min(image.pixelHeight(), int(std::floor(rect.maxY() * scale)));
    int unlike = 0, all = 0;
    for (int y = y0; y < y1; ++y) {
        for (int x = x0; x < x1; ++x) {
            ++all;
            unlike += differs(image.pixel(x, y), ground) ? 1 : 0;
        }
    }
    return all == 0 ? 0 : double(unlike) / all;
}

std::size_t colours(const kit::Image& image)
{
    std::set<std::uint32_t> seen;
    for (int i = 0; i < image.pixelWidth() * image.pixelHeight() && seen.size() < 64; ++i) {
        seen.insert(image.data()[i]);
    }
    return seen.size();
}

class CollectionPreviewDetailPictures : public ::testing::TestWithParam<std::string> {
  protected:
    std::string name(const std::string& state) const
    {
        return "detail-" + state + "-" + (GetParam().rfind("en", 0) == 0 ? "en" : "zh");
    }
};

TEST_P(CollectionPreviewDetailPictures, LoadingShowsTheSpinnerOnTheStudio)
{
    DetailPicture picture(GetParam(), {1360, 860}, Loading::waits);
    ASSERT_TRUE(picture.stage->host->find(kit::ViewQuery::byIdentifier("collectionModelDetail")));
    EXPECT_EQ(picture.cache->loading.count(CollectionPreviewSource::catalog(seaTurtle)), 1u);
    const auto spinner = picture.stage->host->find(kit::ViewQuery::byRole(kit::Role::progress));
    ASSERT_TRUE(spinner);
    const auto image = picture.save(name("loading"));
    EXPECT_GT(colours(*image), 8u);
    EXPECT_GT(shareUnlike(*image, spinner->frame, velmora::CollectionPreviewStudio::background), 0.02);
    EXPECT_FALSE(picture.stage->host->find(kit::ViewQuery::byIdentifier("collectionInteractiveModel")));
    EXPECT_FALSE(picture.stage->host->find(kit::ViewQuery::byText(L10n::text("模型暂不可用"))));
}

TEST_P(CollectionPreviewDetailPictures, TheModelShowsInTheRegularAndTheCompactWindow)
{
    struct Case {
        const char* size;
        kit::Size window;
        double previewHeight;
    };
    // The stage keeps its designed height less what the notes below need to show whole, and never less
    // than its floor.
    const Case cases[] = {{"regular", {1360, 860}, 296}, {"compact", {1360, 420}, 232}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.size);
        DetailPicture picture(GetParam(), c.window, Loading::loads);
        picture.settleShown();
        const auto model =
            picture.stage->host->find(kit::ViewQuery::byIdentifier("collectionInteractiveModel"));
        ASSERT_TRUE(model);
        EXPECT_LE(model->frame.height, c.previewHeight);
        EXPECT_GE(model->frame.height, 120);
        EXPECT_TRUE(picture.stage->host->find(kit::ViewQuery::byText(L10n::text("模型自身的动作"))));
        const auto notes = picture.stage->host->find(kit::ViewQuery::byIdentifier("collectionPreviewNotes"));
        const auto line = picture.stage->host->find(kit::ViewQuery::byText(
            GetParam().rfind("en", 0) == 0 ? "It swam a long way before it settled in your sea."
                                           : "它游了很远，才在你的海里住下。"));
        ASSERT_TRUE(notes && line);
        EXPECT_LE(line->frame.maxY(), notes->frame.maxY() + 0.5) << "the card's line runs past its box";
        const auto image = picture.save(name(std::string("shown-") + c.size));
        EXPECT_GT(colours(*image), 8u);
        // The creature covers part of its studio, and the studio is still there around it.
        const double covered =
            shareUnlike(*image, model->frame, velmora::CollectionPreviewStudio::background);
        EXPECT_GT(covered, 0.02);
        EXPECT_LT(covered, 0.9);
    }
}

TEST_P(CollectionPreviewDetailPictures, UnavailableOffersTheRetry)
{
    DetailPicture picture(GetParam(), {1360, 860}, Loading::fails);
    picture.main.runNext(); // the failed load
    picture.stage->host->update();
    const auto note = picture.stage->host->find(kit::ViewQuery::byText(L10n::text("模型暂不可用")));
    const auto retry = picture.stage->host->find(kit::ViewQuery::byText(L10n::text("重试")));
    ASSERT_TRUE(note);
    ASSERT_TRUE(retry);
    const auto image = picture.save(name("unavailable"));
    EXPECT_GT(colours(*image), 8u);
    // The note's words are drawn on the studio, not lost in it.
    EXPECT_GT(shareUnlike(*image, note->frame, velmora::CollectionPreviewStudio::background), 0.02);
}

INSTANTIATE_TEST_SUITE_P(Languages, CollectionPreviewDetailPictures,
                         ::testing::Values("zh_CN.UTF-8", "en_US.UTF-8"),
                         [](const auto& info) { return info.param.substr(0, 2); });

} // namespace
