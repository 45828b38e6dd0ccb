#pragma once

#include "kit/ui/Canvas.hpp"
#include "kit/ui/Image.hpp"

#include <memory>
#include <string>

namespace velmora {

// The status item's image: the planet mark (`MenuBarPlanetDrawing`) with the
// status text beside it, 22 points high.
namespace MenuBarLightDrawing {

inline constexpr double imageHeight = 22;

// What the status image shows.
struct Label {
    std::string title;
    bool active = false;
    double intensity = 0;
    double rotation = 0; // fractions of a turn
    double orbit = 0;
    bool darkAppearance = false;
};

// 30 points without a title, else the title's width rounded up plus 38.
double imageWidth(const std::string& title);
// Draws the image into the box at the canvas origin (y downwards).
void draw(kit::Canvas& canvas, const Label& label);
// The pixels per point an image is rasterised at: the screens' largest ratio
// rounded up, kept within 1…3 (not a number: 2).
double rasterScale(double screenScale);
// The image rendered once into a bitmap at `rasterScale(screenScale)`.
std::shared_ptr<kit::Image> rasterizedImage(const Label& label, double screenScale);

} // namespace MenuBarLightDrawing

} // namespace velmora
