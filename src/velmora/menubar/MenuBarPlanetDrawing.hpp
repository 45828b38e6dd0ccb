#pragma once

#include "kit/ui/Canvas.hpp"
#include "kit/ui/Image.hpp"

#include <memory>

namespace velmora {

// The small turning planet that marks the application in the tray and in the
// main window's header: a textured globe, a tilted orbit with a satellite
// passing behind and in front of it, a rim, and a glow ring while a pulse
// runs. The globe's textures are made once per rotation step and shared.
namespace MenuBarPlanetDrawing {

// A turn is drawn in this many rotation steps.
inline constexpr int rotationSteps = 288;
// The area the mark is drawn in, points.
inline constexpr double markWidth = 30;
inline constexpr double markHeight = 22;

// The step holding a rotation given as a fraction of a turn (a non-finite one counts as 0).
int rotationStep(double rotation);
// The centre of that step, as a fraction of a turn.
double frameRotation(double rotation);
// The globe texture of the step holding `rotation`: 17 × 17 points at 4 pixels per point.
std::shared_ptr<const kit::Image> texture(double rotation);
// Renders the texture for a rotation angle in radians, bypassing the cache.
std::shared_ptr<const kit::Image> makeTexture(double angle);

// Draws the mark into the 30 × 22 point box at the canvas origin (y downwards).
// `orbit` is a fraction of a turn; `intensity` is clamped to 0…1 (not a number: 0).
void draw(kit::Canvas& canvas, const kit::Image& globe, double orbit, bool active, double intensity,
          bool darkAppearance);

} // namespace MenuBarPlanetDrawing

} // namespace velmora
