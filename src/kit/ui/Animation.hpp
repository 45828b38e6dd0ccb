#pragma once

namespace kit {

// A timing curve for a change of an animatable value (opacity, offset, scale,
// rotation). Springs follow the response / damping-fraction model: a damped
// oscillator with period `response` when undamped.
class Animation {
  public:
    enum class Curve { linear, easeIn, easeOut, easeInOut, spring };

    static Animation linear(double duration) { return Animation(Curve::linear, duration); }
    static Animation easeIn(double duration) { return Animation(Curve::easeIn, duration); }
    static Animation easeOut(double duration) { return Animation(Curve::easeOut, duration); }
    static Animation easeInOut(double duration) { return Animation(Curve::easeInOut, duration); }
    static Animation spring(double response = 0.55, double dampingFraction = 0.825);

    Animation delay(double seconds) const
    {
        Animation a = *this;
        a.delay_ = seconds;
        return a;
    }

    Curve curve() const { return curve_; }
    double delaySeconds() const { return delay_; }
    double response() const { return response_; }
    double dampingFraction() const { return damping_; }

    // Fraction of the way from start to end, `t` seconds after the delay ends.
    // Springs may pass 1 on the way.
    double progress(double t) const;
    // Time after the delay when the value is at rest at its end.
    double settleTime() const;

    friend bool operator==(const Animation&, const Animation&) = default;

  private:
    Animation(Curve c, double d) : curve_(c), duration_(d) {}
    Curve curve_ = Curve::linear;
    double duration_ = 0.25;
    double response_ = 0.55;
    double damping_ = 0.825;
    double delay_ = 0;
};

} // namespace kit
