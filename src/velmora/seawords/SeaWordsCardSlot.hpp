#pragma once

#include "kit/foundation/Signal.hpp"
#include "velmora/seawords/SeaWordsCardSequence.hpp"

#include <functional>
#include <memory>

namespace velmora {

class SeaWordsStage;

/// The one card a surface plays for the stage's line: a fresh sequence from the first character for every
/// new showing, and for every return of one after the surface could not show it; no card while the surface
/// cannot show a line or the stage has none. The sequence's dismissal and end go back to the stage.
/// Main thread only.
class SeaWordsCardSlot {
  public:
    /// `card` is what every sequence runs on; its motion switch is `reducedMotion`, read at every step.
    SeaWordsCardSlot(SeaWordsStage& stage, SeaWordsCardSequence::Services card,
                     std::function<bool()> reducedMotion);
    SeaWordsCardSlot(const SeaWordsCardSlot&) = delete;
    SeaWordsCardSlot& operator=(const SeaWordsCardSlot&) = delete;

    /// Brings the card in line with the stage's showing, given whether the surface can show one now.
    void sync(bool canShow);
    SeaWordsCardSequence* card() const { return card_.get(); }

    /// After a card came or went, and after every change of its look.
    kit::Signal<> changed;

  private:
    SeaWordsStage& stage_;
    SeaWordsCardSequence::Services services_;
    std::unique_ptr<SeaWordsCardSequence> card_;
    kit::Subscription cardChanges_;
};

} // namespace velmora
