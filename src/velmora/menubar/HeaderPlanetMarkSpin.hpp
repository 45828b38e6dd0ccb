#pragma once

#include <optional>

namespace velmora {

// When the header's planet mark turns: for 6 s after it comes on screen or
// the pointer leaves it, for as long as the pointer rests on it, never while
// it may not animate or in Low Power Mode. Stopped, it keeps the frame it
// reached. Times are seconds of the view's clock.
class HeaderPlanetMarkSpin {
  public:
    static constexpr double spinAfterExit = 6;
    static constexpr double stillFrame = 3;

    HeaderPlanetMarkSpin() = default;
    HeaderPlanetMarkSpin(bool animates, bool lowPower) : animates_(animates), lowPower_(lowPower) {}

    void appear(double now) { spin(false, now); }
    void disappear(double now) { stop(now); }
    void hover(bool inside, double now);
    void setAnimates(bool animates, double now);
    void setLowPower(bool lowPower, double now);

    bool isSpinning(double now) const;
    // The time of the frame the mark shows at `now`.
    double frameSeconds(double now) const;
    friend bool operator==(const HeaderPlanetMarkSpin&, const HeaderPlanetMarkSpin&) = default;

  private:
    void spin(bool holding, double now);
    void stop(double now);
    // A delayed stop that came due before `now` takes effect.
    void settle(double now);

    bool animates_ = true;
    bool lowPower_ = false;
    bool spinning_ = false;
    bool hovering_ = false;
    double restAt_ = stillFrame;
    std::optional<double> stopAt_;
};

} // namespace velmora
