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
// The places along its orbit the tray icon's satellite is drawn at: the tray rounds the light's orbit to one.
inline constexpr int orbitSteps = 2048;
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
// The same texture `pixels` wide (the globe spans the whole square at any resolution).
std::shared_ptr<const kit::Image> makeTexture(double angle, int pixels);

// Draws the mark into the 30 × 22 point box at the canvas origin (y downwards).
// `orbit` is a fraction of a turn; `intensity` is clamped to 0…1 (not a number: 0).
void draw(kit::Canvas& canvas, const kit::Image& globe, double orbit, bool active, double intensity,
          bool darkAppearance);

// The side of the square that holds the mark's content (orbit, satellite, ring) around its centre, points.
inline constexpr double iconContentSide = 26;

// What a square icon of the mark shows.
struct IconLook {
    double rotation = 0; // fractions of a turn
    double orbit = 0;
    bool active = false;
    double intensity = 0;
    bool darkAppearance = false;
};

// The still mark the application's icon shows: the satellite passing in front, low on the left.
inline constexpr IconLook applicationIconLook{0.1, 0.6, false, 0, false};
// The pixel sizes of the application's icon in the icon theme.
inline constexpr int applicationIconSizes[] = {16, 22, 24, 32, 48, 64, 128, 256, 512};
// The sizes a window carries itself (_NET_WM_ICON): what task bars and switchers draw. The display server
// copies the whole property each time it is set, and the two largest theme sizes alone are 1.3 MB of it;
// a launcher or dock that wants them finds them in the icon theme through the desktop entry.
inline constexpr int windowIconSizes[] = {16, 22, 24, 32, 48, 64, 128};
// The square slots StatusNotifier hosts give a tray item, in pixels (panels of 16 to 64 pixels): the tray
// icon is drawn at each of them.
inline constexpr int trayIconSizes[] = {64, 48, 32, 24, 22, 16};

// The mark alone, centred in a square of `side` points and scaled to fill it: the application's icon, and
// the tray's where the desktop gives each item a square slot of its own size and shows no text.
void drawIcon(kit::Canvas& canvas, double side, const kit::Image& globe, const IconLook& look);
// That square drawn into an image `pixels` wide and high, one pixel per point.
std::shared_ptr<kit::Image> iconImage(int pixels, const IconLook& look);

} // namespace MenuBarPlanetDrawing

} // namespace velmora
