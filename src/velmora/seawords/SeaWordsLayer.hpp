#pragma once

#include "kit/foundation/Date.hpp"
#include "kit/foundation/Signal.hpp"
#include "kit/ui/Geometry.hpp"
#include "kit/ui/View.hpp"
#include "tessavin/records/SessionPhase.hpp"
#include "tessavin/seawords/SeaWordContext.hpp"
#include "velmora/seawords/SeaWordsCardSequence.hpp"
#include "velmora/seawords/SeaWordsCardSlot.hpp"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace velmora {

class AppModel;
class SeaWordsPreferences;
class SeaWordsStage;

/// Joins the sea words to the main window: while it is on screen it ticks the stage every two seconds and
/// at once on every change of the session's phase (with the moment that change raises), puts the line away
/// when the user switches sea words off, and shows the stage's line as a card near the top of the part of
/// the window the session panel leaves free, except while a rest world covers the screen. While no one can
/// see the sea (the window hidden and no rest world, or the system asleep) and the stage has neither a line
/// up nor a moment waiting, a tick would change nothing: the beat rests until one of those inputs changes.
/// Main thread only.
class SeaWordsLayer {
  public:
    static constexpr double tickInterval = 2;
    static constexpr double panelInset = 412;

    struct Services {
        std::shared_ptr<AppModel> model;
        SeaWordsStage* stage = nullptr;
        SeaWordsPreferences* preferences = nullptr;
        std::function<kit::Date()> now;
        /// The hour (0 to 23) of a wall time in the user's calendar.
        std::function<int(kit::Date)> hour;
        /// The resolved display language, "zh-Hans" or "en".
        std::function<std::string()> language;
        /// What the card's sequence runs on; its `reducedMotion` and callbacks are set here.
        SeaWordsCardSequence::Services card;
        /// Hands each tick to the stage; the stage's own `tick` when empty.
        std::function<void(const tessavin::SeaWordContext&, double elapsed,
                           std::optional<tessavin::SeaWordMoment>, kit::Date now)>
            tickStage;
    };

    /// Where the card goes in a window of `size`.
    struct Placement {
        double inset;      ///< the session panel's share, on the leading side
        double column;     ///< the width of the free part
        double maxWidth;   ///< the widest the card may be
        double topPadding; ///< from the window's top to the card's
    };
    static Placement placement(kit::Size size, bool panelOpen, bool compact);
    /// What the scheduler is told at `now`.
    static tessavin::SeaWordContext context(const AppModel& model, const SeaWordsPreferences& preferences,
                                            int hour, std::string language);

    explicit SeaWordsLayer(Services services);
    ~SeaWordsLayer();
    SeaWordsLayer(const SeaWordsLayer&) = delete;
    SeaWordsLayer& operator=(const SeaWordsLayer&) = delete;

    /// The layer came on screen: the two-second beat and the phase watch begin. Again: nothing.
    void appear();
    /// The layer left the screen: nothing ticks and no card shows until it comes back.
    void disappear();
    bool onScreen() const { return onScreen_; }

    /// The card playing now, if any.
    const SeaWordsCardSequence* card() const { return slot_.card(); }

    /// The layer for a window of `size`, with the card when one shows.
    kit::View view(kit::Size size, bool panelOpen, bool compact);

    /// After every change the window must draw: a card came, went or changed its look.
    kit::Signal<> changed;

  private:
    void beat(std::uint64_t generation);
    /// Whether a tick without a moment would leave the stage as it is.
    bool hasNothingToTick() const;
    /// Starts the beat again after a rest, the unseen span counting as no time of the beat's.
    void resumeBeat();
    void tick(std::optional<tessavin::SeaWordMoment> moment);
    void phaseChanged(tessavin::SessionPhase from, tessavin::SessionPhase to);
    void syncCard();

    Services services_;
    bool onScreen_ = false;
    std::uint64_t generation_ = 0;
    bool beating_ = false;
    kit::Date lastTick_;
    std::optional<kit::Date> pausedAt_;
    tessavin::SessionPhase phase_;
    bool enabled_ = true;
    SeaWordsCardSlot slot_;
    kit::Subscription cardChanges_;
    std::vector<kit::Subscription> subscriptions_;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

} // namespace velmora
