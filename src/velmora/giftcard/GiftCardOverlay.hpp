#pragma once

#include "kit/ui/Geometry.hpp"
#include "kit/ui/View.hpp"

#include <functional>
#include <memory>

namespace velmora {

class AppGiftCardPresenter;
class AppKeepsakeController;
class AppModel;

/// The layer over the whole main window that dims the world and shows the gift card while it is asked
/// for and the session is not resting. Putting it on screen starts the first-launch check.
struct GiftCardOverlay {
    std::shared_ptr<AppModel> model;
    std::shared_ptr<AppGiftCardPresenter> presenter;
    /// Where the card's keepsake choice goes besides the presenter.
    std::shared_ptr<AppKeepsakeController> keepsakes;
    kit::Size window;
    bool systemReduceMotion = false;
    /// The main window's number, for the Escape guard; 0: whichever window is key.
    int windowNumber = 0;
    /// Runs the first-launch check a moment after the overlay appears (1.5 s in the program).
    std::function<void(std::function<void()>)> afterAppearing;

    /// The card is built compact below 820 × 560.
    static bool compact(kit::Size window);
    /// The height the scrolling layout may take: the window's less 24, at least 240.
    static double maxHeight(kit::Size window);

    kit::View body() const;
    operator kit::View() const { return body(); }
};

} // namespace velmora
