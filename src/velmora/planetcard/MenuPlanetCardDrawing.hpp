#pragma once

#include "velmora/planetcard/MenuPlanetCardState.hpp"
#include "velmora/planetcard/MenuPlanetSprites.hpp"

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

namespace kit {
class Image;
}

// The planet card painted in software: paper, frame, glows and stars round a flat-shaded globe with sea,
// beaches, land, mountains and snow from a height field, light in fifths, night, clouds and their shadows,
// haze, rain and snow, the live scene's objects, and the card's own sun or moon when there is no scene.
// Pure: the same inputs give the same pixels.
namespace velmora::MenuPlanetCardDrawing {

inline constexpr int width = 160;
inline constexpr int height = 95;
inline constexpr std::size_t bufferSize = std::size_t(width) * height * 4;

// Paints one frame into `rgbx` (bufferSize bytes: red, green, blue and an unused fourth byte per pixel,
// rows from the top). `rotation` in turns of the view about the planet's axis; `motion` the card's own
// clock in seconds, used without a scene; `animate` false freezes every time-driven effect.
void render(const MenuPlanetCardState& state, double rotation, double motion, bool animate,
            std::span<std::uint8_t> rgbx);
// The same as an opaque 160 × 95 image.
std::shared_ptr<const kit::Image> render(const MenuPlanetCardState& state, double rotation, double motion,
                                         bool animate);
std::shared_ptr<const kit::Image> makeImage(std::span<const std::uint8_t> rgbx);
// Copies one painted frame into an existing width × height image.
void fillImage(std::span<const std::uint8_t> rgbx, kit::Image& image);

// The scene's objects that can be seen, in drawing-priority order, decluttered, at most 24.
std::vector<MenuPlanetSprites::Projected> projectObjects(const MenuPlanetSceneSnapshot& scene,
                                                         double rotation);

// The SplitMix64 finaliser of z (wrapping arithmetic) reduced to 16 bits, as a value in 0...1.
double mix(std::uint64_t z);

} // namespace velmora::MenuPlanetCardDrawing
