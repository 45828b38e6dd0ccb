/*
 * Matches one running sequence to the stage's current showing and passes its look changes on.
 */
#include "velmora/seawords/SeaWordsCardSlot.hpp"

#include "velmora/seawords/SeaWordsStage.hpp"

namespace velmora {

SeaWordsCardSlot::SeaWordsCardSlot(SeaWordsStage& stage, SeaWordsCardSequence::Services card,
                                   std::function<bool()> reducedMotion)
    : stage_(stage), services_(std::move(card))
{
    // The callbacks hold the stage by plain pointer, so it must outlive the sequences built from
    // them.
    SeaWordsStage* target = &stage_;
    services_.onDismiss = [target] { target->dismiss(); };
    services_.onFinished = [target](const kit::UUID& id) { target->finished(id); };
    services_.reducedMotion = std::move(reducedMotion);
}

void SeaWordsCardSlot::sync(bool canShow)
{
    const auto& showing = stage_.showing().get();
    if (!canShow || !showing) {
        if (card_) {
            cardChanges_ = {};
            card_.reset();
            changed.emit();
        }
        return;
    }
    // Syncing again with the same showing id leaves the line playing instead of retyping it.
    if (card_ && card_->showing().id == showing->id) {
        return;
    }
    card_ = std::make_unique<SeaWordsCardSequence>(*showing, services_);
    // Subscribed before the start, which already emits a first look.
    cardChanges_ = card_->changed.subscribe([this] { changed.emit(); });
    card_->start();
    changed.emit();
}

} // namespace velmora
