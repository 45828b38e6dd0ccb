#pragma once

#include "kit/foundation/SerialQueue.hpp"
#include "kit/ui/Image.hpp"
#include "velmora/collection/CollectionPreviewAsset.hpp"
#include "velmora/collection/CollectionPreviewCache.hpp"
#include "velmora/collection/CollectionPreviewMesh.hpp"
#include "velmora/collection/CollectionPreviewRenderer.hpp"

#include <algorithm>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <set>

namespace preview_test {

using velmora::CollectionPreviewAsset;
using velmora::CollectionPreviewCache;
using velmora::CollectionPreviewMesh;
using velmora::CollectionPreviewSource;

// The main thread of these tests: results the cache hands over wait here until the test runs them.
class MainInbox {
  public:
    void post(std::function<void()> job)
    {
        std::lock_guard lock(mutex_);
        jobs_.push_back(std::move(job));
        ready_.notify_all();
    }
    // Waits for the next result and runs it.
    void runNext()
    {
        std::function<void()> job;
        {
            std::unique_lock lock(mutex_);
            ready_.wait(lock, [&] { return !jobs_.empty(); });
            job = std::move(jobs_.front());
            jobs_.pop_front();
        }
        job();
    }
    std::size_t waiting()
    {
        std::lock_guard lock(mutex_);
        return jobs_.size();
    }

  private:
    std::mutex mutex_;
    std::condition_variable ready_;
    std::deque<std::function<void()>> jobs_;
};

// A small mesh per source: catalog numbers above 100 carry an articulated authored vertex; numbers in
// `broken` fail to load; `texturePixels` gives each mesh a texture of that many pixels.
struct Models {
    std::mutex mutex;
    std::set<std::int64_t> broken;
    int loads = 0;
    std::size_t texturePixels = 0;

    CollectionPreviewMesh load(const CollectionPreviewSource& source)
    {
        std::size_t pixels = 0;
        {
            std::lock_guard lock(mutex);
            ++loads;
            if (source.isCatalog() && broken.count(source.assetNumber())) {
                throw CollectionPreviewMesh::LoadError::malformed();
            }
            pixels = texturePixels;
        }
        CollectionPreviewMesh mesh;
        mesh.vertices = {{{0, 0, 0, 1}, {0, 0, 1, 0}, {1, 1, 1, 1}, {}, {}},
                         {{1, 0, 0, 1}, {0, 0, 1, 0}, {1, 1, 1, 1}, {}, {}},
                         {{0, 1, 0, 1}, {0, 0, 1, 0}, {1, 1, 1, 1}, {}, {}}};
        mesh.parts = {{{0, 1, 2}, false, false, 0, 0.5f, 0}};
        if (source.isCatalog()) {
            mesh.authoredVertices = std::vector<velmora::CatalogVertex>(3);
            if (source.assetNumber() > 100) {
                (*mesh.authoredVertices)[1].articulation.w = 11;
                (*mesh.authoredVertices)[1].parameters = {0.5f, 0.3f, 1, 0};
            }
        }
        if (pixels > 0) {
            mesh.texture =
                velmora::KeepsakeMesh::Texture{int(pixels), 1, std::vector<std::uint8_t>(pixels * 4)};
        }
        mesh.normalize();
        return mesh;
    }
    int loadCount()
    {
        std::lock_guard lock(mutex);
        return loads;
    }
};

// The real renderer, or one that takes tiny stills and bakes nothing (for the bookkeeping-only cases).
class QuickRenderer : public velmora::CollectionPreviewRenderer {
  public:
    // A solid red still, easy to tell from the studio's background.
    std::shared_ptr<const kit::Image> still(const CollectionPreviewMesh&) override
    {
        auto image = std::make_shared<kit::Image>(6, 4, 1);
        std::fill(image->data(), image->data() + 24, 0xFFFF0000u);
        return image;
    }
    std::vector<std::vector<std::uint8_t>> bake(const CollectionPreviewMesh&) override { return {}; }
};

struct CacheRig {
    MainInbox main;
    Models models;
    std::shared_ptr<CollectionPreviewCache> cache;
    std::vector<CollectionPreviewCache::Completion> completions;
    std::vector<std::int64_t> revisions;
    kit::Subscription finished;
    kit::Subscription revised;

    explicit CacheRig(std::shared_ptr<velmora::CollectionPreviewRenderer> gpu = nullptr,
                      std::size_t countLimit = 64, std::int64_t costLimit = 50'331'648)
    {
        CollectionPreviewCache::Services services;
        services.load = [this](const CollectionPreviewSource& s) { return models.load(s); };
        services.gpu = gpu ? gpu : std::make_shared<QuickRenderer>();
        services.toMain = [this](std::function<void()> job) { main.post(std::move(job)); };
        services.countLimit = countLimit;
        services.costLimit = costLimit;
        cache = CollectionPreviewCache::make(services);
        finished = cache->finished.subscribe([this](const auto& c) { completions.push_back(c); });
        revised = cache->revision.subscribe([this](std::int64_t r) { revisions.push_back(r); });
    }
    // Everything queued so far has run and its results are waiting in the inbox.
    void settle() { cache->queue().flush().wait(); }
};

} // namespace preview_test
