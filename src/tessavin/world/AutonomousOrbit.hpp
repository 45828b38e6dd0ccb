#pragma once

namespace tessavin {

/// The camera's slow orbit once the user has left it alone for a while.
namespace AutonomousOrbit {

/// Orbit speed in radians per second at `time` of the world clock. 0 while disabled, under reduced
/// motion, within 20 s of the last touch, zoomed in to 0.66 or more, or for any non-finite input; it
/// ramps up between 20 and 38 idle seconds, fades as the camera zooms in past 0.36, sways with a
/// 23-second rhythm and pauses now and then with a 57-second wave.
float rate(double time, double secondsSinceInteraction, float zoom, bool enabled, bool reducedMotion);

} // namespace AutonomousOrbit
} // namespace tessavin
