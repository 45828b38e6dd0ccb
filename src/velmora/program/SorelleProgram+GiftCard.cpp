#include "velmora/program/SorelleProgram.hpp"

#include "kit/desktop/Application.hpp"
#include "velmora/app/AppModel.hpp"
#include "velmora/dashboard/DashboardContext.hpp"
#include "velmora/dashboard/ReturningPanel.hpp"
#include "velmora/giftcard/AppGiftCardPresenter.hpp"
#include "velmora/giftcard/GiftCardOverlay.hpp"
#include "velmora/keepsakes/AppKeepsakeController.hpp"
#include "velmora/keepsakes/KeepsakeReturningLines.hpp"
#include "velmora/shell/DashboardView.hpp"
#include "velmora/program/MainWindowScene.hpp"
#include "velmora/program/RoundPanelSlots.hpp"

#include <memory>

namespace velmora {

// The gift card over the whole window, and the returning panel with this round's keepsake lines.
void SorelleProgram::fillKeepsakeSlots()
{
    kit::Application& application = *services_.application;
    slots_.giftCard = [this, &application](const DashboardSlotContext& c) -> kit::View {
        GiftCardOverlay overlay;
        overlay.model = model_;
        overlay.presenter = giftCard_;
        overlay.keepsakes = keepsakes_;
        overlay.window = c.state.windowSize;
        overlay.systemReduceMotion = c.dashboard.systemReduceMotion();
        overlay.windowNumber = scene_ ? scene_->window().number() : 0;
        overlay.afterAppearing = [&application](std::function<void()> check) {
            application.schedule(1.5, false, std::move(check));
        };
        return overlay;
    };
    // The same clocks and calendar the window hands the other round panels.
    const DashboardContext context{model_, services_.wallClock, services_.uptimeClock,
                                   kit::Calendar(kit::TimeZone::current())};
    slots_.sessionPanel = [this, context](const DashboardSlotContext& c) -> kit::View {
        if (c.model.snapshot.get().phase != tessavin::SessionPhase::returning) {
            return RoundPanelSlots::phasePanel(
                context, RoundPanelSlots::inputs(c.dashboard, c.dashboard.systemReduceMotion()));
        }
        return ReturningPanel{context, KeepsakeReturningLines{keepsakes_, c.model.snapshot.get()}.content()};
    };
}

// The window redraws when the keepsakes or the card change, its bars follow the card; a rest that begins puts
// the card away for good.
void SorelleProgram::followKeepsakes()
{
    kit::ViewHost& host = scene_->window().host();
    host.invalidateOn(keepsakes_->records);
    host.invalidateOn(keepsakes_->enabled);
    host.invalidateOn(keepsakes_->decided);
    host.invalidateOn(giftCard_->isShown);
    host.invalidateOn(giftCard_->keepsakesEnabled);
    // The window's bars step back while the card is asked for, as it lies over them all.
    scene_->dashboard().giftCardShown(giftCard_->isShown.get());
    subscriptions_.push_back(giftCard_->isShown.subscribe(
        [dashboard = &scene_->dashboard()](const bool& shown) { dashboard->giftCardShown(shown); }));
    // Only the change into a rest puts the card away: asked for during the rest, it shows once the rest ends.
    auto previous = std::make_shared<tessavin::SessionPhase>(model_->snapshot.get().phase);
    subscriptions_.push_back(
        model_->snapshot.subscribe([card = giftCard_, previous](const tessavin::SessionSnapshot& s) {
            const bool restBegins =
                s.phase == tessavin::SessionPhase::resting && *previous != tessavin::SessionPhase::resting;
            *previous = s.phase;
            if (restBegins && card->isShown.get()) {
                card->isShown = false;
            }
        }));
}

} // namespace velmora
