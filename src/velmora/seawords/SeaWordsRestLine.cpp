#include "velmora/seawords/SeaWordsRestLine.hpp"

#include "kit/ui/Animation.hpp"
#include "kit/ui/ScrollView.hpp"
#include "kit/ui/Stack.hpp"
#include "kit/ui/Transition.hpp"
#include "velmora/seawords/SeaWordsCard.hpp"
#include "velmora/seawords/SeaWordsStage.hpp"

#include <algorithm>
#include <limits>

namespace velmora {

SeaWordsRestLine::Placement SeaWordsRestLine::placement(kit::Size size)
{
    return {std::max(0.16 * size.height, 110.0), std::min(size.width - 64, 600.0)};
}

SeaWordsRestLine::SeaWordsRestLine(Services services) : services_(std::move(services))
{
    showing_ = services_.stage->subscribeShowing([this](const auto&) { syncCard(); });
}

void SeaWordsRestLine::setRestShown(bool shown)
{
    if (restShown_ == shown) {
        return;
    }
    restShown_ = shown;
    syncCard();
}

void SeaWordsRestLine::syncCard()
{
    const auto& showing = services_.stage->showing().get();
    if (!restShown_ || !showing) {
        if (card_) {
            cardChanges_ = {};
            card_.reset();
            changed.emit();
        }
        return;
    }
    if (card_ && card_->showing().id == showing->id) {
        return;
    }
    SeaWordsCardSequence::Services card = services_.card;
    SeaWordsStage* stage = services_.stage;
    card.onDismiss = [stage] { stage->dismiss(); };
    card.onFinished = [stage](const kit::UUID& id) { stage->finished(id); };
    card.reducedMotion = [this] { return reducedMotion_; };
    card_ = std::make_unique<SeaWordsCardSequence>(*showing, std::move(card));
    cardChanges_ = card_->changed.subscribe([this] { changed.emit(); });
    card_->start();
    changed.emit();
}

kit::View SeaWordsRestLine::view(bool reducedMotion)
{
    using namespace kit;
    reducedMotion_ = reducedMotion;
    SeaWordsCardSequence* card = card_.get();
    return GeometryReader([card](Size size) -> View {
               const Placement place = placement(size);
               std::vector<View> content;
               std::string identity;
               if (card) {
                   identity = card->showing().id.uuidString();
                   content.push_back(
                       View(SeaWordsCard{card, place.maxWidth, false, [card] { card->dismiss(); }})
                           .id(identity)
                           .transition(Transition::opacityFade()));
               }
               constexpr double unbounded = std::numeric_limits<double>::infinity();
               return VStack(HAlign::center, 0, std::move(content))
                   .animation(Animation::easeOut(0.5), identity)
                   .padding(EdgeInsets{place.topPadding, 0, 0, 0})
                   .frame(FrameBounds{.minWidth = size.width,
                                      .maxWidth = size.width,
                                      .maxHeight = unbounded,
                                      .alignment = Alignment::top()});
           })
        .accessibilityIdentifier("seaWordsRestLine");
}

} // namespace velmora
