/*
 * Drives the preview cache through a rig that holds results back until the test hands them over,
 * and checks which requests start work and what they leave behind. A request marks its source as
 * loading at once, the load and the still run in the background, and runNext then delivers the
 * outcome, with its completion and a new revision. settle lets background work end without
 * delivering anything, so the checks that nothing is waiting come after it.
 */
#include "velmora/collection/CollectionPreviewCache.hpp"

#include "PreviewCacheRig.hpp"

#include <gtest/gtest.h>

#include <atomic>

namespace {

using preview_test::CacheRig;
using velmora::CollectionPreviewAsset;
using velmora::CollectionPreviewCache;
using velmora::CollectionPreviewMesh;
using velmora::CollectionPreviewSource;

const CollectionPreviewSource seven = CollectionPreviewSource::catalog(7);
const CollectionPreviewSource eight = CollectionPreviewSource::catalog(8);
// Asset 107 is the one whose motion gets baked in these tests; 7 and the keepsake load just as
// well but are turned away by requestMotion.
const CollectionPreviewSource moving = CollectionPreviewSource::catalog(107);
const CollectionPreviewSource keepsakeSource = CollectionPreviewSource::keepsake("/models/a.glb");

TEST(CollectionPreviewCacheTest, LoadsRenderARealStillOnThePreviewQueue)
{
    CacheRig rig(std::make_shared<velmora::CollectionPreviewRenderer>());
    rig.cache->request(seven);
    // The mark is set inside request itself, before a result is delivered, which is what lets a
    // second request be recognised as pointless.
    EXPECT_EQ(rig.cache->loading.count(seven), 1u);
    rig.main.runNext();
    ASSERT_EQ(rig.completions.size(), 1u);
    const auto asset = rig.completions[0].asset;
    ASSERT_TRUE(asset);
    ASSERT_TRUE(asset->image());
    EXPECT_EQ(asset->image()->pixelWidth(), 360);
    EXPECT_EQ(asset->image()->pixelHeight(), 240);
    // The corner is the studio's background; the centre shows the model.
    const kit::Color corner = asset->image()->pixel(2, 2);
    // The tolerance is one and a half steps of an 8-bit channel, enough for rounding but not for
    // another background.
    EXPECT_NEAR(corner.blue, 0.074, 1.5 / 255);
    const kit::Color centre = asset->image()->pixel(180, 120);
    EXPECT_GT(centre.red + centre.green + centre.blue, 0.3);
    EXPECT_EQ(rig.cache->cache.object(seven.key()), asset);
    EXPECT_EQ(rig.cache->loading.count(seven), 0u);
    EXPECT_EQ(rig.revisions, (std::vector<std::int64_t>{1}));
    // The last term is the still: 360 * 240 pixels at 4 bytes each make 345,600. The cache's cost
    // limit therefore counts the picture as well as the mesh.
    EXPECT_EQ(asset->cost(), 3 * 160 + 3 * 4 + 345'600);
}

TEST(CollectionPreviewCacheTest, PointlessRequestsStartNothing)
{
    CacheRig rig;
    rig.cache->request(seven);
    rig.cache->request(seven); // loading
    rig.cache->request(eight);
    rig.main.runNext();
    rig.main.runNext();
    // Two completions in request order, two revisions.
    ASSERT_EQ(rig.completions.size(), 2u);
    EXPECT_EQ(rig.completions[0].source, seven);
    EXPECT_EQ(rig.completions[1].source, eight);
    EXPECT_EQ(rig.revisions, (std::vector<std::int64_t>{1, 2}));
    EXPECT_EQ(rig.models.loadCount(), 2);

    rig.cache->request(seven); // cached
    {
        // Loads read this set off the test's thread, so a change made once loading has begun takes
        // the rig's mutex.
        std::lock_guard lock(rig.models.mutex);
        rig.models.broken.insert(9);
    }
    rig.cache->request(CollectionPreviewSource::catalog(9));
    rig.main.runNext();
    EXPECT_EQ(rig.cache->failures.count(CollectionPreviewSource::catalog(9)), 1u);
    EXPECT_FALSE(rig.completions.back().asset);
    rig.cache->request(CollectionPreviewSource::catalog(9)); // failed
    // A wrongly started load could still be on its way; without settling first, the empty inbox
    // would prove nothing.
    rig.settle();
    EXPECT_EQ(rig.main.waiting(), 0u);
    EXPECT_EQ(rig.completions.size(), 3u);
    EXPECT_EQ(rig.revisions.back(), 3);
    EXPECT_EQ(rig.models.loadCount(), 3);
}

TEST(CollectionPreviewCacheTest, AFailureStaysUntilTheRetry)
{
    CacheRig rig;
    // No lock here, since no load has been requested yet.
    rig.models.broken.insert(7);
    rig.cache->request(seven);
    rig.main.runNext();
    {
        std::lock_guard lock(rig.models.mutex);
        rig.models.broken.clear(); // the model is repaired meanwhile
    }
    rig.cache->request(seven);
    rig.settle();
    EXPECT_EQ(rig.main.waiting(), 0u);
    EXPECT_EQ(rig.cache->failures.count(seven), 1u);

    // Unlike request, retry forgets the failure and starts the load in one step. It also announces
    // a revision at once, so the count goes from 1 to 2 here and to 3 when the load is delivered.
    rig.cache->retry(seven);
    EXPECT_EQ(rig.cache->failures.count(seven), 0u);
    EXPECT_EQ(rig.cache->loading.count(seven), 1u);
    EXPECT_EQ(rig.revisions, (std::vector<std::int64_t>{1, 2}));
    rig.main.runNext();
    EXPECT_TRUE(rig.completions.back().asset);
    EXPECT_EQ(rig.revisions.back(), 3);
}

TEST(CollectionPreviewCacheTest, MotionIsBakedOnlyForArticulatedCatalogMeshes)
{
    CacheRig rig(std::make_shared<velmora::CollectionPreviewRenderer>());
    // Each source is delivered before the next is requested, so the three stills are cached and
    // three completions counted before motion is asked for.
    for (const auto& source : {seven, keepsakeSource, moving}) {
        rig.cache->request(source);
        rig.main.runNext();
    }
    const auto revisionBefore = rig.revisions.back();
    rig.cache->requestMotion(seven);
    rig.cache->requestMotion(keepsakeSource);
    rig.cache->requestMotion(eight); // neither retained nor cached
    rig.settle();
    EXPECT_EQ(rig.main.waiting(), 0u);
    EXPECT_TRUE(rig.cache->loadingMotion.empty());
    EXPECT_FALSE(rig.cache->cache.object(seven.key())->motionLoaded);

    const auto asset = rig.cache->cache.object(moving.key());
    const auto costBefore = asset->cost();
    rig.cache->requestMotion(moving);
    // Handing over the asset does not get round the loading mark, so one bake runs and one result
    // arrives.
    rig.cache->requestMotion(moving, asset); // already baking
    EXPECT_EQ(rig.cache->loadingMotion.count(moving), 1u);
    rig.main.runNext();
    rig.settle();
    EXPECT_EQ(rig.main.waiting(), 0u);
    EXPECT_TRUE(asset->motionLoaded);
    ASSERT_EQ(asset->motionFrames.size(), 17u);
    // The bake fills the asset already in the cache, and its cost grows with it: 17 frames * 3 *
    // 32 adds 1,632.
    EXPECT_EQ(asset->cost(), costBefore + 17 * 3 * 32);
    EXPECT_EQ(rig.revisions.back(), revisionBefore + 1);
    EXPECT_EQ(rig.completions.size(), 3u); // a bake sends no completion
    rig.cache->requestMotion(moving);      // never baked twice
    rig.settle();
    EXPECT_EQ(rig.main.waiting(), 0u);
}

TEST(CollectionPreviewCacheTest, AnEmptyBakeStillMarksTheMotionLoaded)
{
    CacheRig rig; // its renderer bakes nothing
    rig.cache->request(moving);
    rig.main.runNext();
    const auto asset = rig.completions[0].asset;
    rig.cache->cache.remove(moving.key()); // evicted meanwhile: the bake stores it again
    // The asset has to be passed in, because the cache no longer holds one to bake for.
    rig.cache->requestMotion(moving, asset);
    rig.main.runNext();
    // The flag and the frames are separate facts: a finished bake with no frames still counts as
    // loaded, so it is not requested over and over.
    EXPECT_TRUE(asset->motionLoaded);
    EXPECT_TRUE(asset->motionFrames.empty());
    EXPECT_EQ(rig.revisions, (std::vector<std::int64_t>{1, 2}));
    EXPECT_EQ(rig.cache->cache.object(moving.key()), asset);
}

TEST(CollectionPreviewCacheTest, LeastRecentlyUsedEntriesLeaveAtEitherLimit)
{
    CacheRig byCount;
    // One entry more than the limit of 64. Preview 1 is touched at n = 40, so when 65 is stored
    // the least recently used entry is 2, and that one leaves.
    for (std::int64_t n = 1; n <= 65; ++n) {
        byCount.cache->request(CollectionPreviewSource::catalog(n));
        if (n == 40) {
            byCount.cache->cache.object(CollectionPreviewSource::catalog(1).key()); // a use keeps it
        }
        byCount.main.runNext();
        if (n == 1) {
            continue;
        }
    }
    EXPECT_EQ(byCount.cache->cache.count(), 64u);
    EXPECT_TRUE(byCount.cache->cache.contains(CollectionPreviewSource::catalog(1).key()));
    EXPECT_FALSE(byCount.cache->cache.contains(CollectionPreviewSource::catalog(2).key()));
    // An evicted preview loads again on the next request.
    byCount.cache->request(CollectionPreviewSource::catalog(2));
    byCount.main.runNext();
    EXPECT_TRUE(byCount.cache->cache.contains(CollectionPreviewSource::catalog(2).key()));

    CacheRig byCost;
    // Three textures of 16,777,216 bytes come to exactly 50,331,648, the limit itself. The rest of
    // each preview's cost tips the sum over it, so the third one pushes out the first while the
    // count is far below 64.
    byCost.models.texturePixels = 4 * 1024 * 1024; // 16 MiB of texture each
    for (std::int64_t n = 1; n <= 3; ++n) {
        byCost.cache->request(CollectionPreviewSource::catalog(n));
        byCost.main.runNext();
    }
    EXPECT_EQ(byCost.cache->cache.count(), 2u);
    EXPECT_FALSE(byCost.cache->cache.contains(CollectionPreviewSource::catalog(1).key()));
    EXPECT_LE(byCost.cache->cache.totalCost(), 50'331'648);
}

// The renderer of the stills keeps a context of its own until asked to let go: the collection's closing
// asks, behind the stills already queued, and a still after it is taken as before.
TEST(CollectionPreviewCacheTest, LettingGoReleasesTheStillsRendererBehindTheQueuedStills)
{
    // Counts stills and releases, and notes how many stills had been taken when the release came.
    // The counters are atomic because the renderer is called in the background while the test
    // reads them. The start value -1 tells "never released" from "released before a still", which
    // would be 0.
    struct Releases : preview_test::QuickRenderer {
        std::atomic<int> stills{0};
        std::atomic<int> releases{0};
        std::atomic<int> stillsAtRelease{-1};
        std::shared_ptr<const kit::Image> still(const CollectionPreviewMesh& mesh) override
        {
            ++stills;
            return QuickRenderer::still(mesh);
        }
        void releaseInteractive() override
        {
            // Noted before releases goes up, so whoever sees the release counted also finds its
            // still count filled in.
            stillsAtRelease = stills.load();
            ++releases;
        }
    };
    const auto gpu = std::make_shared<Releases>();
    CacheRig rig(gpu);
    rig.cache->request(seven);
    rig.cache->letGo();
    // Runs the still and the release to their end, but the still's result stays in the inbox until
    // runNext below.
    rig.settle();
    EXPECT_EQ(gpu->releases.load(), 1) << "the stills' renderer kept its context after the collection closed";
    EXPECT_EQ(gpu->stillsAtRelease.load(), 1) << "released before the still queued ahead of it was taken";
    rig.main.runNext();
    rig.cache->request(eight);
    rig.main.runNext();
    ASSERT_EQ(rig.completions.size(), 2u);
    EXPECT_TRUE(rig.completions[1].asset) << "a still after the release";
    // The later still does not bring about a second release; that takes another letGo.
    EXPECT_EQ(gpu->releases.load(), 1);
}

} // namespace
