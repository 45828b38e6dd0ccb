/*
 * Plays the stage's line over a rest through its own card slot. A change of the stage's showing or
 * of the rest's visibility syncs the slot, and the view lays out whatever card it holds.
 */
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
    // A height of 1000 gives a top padding of 160, while 600 would give 96 and is raised to 110; a
    // width of 500 leaves 436 for the card.
    return {std::max(0.16 * size.height, 110.0), std::min(size.width - 64, 600.0)};
}

SeaWordsRestLine::SeaWordsRestLine(Services services)
    : services_(std::move(services)),
      slot_(*services_.stage, services_.card, [this] { return reducedMotion_; })
{
    cardChanges_ = slot_.changed.subscribe([this] { changed.emit(); });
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
    slot_.sync(restShown_);
}

kit::View SeaWordsRestLine::view(bool reducedMotion)
{
    using namespace kit;
    // Kept in a member because the slot's motion switch reads it live, so a sequence already
    // playing follows the latest value at its next step.
    reducedMotion_ = reducedMotion;
    SeaWordsCardSequence* card = slot_.card();
    return GeometryReader([card](Size size) -> View {
               const Placement place = placement(size);
               return SeaWordsCard::column(card, place.maxWidth, false, place.topPadding, size.width);
           })
        .accessibilityIdentifier("seaWordsRestLine");
}

} // namespace velmora
