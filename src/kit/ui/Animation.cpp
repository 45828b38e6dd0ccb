/*
 * Turns the seconds since an animation began into a fraction of the way to its end. Timed curves
 * scale time by their duration, while springs follow a decaying oscillation whose end is worked
 * out from response and damping.
 */
#include "kit/ui/Animation.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace kit {

Animation Animation::spring(double response, double dampingFraction)
{
    Animation a(Curve::spring, 0);
    // The floor keeps later divisions by the response finite.
    a.response_ = std::max(response, 1e-3);
    a.damping_ = std::max(dampingFraction, 0.0);
    // Must come last, since settleTime reads the response and damping set above.
    a.duration_ = a.settleTime();
    return a;
}

static double cubicBezier(double x1, double y1, double x2, double y2, double x)
{
    // Solve the curve's x(t) = x by bisection, then read y(t).
    auto bez = [](double a, double b, double t) {
        const double u = 1 - t;
        return 3 * u * u * t * a + 3 * u * t * t * b + t * t * t;
    };
    double lo = 0, hi = 1, t = x;
    // Forty halvings narrow t to about 1e-12. This relies on x(t) never falling, which holds for
    // x1 and x2 within 0 to 1.
    for (int i = 0; i < 40; ++i) {
        t = (lo + hi) / 2;
        if (bez(x1, x2, t) < x)
            lo = t;
        else
            hi = t;
    }
    return bez(y1, y2, t);
}

double Animation::progress(double t) const
{
    if (t <= 0)
        return 0;
    switch (curve_) {
    case Curve::spring: {
        const double w0 = 2 * std::numbers::pi / response_;
        const double z = damping_;
        if (t >= settleTime())
            return 1;
        if (z < 1) {
            const double wd = w0 * std::sqrt(1 - z * z);
            return 1 - std::exp(-z * w0 * t) * (std::cos(wd * t) + (z * w0 / wd) * std::sin(wd * t));
        }
        // Any damping of 1 or more uses this critically damped form, which also avoids the
        // division by wd, zero at 1.
        return 1 - std::exp(-w0 * t) * (1 + w0 * t);
    }
    default:
        break;
    }
    if (duration_ <= 0 || t >= duration_)
        return 1;
    const double x = t / duration_;
    switch (curve_) {
    case Curve::linear:
        return x;
    case Curve::easeIn:
        return cubicBezier(0.42, 0, 1, 1, x);
    case Curve::easeOut:
        return cubicBezier(0, 0, 0.58, 1, x);
    case Curve::easeInOut:
        return cubicBezier(0.42, 0, 0.58, 1, x);
    case Curve::spring:
        break;
    }
    return 1;
}

double Animation::settleTime() const
{
    if (curve_ != Curve::spring)
        return duration_;
    // Time for the envelope to fall below one thousandth of the step.
    const double w0 = 2 * std::numbers::pi / response_;
    const double z = std::clamp(damping_, 0.05, 1.0);
    // The defaults 0.55 and 0.825 give 6.91 / (0.825 * 11.42), about 0.73 seconds. Critical
    // damping has an extra factor growing with t, hence the longer time.
    return std::log(1000.0) / (z * w0) * (damping_ >= 1 ? 1.5 : 1.0);
}

} // namespace kit
