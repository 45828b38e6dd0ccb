#pragma once

// What a region of a picture shows, in words a test can assert: each pixel's colour class (dark, grey,
// light, or a hue), the share of a region's pixels in one class, and the hue most of its coloured pixels
// have. Works on any picture through a pixel reader giving red, green and blue from 0 to 1, so the same
// checks read a decoded PNG and a kit image.
#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <optional>
#include <string>

namespace picture_test {

enum class Colour { dark, grey, light, red, amber, yellow, green, teal, cyan, blue, violet, rose };

inline std::string toString(Colour colour)
{
    static const std::array<const char*, 12> names{"dark",  "grey", "light", "red",  "amber",  "yellow",
                                                   "green", "teal", "cyan",  "blue", "violet", "rose"};
    return names[std::size_t(colour)];
}

inline bool isHue(Colour colour)
{
    return colour != Colour::dark && colour != Colour::grey && colour != Colour::light;
}

/// The class of one colour: without much colour, by its lightness; otherwise by its hue. The theme's muted
/// grey-blue counts as grey, its sea green as teal.
inline Colour classify(double red, double green, double blue)
{
    const double high = std::max({red, green, blue});
    const double low = std::min({red, green, blue});
    const double chroma = high - low;
    if (high < 0.16) {
        return Colour::dark;
    }
    // Faint strokes blended into a dark ground take its tint: only a colour of some strength has a hue.
    if (high < 0.3 || chroma < 0.07 || chroma / high < 0.28) {
        return high < 0.75 ? Colour::grey : Colour::light;
    }
    double hue = 0;
    if (high == red) {
        hue = 60 * std::fmod((green - blue) / chroma + 6, 6);
    } else if (high == green) {
        hue = 60 * ((blue - red) / chroma + 2);
    } else {
        hue = 60 * ((red - green) / chroma + 4);
    }
    if (hue < 15 || hue >= 352) {
        return Colour::red;
    }
    if (hue < 50) {
        return Colour::amber;
    }
    if (hue < 70) {
        return Colour::yellow;
    }
    if (hue < 150) {
        return Colour::green;
    }
    if (hue < 185) {
        return Colour::teal;
    }
    if (hue < 212) {
        return Colour::cyan;
    }
    if (hue < 248) {
        return Colour::blue;
    }
    if (hue < 315) {
        return Colour::violet;
    }
    return Colour::rose;
}

/// A rectangle of pixels, clipped to the picture by the readers below.
struct Region {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
};

/// How many pixels of a region fall in each class.
template <class PixelAt>
std::map<Colour, int> census(const PixelAt& at, int pictureWidth, int pictureHeight, const Region& region)
{
    std::map<Colour, int> counts;
    const int left = std::max(region.x, 0);
    const int top = std::max(region.y, 0);
    const int right = std::min(region.x + region.width, pictureWidth);
    const int bottom = std::min(region.y + region.height, pictureHeight);
    for (int y = top; y < bottom; ++y) {
        for (int x = left; x < right; ++x) {
            const std::array<double, 3> rgb = at(x, y);
            ++counts[classify(rgb[0], rgb[1], rgb[2])];
        }
    }
    return counts;
}

/// The share (0 to 1) of the region's pixels in `colour`; 0 for a region outside the picture.
template <class PixelAt>
double share(const PixelAt& at, int pictureWidth, int pictureHeight, const Region& region, Colour colour)
{
    int all = 0;
    int matching = 0;
    for (const auto& [found, count] : census(at, pictureWidth, pictureHeight, region)) {
        all += count;
        matching += found == colour ? count : 0;
    }
    return all == 0 ? 0.0 : double(matching) / all;
}

/// How many of the region's pixels (inside the picture) `matches`, which takes what the reader gives for a
/// pixel, and how many there are.
struct Count {
    int matching = 0;
    int all = 0;
    double share() const { return all == 0 ? 0.0 : double(matching) / all; }
};
template <class PixelAt, class Matches>
Count countWhere(const PixelAt& at, int pictureWidth, int pictureHeight, const Region& region,
                 const Matches& matches)
{
    Count count;
    for (int y = std::max(region.y, 0); y < std::min(region.y + region.height, pictureHeight); ++y) {
        for (int x = std::max(region.x, 0); x < std::min(region.x + region.width, pictureWidth); ++x) {
            ++count.all;
            count.matching += matches(at(x, y)) ? 1 : 0;
        }
    }
    return count;
}

/// The share (0 to 1) of the region's pixels within `tolerance` (0 to 1, each channel) of `rgb`.
template <class PixelAt>
double nearShare(const PixelAt& at, int pictureWidth, int pictureHeight, const Region& region,
                 const std::array<double, 3>& rgb, double tolerance)
{
    return countWhere(at, pictureWidth, pictureHeight, region,
                      [&](const std::array<double, 3>& p) {
                          return std::abs(p[0] - rgb[0]) <= tolerance &&
                                 std::abs(p[1] - rgb[1]) <= tolerance && std::abs(p[2] - rgb[2]) <= tolerance;
                      })
        .share();
}

/// The hue most of the region's coloured pixels have, when at least `least` of its pixels are coloured.
template <class PixelAt>
std::optional<Colour> mainHue(const PixelAt& at, int pictureWidth, int pictureHeight, const Region& region,
                              int least = 1)
{
    std::optional<Colour> best;
    int bestCount = 0;
    int coloured = 0;
    for (const auto& [found, count] : census(at, pictureWidth, pictureHeight, region)) {
        if (isHue(found)) {
            coloured += count;
            if (count > bestCount) {
                best = found;
                bestCount = count;
            }
        }
    }
    return coloured >= least ? best : std::nullopt;
}

/// A short account of a region's classes for a failure message ("dark 80% teal 12% ...").
template <class PixelAt>
std::string describe(const PixelAt& at, int pictureWidth, int pictureHeight, const Region& region)
{
    const auto counts = census(at, pictureWidth, pictureHeight, region);
    int all = 0;
    for (const auto& entry : counts) {
        all += entry.second;
    }
    std::string text;
    for (const auto& [colour, count] : counts) {
        text += (text.empty() ? "" : " ") + toString(colour) + " " +
                std::to_string(int(std::lround(100.0 * count / std::max(all, 1)))) + "%";
    }
    return text.empty() ? std::string("nothing") : text;
}

} // namespace picture_test
