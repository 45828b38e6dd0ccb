#pragma once

#include "kit/foundation/Signal.hpp"
#include "kit/ui/Component.hpp"
#include "kit/ui/View.hpp"
#include "velmora/collection/CollectionPreviewCache.hpp"
#include "velmora/collection/CollectionPreviewSource.hpp"

#include <memory>
#include <optional>

namespace velmora {

class CollectionPreviewAsset;

// What a preview view keeps between builds: the source it shows, whether it is on screen, the asset it holds
// for that source, and its subscriptions to the cache. A finished load of the source is taken while the view
// is on screen, and a new revision of the cache makes it look again. A view derives from it to say how it
// catches up with the cache and to keep what else it needs.
class CollectionPreviewHold {
  public:
    virtual ~CollectionPreviewHold() = default;

    kit::ViewHost* host = nullptr;
    std::shared_ptr<CollectionPreviewCache> cache;
    std::optional<CollectionPreviewSource> source;
    bool isVisible = false;
    std::optional<CollectionPreviewSource> heldSource;
    std::shared_ptr<CollectionPreviewAsset> heldAsset;

    // The held asset while it is the source's; none otherwise.
    std::shared_ptr<CollectionPreviewAsset> asset() const;
    // Keeps `asset` as the one shown for `shown` and redraws.
    virtual void hold(const CollectionPreviewSource& shown, std::shared_ptr<CollectionPreviewAsset> asset);
    // Brings what is held in line with the source and the cache, asking the cache for what is missing.
    virtual void synchronize() = 0;
    // The view left the screen: what it held is let go.
    virtual void disappeared();

    // The hold kept in the context's state: made with the cache (`given`, else the process's) on the first
    // build; on a later one a changed source starts the look-up again.
    template <class Hold>
    static std::shared_ptr<Hold> of(kit::ViewContext& ctx,
                                    const std::shared_ptr<CollectionPreviewCache>& given,
                                    std::optional<CollectionPreviewSource> source)
    {
        auto slot = ctx.state<std::shared_ptr<Hold>>("model", nullptr);
        std::shared_ptr<Hold> hold = slot.get();
        if (!hold) {
            hold = std::make_shared<Hold>();
            start(hold, ctx, given, std::move(source));
            slot.set(hold);
        } else {
            hold->show(std::move(source));
        }
        return hold;
    }

    // `view` with the hold following it on and off the screen.
    static kit::View following(const std::shared_ptr<CollectionPreviewHold>& hold, kit::View view);

  private:
    static void start(const std::shared_ptr<CollectionPreviewHold>& hold, kit::ViewContext& ctx,
                      const std::shared_ptr<CollectionPreviewCache>& given,
                      std::optional<CollectionPreviewSource> source);
    void show(std::optional<CollectionPreviewSource> shown);

    kit::Subscription finished_;
    kit::Subscription revision_;
};

} // namespace velmora
