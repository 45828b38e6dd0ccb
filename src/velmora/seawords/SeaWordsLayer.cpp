#include "velmora/seawords/SeaWordsLayer.hpp"

#include "kit/ui/Animation.hpp"
#include "kit/ui/Stack.hpp"
#include "kit/ui/Transition.hpp"
#include "tessavin/seawords/SeaWordTransition.hpp"
#include "velmora/app/AppModel.hpp"
#include "velmora/seawords/SeaWordsCard.hpp"
#include "velmora/seawords/SeaWordsPreferences.hpp"
#include "velmora/seawords/SeaWordsStage.hpp"

#include <algorithm>
#include <limits>

namespace velmora {

using tessavin::SessionPhase;

SeaWordsLayer::SeaWordsLayer(Services services)
    : services_(std::move(services)), lastTick_(services_.now()),
      phase_(services_.model->snapshot.get().phase),
      slot_(*services_.stage, services_.card,
            [model = services_.model] { return model->reducedMotion.get(); })
{
    cardChanges_ = slot_.changed.subscribe([this] { changed.emit(); });
    AppModel& model = *services_.model;
    subscriptions_.push_back(model.snapshot.subscribe([this](const tessavin::SessionSnapshot& snapshot) {
        const SessionPhase previous = phase_;
        phase_ = snapshot.phase;
        if (previous != phase_ && onScreen_) {
            phaseChanged(previous, phase_);
        }
    }));
    // Switching sea words off puts the line away at once, pinned or not; switching on waits for a tick.
    enabled_ = services_.preferences->enabled().get();
    for (auto& subscription : services_.preferences->subscribe([this] {
             const bool enabled = services_.preferences->enabled().get();
             if (enabled_ && !enabled) {
                 services_.stage->dismiss();
             }
             enabled_ = enabled;
         })) {
        subscriptions_.push_back(std::move(subscription));
    }
    subscriptions_.push_back(services_.stage->subscribeShowing([this](const auto&) {
        syncCard();
        resumeBeat();
    }));
    subscriptions_.push_back(model.isRestWorldVisible.subscribe([this](const bool&) {
        syncCard();
        resumeBeat();
    }));
    subscriptions_.push_back(model.isWindowVisible.subscribe([this](const bool&) { resumeBeat(); }));
    subscriptions_.push_back(model.isSystemAwake.subscribe([this](const bool&) { resumeBeat(); }));
}

SeaWordsLayer::~SeaWordsLayer()
{
    *alive_ = false;
}

SeaWordsLayer::Placement SeaWordsLayer::placement(kit::Size size, bool panelOpen, bool compact)
{
    const double inset = panelOpen && !compact ? panelInset : 0;
    if (compact) {
        const double bound = std::max(size.width - inset - 32, 240.0);
        return {inset, size.width - inset, std::min(bound, 440.0), 52};
    }
    const double bound = std::max(size.width - inset - 68, 240.0);
    return {inset, size.width - inset, std::min(bound, 560.0), std::max(0.13 * size.height, 104.0)};
}

tessavin::SeaWordContext SeaWordsLayer::context(const AppModel& model, const SeaWordsPreferences& preferences,
                                                int hour, std::string language)
{
    tessavin::SeaWordContext context;
    context.phase = model.snapshot.get().phase;
    context.worldVisible =
        (model.isWindowVisible.get() || model.isRestWorldVisible.get()) && model.isSystemAwake.get();
    context.sheetOpen = model.showIntent.get() || model.showRecovery.get() || model.showSettings.get() ||
                        model.showReview.get() || model.showFootprints.get() || model.showWrapUp.get() ||
                        model.showConsole() || model.showLab.get() || model.isPreparingToExit.get();
    context.interfaceHidden = model.hideInterface.get();
    context.settings = preferences.settings();
    context.hour = hour;
    context.language = std::move(language);
    return context;
}

void SeaWordsLayer::appear()
{
    if (onScreen_) {
        return;
    }
    onScreen_ = true;
    phase_ = services_.model->snapshot.get().phase;
    // A pause that began while the layer was away has no known length.
    pausedAt_.reset();
    lastTick_ = services_.now();
    ++generation_;
    beating_ = true;
    beat(generation_);
    syncCard();
}

void SeaWordsLayer::disappear()
{
    if (!onScreen_) {
        return;
    }
    onScreen_ = false;
    ++generation_;
    beating_ = false;
    syncCard();
}

void SeaWordsLayer::beat(std::uint64_t generation)
{
    std::weak_ptr<bool> alive = alive_;
    services_.card.after(tickInterval, [this, alive, generation] {
        if (!alive.lock() || generation != generation_) {
            return;
        }
        if (hasNothingToTick()) {
            beating_ = false;
            return;
        }
        tick(std::nullopt);
        beat(generation);
    });
}

bool SeaWordsLayer::hasNothingToTick() const
{
    // Unseen, the scheduler neither counts quiet time nor serves a line; with no line up to put away and
    // no moment waiting to expire, its tick is a no-op, and so are the calendar and language look-ups
    // that build its context.
    const AppModel& model = *services_.model;
    const bool seen =
        (model.isWindowVisible.get() || model.isRestWorldVisible.get()) && model.isSystemAwake.get();
    return !seen && !services_.stage->showing().get() && !services_.stage->state().pending;
}

void SeaWordsLayer::resumeBeat()
{
    if (!onScreen_ || beating_ || hasNothingToTick()) {
        return;
    }
    lastTick_ = services_.now();
    beating_ = true;
    beat(generation_);
}

void SeaWordsLayer::tick(std::optional<tessavin::SeaWordMoment> moment)
{
    const kit::Date now = services_.now();
    const double elapsed = now.seconds - lastTick_.seconds;
    lastTick_ = now;
    const auto built =
        context(*services_.model, *services_.preferences, services_.hour(now), services_.language());
    if (services_.tickStage) {
        services_.tickStage(built, elapsed, moment, now);
    } else {
        services_.stage->tick(built, elapsed, moment, now);
    }
}

void SeaWordsLayer::phaseChanged(SessionPhase from, SessionPhase to)
{
    const kit::Date now = services_.now();
    if (to == SessionPhase::paused) {
        pausedAt_ = now;
    }
    std::optional<double> pausedFor;
    if (from == SessionPhase::paused && pausedAt_) {
        pausedFor = now.seconds - pausedAt_->seconds;
    }
    const auto moment = tessavin::SeaWordTransition::moment(
        from, to, services_.model->snapshot.get().isStandaloneRest(), pausedFor);
    if (to != SessionPhase::paused) {
        pausedAt_.reset();
    }
    tick(moment);
    // The moment may now wait for the sea to be seen again; the beat lets it expire on time.
    resumeBeat();
}

void SeaWordsLayer::syncCard()
{
    // Every showing, and every return of one after a rest world, plays its own sequence from the start.
    slot_.sync(onScreen_ && !services_.model->isRestWorldVisible.get());
}

kit::View SeaWordsLayer::view(kit::Size size, bool panelOpen, bool compact)
{
    using namespace kit;
    const Placement place = placement(size, panelOpen, compact);
    return SeaWordsCard::column(slot_.card(), place.maxWidth, compact, place.topPadding, place.column)
        .offset(place.inset, 0)
        .onAppear([this, alive = std::weak_ptr<bool>(alive_)] {
            if (alive.lock()) {
                appear();
            }
        })
        .onDisappear([this, alive = std::weak_ptr<bool>(alive_)] {
            if (alive.lock()) {
                disappear();
            }
        })
        .accessibilityIdentifier("seaWordsLayer")
        // Its own identity: a rest overlay or the reading scrim coming in below it must not make the
        // window take the layer for a new one, which would restart its beat and its card.
        .id("seaWordsLayer");
}

} // namespace velmora
