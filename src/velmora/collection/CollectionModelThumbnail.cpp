/*
 * Shows a preview's still on a card and keeps the asset behind it only as long as it is needed. On
 * each build the component gets its hold, which takes the asset from the cache or requests it, and
 * then picks the still, a spinner or a note. Dropping the asset invalidates the host, so the card
 * is built again from the new state.
 */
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
#include "velmora/collection/CollectionPreviewHold.hpp"
#include "velmora/collection/CollectionPreviewStudio.hpp"
#include "velmora/l10n/L10n.hpp"
#include "velmora/ui/DazirTheme.hpp"

#include <algorithm>

namespace velmora {

namespace {

// A thumbnail holds its still only while it is on screen, and drops it as soon as the source changes.
struct ThumbnailHold final : CollectionPreviewHold {
    void drop()
    {
        // Named with its class on purpose: a plain `disappeared()` would reach the override below,
        // which calls `drop` again without end.
        CollectionPreviewHold::disappeared();
        host->invalidate();
    }
    void synchronize() override
    {
        if (!source) {
            drop();
            return;
        }
        // The old asset goes before the new one is looked up, so a card never shows the previous
        // source's picture while the next one loads.
        if (heldSource && !(*heldSource == *source)) {
            drop();
        }
        if (asset()) {
            return;
        }
        if (auto cached = cache->cache.object(source->key())) {
            hold(*source, cached);
            return;
        }
        // Nothing is held yet; the asset is picked up by a later synchronize, once the cache has
        // it.
        cache->request(*source);
    }
    void disappeared() override { drop(); }
};

} // namespace

kit::View collectionPreviewStill(std::shared_ptr<const kit::Image> image)
{
    return kit::GeometryReader([image](kit::Size size) {
        // The smaller ratio keeps the whole picture inside: 360 × 240 in a frame of 180 × 128
        // gives 0.5 and 0.533, so 0.5 is used. An empty frame gives 0 and falls back to 1.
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
        const auto model = CollectionPreviewHold::of<ThumbnailHold>(ctx, given, source);
        kit::View content;
        if (auto shown = model->asset()) {
            content = collectionPreviewStill(shown->image());
        } else if (source && model->cache->failures.count(*source) == 0) {
            content = kit::ProgressView().scaleEffect(0.5);
        } else {
            // Reached without a source or after its load failed; `pending` changes just the
            // wording.
            content = kit::Text(L10n::text(pending ? "信物正在制作" : "模型暂不可用"))
                          .font(kit::Font::system(11))
                          .foregroundColor(DazirTheme::muted());
        }
        return CollectionPreviewHold::following(
            model, kit::ZStack({kit::Shape::rectangle().fill(CollectionPreviewStudio::background), content})
                       .frame(std::nullopt, 128)
                       .clipShape(kit::Shape::roundedRectangle(11, kit::CornerStyle::continuous))
                       .accessibilityHidden());
    });
}

} // namespace velmora
