#include "velmora/collection/CollectionModelThumbnail.hpp"

#include "kit/ui/Component.hpp"
#include "kit/ui/Controls.hpp"
#include "kit/ui/Image.hpp"
#include "kit/ui/ScrollView.hpp"
#include "kit/ui/Shape.hpp"
#include "kit/ui/Stack.hpp"
#include "kit/ui/SymbolImage.hpp"
#include "kit/ui/Text.hpp"
#include "velmora/collection/CollectionPreviewAsset.hpp"
#include "velmora/collection/CollectionPreviewCache.hpp"
#include "velmora/collection/CollectionPreviewStudio.hpp"
#include "velmora/l10n/L10n.hpp"
#include "velmora/ui/DazirTheme.hpp"

#include <algorithm>

namespace velmora {

namespace {

// What one thumbnail keeps between builds: the source it shows, whether it is on screen, the asset it holds,
// and its subscriptions to the cache.
struct ThumbnailModel {
    kit::ViewHost* host = nullptr;
    std::shared_ptr<CollectionPreviewCache> cache;
    std::optional<CollectionPreviewSource> source;
    bool isVisible = false;
    std::optional<CollectionPreviewSource> heldSource;
    std::shared_ptr<CollectionPreviewAsset> heldAsset;
    kit::Subscription finished;
    kit::Subscription revision;

    std::shared_ptr<CollectionPreviewAsset> displayed() const
    {
        return heldSource && source && *heldSource == *source ? heldAsset : nullptr;
    }
    void hold(std::optional<CollectionPreviewSource> s, std::shared_ptr<CollectionPreviewAsset> a)
    {
        heldSource = std::move(s);
        heldAsset = std::move(a);
        host->invalidate();
    }
    void synchronize()
    {
        if (!source) {
            hold(std::nullopt, nullptr);
            return;
        }
        if (heldSource && !(*heldSource == *source)) {
            hold(std::nullopt, nullptr);
        }
        if (displayed()) {
            return;
        }
        if (auto asset = cache->cache.object(source->key())) {
            hold(source, asset);
            return;
        }
        cache->request(*source);
    }
};

} // namespace

kit::View collectionPreviewStill(std::shared_ptr<const kit::Image> image)
{
    return kit::GeometryReader([image](kit::Size size) {
        const double k = std::min(size.width / image->width(), size.height / image->height());
        return kit::ImageView(image).scaleEffect(k > 0 ? k : 1).frame(size.width, size.height);
    });
}

kit::View CollectionModelThumbnail::body() const
{
    const auto source = this->source;
    const bool pending = this->pending;
    const auto given = cache;
    return kit::Component("CollectionModelThumbnail", [source, pending, given](kit::ViewContext& ctx) {
        auto slot = ctx.state<std::shared_ptr<ThumbnailModel>>("model", nullptr);
        auto model = slot.get();
        if (!model) {
            model = std::make_shared<ThumbnailModel>();
            model->host = &ctx.host();
            model->cache = given ? given : CollectionPreviewCache::shared();
            model->source = source;
            std::weak_ptr<ThumbnailModel> weak = model;
            model->finished =
                model->cache->finished.subscribe([weak](const CollectionPreviewCache::Completion& c) {
                    auto m = weak.lock();
                    if (m && m->isVisible && m->source && c.source == *m->source && c.asset) {
                        m->hold(c.source, c.asset);
                    }
                });
            model->revision = model->cache->revision.subscribe([weak](std::int64_t) {
                auto m = weak.lock();
                if (m && m->isVisible) {
                    m->synchronize();
                    m->host->invalidate(); // a failure shows its note now
                }
            });
            slot.set(model);
        }
        if (!(model->source == source)) {
            // A new source starts the look-up again.
            model->source = source;
            if (model->isVisible) {
                model->synchronize();
            }
        }
        kit::View content;
        if (auto shown = model->displayed()) {
            content = collectionPreviewStill(shown->image());
        } else if (source && model->cache->failures.count(*source) == 0) {
            content = kit::ProgressView().scaleEffect(0.5);
        } else {
            content = kit::Text(L10n::text(pending ? "信物正在制作" : "模型暂不可用"))
                          .font(kit::Font::system(11))
                          .foregroundColor(DazirTheme::muted());
        }
        std::weak_ptr<ThumbnailModel> weak = model;
        return kit::ZStack({kit::Shape::rectangle().fill(CollectionPreviewStudio::background), content})
            .frame(std::nullopt, 128)
            .clipShape(kit::Shape::roundedRectangle(11, kit::CornerStyle::continuous))
            .accessibilityHidden()
            .onAppear([weak] {
                if (auto m = weak.lock()) {
                    m->isVisible = true;
                    m->synchronize();
                }
            })
            .onDisappear([weak] {
                if (auto m = weak.lock()) {
                    m->isVisible = false;
                    m->hold(std::nullopt, nullptr);
                }
            });
    });
}

} // namespace velmora
