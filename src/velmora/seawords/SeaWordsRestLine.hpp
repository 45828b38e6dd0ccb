#pragma once

#include "kit/foundation/Signal.hpp"
#include "kit/ui/Geometry.hpp"
#include "kit/ui/View.hpp"
#include "velmora/seawords/SeaWordsCardSequence.hpp"
#include "velmora/seawords/SeaWordsCardSlot.hpp"

#include <functional>
#include <memory>

namespace velmora {

class SeaWordsStage;

/// The stage's line in the full-screen rest panel, where the main window's card gives way to the rest
/// world. It only shows: the main window's layer keeps ticking the stage. Main thread only.
class SeaWordsRestLine {
  public:
    struct Services {
        SeaWordsStage* stage = nullptr;
        /// What the card's sequence runs on; its callbacks are set here. `ownsWindow` should name the rest
        /// panels, so an Esc there puts the line away instead of ending the rest.
        SeaWordsCardSequence::Services card;
    };

    /// Where the card goes in a rest panel of `size`: its top padding and widest width.
    struct Placement {
        double topPadding;
        double maxWidth;
    };
    static Placement placement(kit::Size size);

    explicit SeaWordsRestLine(Services services);
    SeaWordsRestLine(const SeaWordsRestLine&) = delete;
    SeaWordsRestLine& operator=(const SeaWordsRestLine&) = delete;

    /// Whether a rest panel shows a rest now (not a distraction block, not closed). A card plays only then.
    void setRestShown(bool shown);
    bool restShown() const { return restShown_; }
    const SeaWordsCardSequence* card() const { return slot_.card(); }

    /// The line over a rest; `reducedMotion` is the rest's own flag or the desktop's.
    kit::View view(bool reducedMotion);

    /// After every change the panels must draw.
    kit::Signal<> changed;

  private:
    void syncCard();

    Services services_;
    bool restShown_ = false;
    bool reducedMotion_ = false;
    SeaWordsCardSlot slot_;
    kit::Subscription cardChanges_;
    kit::Subscription showing_;
};

} // namespace velmora
