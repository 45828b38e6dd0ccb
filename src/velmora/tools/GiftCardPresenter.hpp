#pragma once

namespace velmora {

/// Shows the gift card. The card has no view yet: this presenter shows nothing, and the program hands the
/// tools panel its own once the card exists.
class GiftCardPresenter {
  public:
    virtual ~GiftCardPresenter() = default;
    virtual void present() {}
};

} // namespace velmora
