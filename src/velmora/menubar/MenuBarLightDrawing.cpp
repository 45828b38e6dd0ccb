/*
 * Lays out the status image, planet mark first and title beside it, and renders it to a bitmap.
 * `imageWidth` and `draw` share one title layout, so the measured box fits the text;
 * `rasterizedImage` sizes the canvas with the first and fills it with the second.
 */
#include "velmora/menubar/MenuBarLightDrawing.hpp"

#include "kit/ui/Graphics.hpp"
#include "velmora/menubar/MenuBarPlanetDrawing.hpp"

#include <algorithm>
#include <cmath>

namespace velmora::MenuBarLightDrawing {

namespace {

constexpr double titleX = 31;

kit::TextStyle titleStyle()
{
    kit::TextStyle style;
    style.font = kit::Font::system(13, kit::FontWeight::medium).withMonospacedDigits();
    style.lineLimit = 1;
    return style;
}

std::shared_ptr<const kit::TextLayout> titleLayout(const std::string& title)
{
    return kit::Graphics::textEngine()->layout(title, titleStyle(), std::nullopt, std::nullopt);
}

} // namespace

double imageWidth(const std::string& title)
{
    if (title.empty())
        return MenuBarPlanetDrawing::markWidth;
    // The title starts at 31, so 38 leaves at least 7 points after it: a text width of 40.2 gives
    // 41 + 38 = 79.
    return std::ceil(titleLayout(title)->size.width) + 38;
}

void draw(kit::Canvas& canvas, const Label& label)
{
    const auto globe = MenuBarPlanetDrawing::texture(label.rotation);
    MenuBarPlanetDrawing::draw(canvas, *globe, label.orbit, label.active, label.intensity,
                               label.darkAppearance);
    if (label.title.empty())
        return;
    const auto text = titleLayout(label.title);
    const kit::Point origin{titleX, (imageHeight - text->size.height) / 2};
    const kit::Color colour = label.darkAppearance ? kit::Color::white() : kit::Color::black();
    canvas.drawText(*text, origin, colour, {origin.x, origin.y, text->size.width, text->size.height});
}

double rasterScale(double screenScale)
{
    // `std::clamp` would pass NaN through, so it is handled first. Otherwise 1.25 becomes 2 and 4
    // becomes 3.
    if (std::isnan(screenScale))
        return 2;
    return std::clamp(std::ceil(screenScale), 1.0, 3.0);
}

std::shared_ptr<kit::Image> rasterizedImage(const Label& label, double screenScale)
{
    const kit::Size size{imageWidth(label.title), imageHeight};
    auto image = kit::Graphics::drawImage(size, rasterScale(screenScale),
                                          [&label](kit::Canvas& canvas) { draw(canvas, label); });
    if (image)
        image->isTemplate = false;
    return image;
}

} // namespace velmora::MenuBarLightDrawing
