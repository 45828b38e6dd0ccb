/*
 * Ties a view's time on screen to the preview cache. `start` subscribes once to the cache's two
 * signals, `show` changes the source and `following` tracks visibility; while visible, these lead
 * to the derived `synchronize`, or to `hold` when a load finishes. The callbacks keep the hold
 * weakly, so its own subscriptions do not keep it alive.
 */
#include "velmora/collection/CollectionPreviewHold.hpp"

#include "velmora/collection/CollectionPreviewAsset.hpp"

namespace velmora {

std::shared_ptr<CollectionPreviewAsset> CollectionPreviewHold::asset() const
{
    // A changed source does not clear what is held, so this comparison keeps the old model from
    // being shown under the new source.
    return heldSource && source && *heldSource == *source ? heldAsset : nullptr;
}

void CollectionPreviewHold::hold(const CollectionPreviewSource& shown,
                                 std::shared_ptr<CollectionPreviewAsset> asset)
{
    heldSource = shown;
    heldAsset = std::move(asset);
    host->invalidate();
}

void CollectionPreviewHold::disappeared()
{
    heldSource.reset();
    heldAsset.reset();
}

void CollectionPreviewHold::start(const std::shared_ptr<CollectionPreviewHold>& hold, kit::ViewContext& ctx,
                                  const std::shared_ptr<CollectionPreviewCache>& given,
                                  std::optional<CollectionPreviewSource> source)
{
    hold->host = &ctx.host();
    hold->cache = given ? given : CollectionPreviewCache::shared();
    hold->source = std::move(source);
    std::weak_ptr<CollectionPreviewHold> weak = hold;
    hold->finished_ = hold->cache->finished.subscribe([weak](const CollectionPreviewCache::Completion& c) {
        auto h = weak.lock();
        // A failed load carries no asset and is passed over here; the revision subscriber below
        // shows it.
        if (h && h->isVisible && h->source && c.source == *h->source && c.asset) {
            h->hold(c.source, c.asset);
        }
    });
    hold->revision_ = hold->cache->revision.subscribe([weak](std::int64_t) {
        if (auto h = weak.lock(); h && h->isVisible) {
            h->synchronize();
            h->host->invalidate(); // a failure or a finished bake shows now
        }
    });
}

void CollectionPreviewHold::show(std::optional<CollectionPreviewSource> shown)
{
    // Every later build passes through here. Without this return each would look up again, and a
    // look-up that invalidates the host would call for yet another build.
    if (source == shown) {
        return;
    }
    source = std::move(shown);
    // Off screen the source is only noted; appearing does the look-up.
    if (isVisible) {
        synchronize();
    }
}

kit::View CollectionPreviewHold::following(const std::shared_ptr<CollectionPreviewHold>& hold, kit::View view)
{
    std::weak_ptr<CollectionPreviewHold> weak = hold;
    return view
        .onAppear([weak] {
            if (auto h = weak.lock()) {
                h->isVisible = true;
                h->synchronize();
            }
        })
        .onDisappear([weak] {
            if (auto h = weak.lock()) {
                h->isVisible = false;
                h->disappeared();
            }
        });
}

} // namespace velmora
