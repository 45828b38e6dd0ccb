#pragma once

#include "kit/foundation/Published.hpp"
#include "kit/foundation/Signal.hpp"
#include "velmora/collection/CollectionPreviewMemory.hpp"
#include "velmora/collection/CollectionPreviewSource.hpp"

#include <cstdint>
#include <functional>
#include <memory>
#include <set>

namespace kit {
class SerialQueue;
}

namespace velmora {

class CollectionPreviewAsset;
class CollectionPreviewRenderer;
struct CollectionPreviewMesh;

// Orders sources so they can be set members: the same equality as the source's own ==.
struct CollectionPreviewSourceOrder {
    bool operator()(const CollectionPreviewSource& a, const CollectionPreviewSource& b) const;
};
using CollectionPreviewSourceSet = std::set<CollectionPreviewSource, CollectionPreviewSourceOrder>;

// The process's loader and memory of collection previews: loads meshes and renders their stills on a
// serial background queue, bakes motion on request, and publishes every result on the main thread.
// Failures are remembered until the detail's retry. Main thread only, except what runs on its queue.
class CollectionPreviewCache : public std::enable_shared_from_this<CollectionPreviewCache> {
  public:
    struct Completion {
        CollectionPreviewSource source;
        std::shared_ptr<CollectionPreviewAsset> asset; // none on failure
    };
    using Loader = std::function<CollectionPreviewMesh(const CollectionPreviewSource&)>;
    // Hands a job to the main thread.
    using MainPoster = std::function<void(std::function<void()>)>;

    struct Services {
        Loader load;                                    // default: CollectionPreviewMesh::load
        std::shared_ptr<CollectionPreviewRenderer> gpu; // default: a renderer of the queue's own
        MainPoster toMain;                              // default: the main queue
        std::size_t countLimit = CollectionPreviewMemory::defaultCountLimit;
        std::int64_t costLimit = CollectionPreviewMemory::defaultCostLimit;
    };

    static std::shared_ptr<CollectionPreviewCache> make();
    static std::shared_ptr<CollectionPreviewCache> make(Services services);
    // The one cache of the process while anything holds it, made on first use. It is never a static: its
    // queue may be drawing with the GPU driver, which must not be torn down at exit under a running job.
    static std::shared_ptr<CollectionPreviewCache> shared();
    ~CollectionPreviewCache();

    void request(const CollectionPreviewSource& source);
    void requestMotion(const CollectionPreviewSource& source,
                       std::shared_ptr<CollectionPreviewAsset> retained = nullptr);
    // The detail's retry: forgets the failure, loads again and tells every view to look again.
    void retry(const CollectionPreviewSource& source);
    // Nothing shows the previews any more (the collection has closed): the kept ones go, meshes, stills and
    // motion, tens of megabytes in a large collection, and what loads still finish is handed to whoever
    // listens but not kept, until the next request. Failures stay remembered. The stills' renderer lets go
    // of its context and programs once the stills queued before it are taken.
    void letGo();

    kit::Published<std::int64_t> revision{0};
    kit::Signal<Completion> finished;
    CollectionPreviewMemory cache;
    CollectionPreviewSourceSet loading;
    CollectionPreviewSourceSet failures;
    CollectionPreviewSourceSet loadingMotion;

    // Runs on the queue after everything queued before (tests and benchmarks wait on it).
    kit::SerialQueue& queue() { return *queue_; }

  private:
    explicit CollectionPreviewCache(Services services);
    void loaded(const CollectionPreviewSource& source, std::shared_ptr<CollectionPreviewAsset> asset);

    Services services_;
    std::unique_ptr<kit::SerialQueue> queue_;
    bool keeps_ = true; // false from `letGo` to the next request
};

} // namespace velmora
