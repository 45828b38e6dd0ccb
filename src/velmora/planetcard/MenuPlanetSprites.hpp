#pragma once

#include "velmora/world/menuplanet/MenuPlanetObject.hpp"

#include <array>
#include <cstdint>
#include <span>

// The planet card's objects as tiny pixel-art sprites: one grid of colour codes per kind, scaled to the
// object's size, stood on the planet's rim or upright on the screen, lit and tinted like the sun, hidden
// where the planet's disc covers them, with a soft halo round a lit lighthouse lamp.
namespace velmora::MenuPlanetSprites {

// The card's planet disc: centre pixel (80, 48), radius 31.5 pixels.
inline constexpr double discCenterX = 80;
inline constexpr double discCenterY = 48;
inline constexpr double discRadius = 31.5;

// A scene object projected into card pixels.
struct Projected {
    MenuPlanetObject object;
    double x = 0, y = 0; // the sprite's base, x right, y down
    double depth = 0;    // towards the viewer in planet radii, planet centre 0
    double outwardX = 0; // screen projection of the object's unit radial direction
    double outwardY = 0;
    double light = 1;
    double facing = 0; // horizontal screen component of the heading; negative faces left
    std::array<double, 3> tint{1, 1, 1};
};

// Paints the objects, far first (equal depths by id), into an RGBA buffer of width × height pixels. Alpha
// bytes are never changed. The objects are sorted in place, so a frame needs no buffer of its own.
void draw(std::span<Projected> objects, std::span<std::uint8_t> rgba, int width, int height, double night);

// Whether drawing the object would change at least one pixel of a width × height picture.
bool hasVisiblePixels(const Projected& object, int width, int height);

// The colour of a grid code, red, green and blue from 0 to 1.
std::array<double, 3> palette(char code);

} // namespace velmora::MenuPlanetSprites
