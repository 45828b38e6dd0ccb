#pragma once

#include "kit/ui/View.hpp"

#include <functional>
#include <memory>
#include <string>

namespace velmora {

class AppGiftCardPresenter;
class AppKeepsakeController;
class AppModel;

/// The welcome card: what the program is for, how a day runs, the live keepsake choice, the world's
/// credit, and a way to look at the sea or to try a one-minute round. A full layout when it fits the
/// height, else one that scrolls above a fixed footer.
struct GiftCard {
    std::shared_ptr<AppModel> model;
    std::shared_ptr<AppGiftCardPresenter> presenter;
    std::shared_ptr<AppKeepsakeController> keepsakes;
    bool compact = false;
    double maxHeight = 240;

    /// The card's keepsake choice: stored and shown on the card, then handed to the keepsake controller.
    static void setKeepsakes(AppGiftCardPresenter& presenter, AppKeepsakeController* keepsakes, bool on);

    kit::View body() const;
    operator kit::View() const { return body(); }

  private:
    kit::View header() const;
    kit::View dayLines() const;
    static kit::View line(int number, const std::string& symbol, const std::string& text);
    kit::View keepsake() const;
    kit::View choice() const;
    static kit::View worldCredit();
    kit::View footer() const;
    void dismiss() const;
};

} // namespace velmora
