/*
 * Loads previews on a serial queue and keeps the finished assets in a cache limited by count and
 * cost. A request passes from `loading` to either the cache or `failures`, and a second pass bakes
 * motion into an asset that already exists. Jobs carry copies of the services and a weak pointer
 * to the cache, and their results are posted to the main thread, where the shared sets are
 * changed. Each result raises `revision` so that watchers look again.
 */
#include "velmora/collection/CollectionPreviewCache.hpp"

#include "kit/foundation/MainQueue.hpp"
#include "kit/foundation/SerialQueue.hpp"
#include "kit/ui/Image.hpp"
#include "velmora/collection/CollectionPreviewAsset.hpp"
#include "velmora/collection/CollectionPreviewMesh.hpp"
#include "velmora/collection/CollectionPreviewRenderer.hpp"

namespace velmora {

// Catalogue sources sort before model files, then by number or by file name. Comparing the kind
// first means a number is never asked of a file source, nor a file of a catalogue one.
bool CollectionPreviewSourceOrder::operator()(const CollectionPreviewSource& a,
                                              const CollectionPreviewSource& b) const
{
    if (a.isCatalog() != b.isCatalog()) {
        return a.isCatalog();
    }
    if (a.isCatalog()) {
        return a.assetNumber() < b.assetNumber();
    }
    return a.modelFile().compare(b.modelFile()) < 0;
}

std::shared_ptr<CollectionPreviewCache> CollectionPreviewCache::make()
{
    return make(Services{});
}

std::shared_ptr<CollectionPreviewCache> CollectionPreviewCache::make(Services services)
{
    return std::shared_ptr<CollectionPreviewCache>(new CollectionPreviewCache(std::move(services)));
}

std::shared_ptr<CollectionPreviewCache> CollectionPreviewCache::shared()
{
    // Held weakly, so the instance lasts as long as some caller keeps it; after the last one goes,
    // the next call makes a fresh, empty cache.
    static std::weak_ptr<CollectionPreviewCache> current;
    std::shared_ptr<CollectionPreviewCache> instance = current.lock();
    if (!instance) {
        instance = make();
        current = instance;
    }
    return instance;
}

CollectionPreviewCache::CollectionPreviewCache(Services services)
    : cache(services.countLimit, services.costLimit), services_(std::move(services)),
      queue_(std::make_unique<kit::SerialQueue>("Dazir collection previews"))
{
    if (!services_.load) {
        services_.load = [](const CollectionPreviewSource& source) {
            return CollectionPreviewMesh::load(source);
        };
    }
    if (!services_.gpu) {
        services_.gpu = std::make_shared<CollectionPreviewRenderer>();
    }
    if (!services_.toMain) {
        services_.toMain = [](std::function<void()> job) { kit::MainQueue::shared().post(std::move(job)); };
    }
}

CollectionPreviewCache::~CollectionPreviewCache()
{
    // Jobs still queued run to their end (their results find the cache gone and are dropped); the queue's
    // GPU objects are released on the queue's own thread.
    queue_->async([gpu = std::move(services_.gpu)]() mutable { gpu.reset(); });
    queue_->shutdown();
}

void CollectionPreviewCache::request(const CollectionPreviewSource& source)
{
    // Set before the early return, so any request after `letGo` turns storing on again, even for a
    // source that is still loading.
    keeps_ = true;
    // Failures count as settled: asking again does nothing until `retry` clears the entry.
    if (cache.contains(source.key()) || loading.count(source) != 0 || failures.count(source) != 0) {
        return;
    }
    loading.insert(source);
    std::weak_ptr<CollectionPreviewCache> weak = weak_from_this();
    queue_->async([weak, source, load = services_.load, gpu = services_.gpu, toMain = services_.toMain] {
        std::shared_ptr<CollectionPreviewAsset> asset;
        try {
            CollectionPreviewMesh mesh = load(source);
            // No image leaves `asset` null, which `loaded` records as a failure just like an
            // exception.
            if (auto image = gpu->still(mesh)) {
                asset = std::make_shared<CollectionPreviewAsset>(std::move(mesh), std::move(image));
            }
        } catch (const std::exception&) {
            asset = nullptr; // an unreadable model is a failed source, without a message
        }
        toMain([weak, source, asset] {
            if (auto cache = weak.lock()) {
                cache->loaded(source, asset);
            }
        });
    });
}

void CollectionPreviewCache::loaded(const CollectionPreviewSource& source,
                                    std::shared_ptr<CollectionPreviewAsset> asset)
{
    loading.erase(source);
    if (asset) {
        // After `letGo` a late result is still announced through `finished` but not stored, so the
        // emptied cache doesn't fill up again.
        if (keeps_) {
            cache.setObject(source.key(), asset, asset->cost());
        }
    } else {
        failures.insert(source);
    }
    // Sent after the sets and the cache are up to date, so a listener that looks at them sees the
    // settled state.
    finished.emit(Completion{source, asset});
    revision = revision.get() + 1;
}

void CollectionPreviewCache::requestMotion(const CollectionPreviewSource& source,
                                           std::shared_ptr<CollectionPreviewAsset> retained)
{
    // A view's own asset comes first, so motion can be baked even after the cache has evicted it.
    std::shared_ptr<CollectionPreviewAsset> asset = retained ? retained : cache.object(source.key());
    if (!asset || !asset->mesh().canMove() || asset->motionLoaded || loadingMotion.count(source) != 0) {
        return;
    }
    loadingMotion.insert(source);
    std::weak_ptr<CollectionPreviewCache> weak = weak_from_this();
    queue_->async([weak, source, asset, gpu = services_.gpu, toMain = services_.toMain] {
        std::vector<std::vector<std::uint8_t>> frames;
        try {
            frames = gpu->bake(asset->mesh());
        } catch (const std::exception&) {
            frames.clear();
        }
        toMain([weak, source, asset, frames = std::move(frames)]() mutable {
            auto cache = weak.lock();
            if (!cache) {
                return;
            }
            asset->motionFrames = std::move(frames);
            // Set even when baking failed and the frames are empty; otherwise each later request
            // would bake the same mesh again.
            asset->motionLoaded = true;
            if (cache->keeps_) {
                // Stored again because the frames have raised the asset's cost, and the cache
                // counts the figure it is given here.
                cache->cache.setObject(source.key(), asset, asset->cost());
            }
            cache->loadingMotion.erase(source);
            cache->revision = cache->revision.get() + 1;
        });
    });
}

void CollectionPreviewCache::letGo()
{
    keeps_ = false;
    // Drops the cache's own references; an asset that a view still holds lives on there.
    cache.removeAll();
    // The stills' renderer keeps a headless context of its own, with its compiled programs and the targets
    // of its last still, for as long as the cache lives (the program's whole day): it goes too, on the queue
    // that owns it and behind the stills still queued, and the next still makes it again.
    queue_->async([gpu = services_.gpu] { gpu->releaseInteractive(); });
}

void CollectionPreviewCache::retry(const CollectionPreviewSource& source)
{
    // The entry has to go first, since `request` returns at once for a failed source. `request`
    // itself leaves `revision` alone, so it is raised here to let views swap their note for the
    // spinner.
    failures.erase(source);
    request(source);
    revision = revision.get() + 1;
}

} // namespace velmora
