#pragma once

namespace tessavin {

/// The rules of the soft light that shines while a work round runs: a sunrise sweep over the first 20 s, a
/// strength that grows with the share of the declared time done, a 10-second breath, and a golden ripple
/// every five minutes of counted work and at the declared end. Pure functions of counted and declared
/// seconds.
namespace FocusLight {

inline constexpr double breathPeriod = 10;
inline constexpr double sweepSeconds = 20;
inline constexpr double startStrength = 0.4;
inline constexpr double rippleInterval = 300;
inline constexpr double rippleSeconds = 14;

/// 0 at whole multiples of the period, 1 halfway between; 0.5 for a non-finite time.
double breath(double countedSeconds);
/// How far the sunrise has swept, 0 … 1; 1 for a non-finite time.
double sweep(double countedSeconds);
/// Rises over the first eighth of the sweep, holds, and falls to 0 over its second half.
double sunriseEnvelope(double sweep);
/// Radians; from 0.12 below straight ahead to 2.0.
double sunriseAngle(double sweep);
/// 0.4 … 1.
double strength(double countedWorkSeconds, double declaredSeconds);
/// Progress of the ripple running now, 0 … 1; 0 when none runs. A five-minute ripple too close to the end
/// ripple is dropped.
double ripple(double countedSeconds, double declaredSeconds);

} // namespace FocusLight
} // namespace tessavin
