/*
 * Stacks a clear base, a dimming layer and the gift card, and decides from the presenter and the
 * session phase whether the last two are present. A tap on the dimmed area, the keyboard guard and
 * the card's own buttons all clear the same presenter flag, which removes both layers together.
 * When the overlay appears it hands the first-launch check to `afterAppearing`, if one is set.
 */
#include "velmora/giftcard/GiftCardOverlay.hpp"

#include "kit/ui/Animation.hpp"
#include "kit/ui/Paint.hpp"
#include "kit/ui/Shape.hpp"
#include "kit/ui/Stack.hpp"
#include "kit/ui/Transition.hpp"
#include "velmora/app/AppModel.hpp"
#include "velmora/giftcard/AppGiftCardPresenter.hpp"
#include "velmora/giftcard/GiftCard.hpp"
#include "velmora/viewkit/ModalKeyboardGuard.hpp"
#include "velmora/ui/DazirTheme.hpp"

#include <algorithm>

namespace velmora {

using namespace kit;

// Either side alone is enough: 1000 × 500 is compact by its height and 800 × 700 by its width,
// while exactly 820 × 560 is not.
bool GiftCardOverlay::compact(Size window)
{
    return window.height < 560 || window.width < 820;
}

// The 24 is the padding of 12 above and below the card in body(). A window 700 high gives 676;
// under 264 the floor of 240 takes over.
double GiftCardOverlay::maxHeight(Size window)
{
    return std::max(window.height - 24, 240.0);
}

View GiftCardOverlay::body() const
{
    const auto presenter = this->presenter;
    const auto model = this->model;
    // Resting hides the card without clearing isShown, so a card still asked for returns when the
    // phase changes.
    const bool visible =
        presenter->isShown.get() && model->snapshot.get().phase != tessavin::SessionPhase::resting;
    const bool reduceMotion = model->reducedMotion.get() || systemReduceMotion;
    const auto dismiss = [presenter] { presenter->isShown = false; };

    // The base holds the stack open when nothing is shown and takes no hits, so clicks reach the
    // world beneath.
    std::vector<View> layers{Shape::rectangle().fill(Color::clear()).allowsHitTesting(false)};
    if (visible) {
        RadialGradient glow;
        glow.stops = {{DazirTheme::sea().opacity(0.1), 0}, {Color::clear(), 1}};
        glow.startRadius = 20;
        glow.endRadius = 520;
        layers.push_back(
            ZStack({Shape::rectangle().fill(DazirTheme::ink().opacity(0.42)), Shape::rectangle().fill(glow)})
                .contentShape(Shape::rectangle())
                .onTapGesture(dismiss)
                .accessibilityHidden(true)
                .transition(Transition::opacityFade()));
        Transition arrival = Transition::opacityFade();
        // With reduced motion the card only fades; the shift and the scaling are left out.
        if (!reduceMotion) {
            arrival.offset = {0, 10};
            arrival.scale = 0.97;
        }
        layers.push_back(View(GiftCard{model, presenter, keepsakes, compact(window), maxHeight(window)})
                             .padding(12)
                             .background(ModalKeyboardGuard::guard(dismiss, windowNumber))
                             .transition(arrival));
    }
    const auto after = afterAppearing;
    // Held weakly: the check waits on a timer, which must not keep the model alive past its window.
    const auto check = [weakPresenter = std::weak_ptr(presenter), weakModel = std::weak_ptr(model)] {
        // Nothing happens if either object is gone. The phase is read when the timer fires, so a
        // session begun during the wait is taken into account.
        const auto presenter = weakPresenter.lock();
        const auto model = weakModel.lock();
        if (presenter && model) {
            presenter->presentIfFirstLaunch(model->snapshot.get().phase);
        }
    };
    return ZStack(std::move(layers), Alignment::center())
        .animation(reduceMotion ? std::nullopt : std::optional<Animation>(Animation::easeOut(0.45)), visible)
        .onAppear([after, check] {
            if (after) {
                after(check);
            }
        });
}

} // namespace velmora
