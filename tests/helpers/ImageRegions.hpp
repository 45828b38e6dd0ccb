#pragma once

// The region checks of PictureRegions over a kit image, with regions in points (the image's own scale):
// transparent pixels count as laid over black.
#include "helpers/PictureRegions.hpp"
#include "kit/ui/Geometry.hpp"
#include "kit/ui/Image.hpp"
#include "kit/ui/ViewHost.hpp"
#include "kit/ui/ViewInfo.hpp"

#include <algorithm>
#include <cmath>
#include <map>
#include <string>
#include <vector>

namespace picture_test {

struct ImagePixels {
    const kit::Image& image;
    std::array<double, 3> operator()(int x, int y) const
    {
        const kit::Color c = image.pixel(x, y);
        return {c.red * c.alpha, c.green * c.alpha, c.blue * c.alpha};
    }
};

inline Region pixelsOf(const kit::Image& image, const kit::Rect& points)
{
    const double s = image.scale();
    return {int(std::floor(points.x * s)), int(std::floor(points.y * s)), int(std::ceil(points.width * s)),
            int(std::ceil(points.height * s))};
}

inline double share(const kit::Image& image, const kit::Rect& points, Colour colour)
{
    return share(ImagePixels{image}, image.pixelWidth(), image.pixelHeight(), pixelsOf(image, points),
                 colour);
}

inline std::optional<Colour> mainHue(const kit::Image& image, const kit::Rect& points, int least = 1)
{
    return mainHue(ImagePixels{image}, image.pixelWidth(), image.pixelHeight(), pixelsOf(image, points),
                   least);
}

inline std::string describe(const kit::Image& image, const kit::Rect& points)
{
    return describe(ImagePixels{image}, image.pixelWidth(), image.pixelHeight(), pixelsOf(image, points));
}

/// The share of a region's pixels that stand out from its ground (its most common colour, to a sixteenth
/// of each channel) by more than `contrast` in some channel: about none on a plain ground, some where a
/// text's strokes or a control's marks are drawn over it, even in a colour class of the ground's own.
inline double marked(const kit::Image& image, const kit::Rect& points, double contrast = 0.06)
{
    const Region r = pixelsOf(image, points);
    const ImagePixels at{image};
    std::map<int, int> counts;
    std::vector<std::array<double, 3>> pixels;
    for (int y = std::max(r.y, 0); y < std::min(r.y + r.height, image.pixelHeight()); ++y) {
        for (int x = std::max(r.x, 0); x < std::min(r.x + r.width, image.pixelWidth()); ++x) {
            const auto p = at(x, y);
            pixels.push_back(p);
            ++counts[int(p[0] * 15.99) * 256 + int(p[1] * 15.99) * 16 + int(p[2] * 15.99)];
        }
    }
    if (pixels.empty()) {
        return 0;
    }
    const int mode = std::max_element(counts.begin(), counts.end(), [](const auto& a, const auto& b) {
                         return a.second < b.second;
                     })->first;
    const std::array<double, 3> ground{(mode / 256 + 0.5) / 16, (mode / 16 % 16 + 0.5) / 16,
                                       (mode % 16 + 0.5) / 16};
    int standing = 0;
    for (const auto& p : pixels) {
        standing += std::abs(p[0] - ground[0]) > contrast || std::abs(p[1] - ground[1]) > contrast ||
                    std::abs(p[2] - ground[2]) > contrast;
    }
    return double(standing) / pixels.size();
}

/// The texts `host` lists that lie whole in the picture, shown (not faded out, not scrolled or clipped
/// away) and yet leave no mark where the tree says they are: a text the picture does not show. With
/// `front`, the identifier of a layer presented over the rest (a preview's sheet over its window), only
/// that layer's texts are asked: the host lists a presented layer after the views it covers.
inline std::vector<std::string> textsNotDrawn(const kit::Image& image, kit::ViewHost& host,
                                              const std::optional<std::string>& front = std::nullopt)
{
    std::vector<kit::ViewInfo> views = host.inspect();
    if (front) {
        const auto layer = std::find_if(views.begin(), views.end(),
                                        [&](const kit::ViewInfo& view) { return view.identifier == *front; });
        views.erase(views.begin(), layer);
    }
    std::vector<std::string> missing;
    const kit::Rect whole{0, 0, image.width(), image.height()};
    for (const kit::ViewInfo& view : views) {
        if (view.role != kit::Role::text || view.text.empty() || view.opacity < 0.5 ||
            host.isOffScreen(view.key) || view.frame.width < 1 || view.frame.height < 1 ||
            view.frame.x < whole.x || view.frame.y < whole.y || view.frame.maxX() > whole.maxX() ||
            view.frame.maxY() > whole.maxY()) {
            continue;
        }
        if (marked(image, view.frame) < 0.02) {
            missing.push_back(view.text);
        }
    }
    return missing;
}

/// The pixels of two pictures of one size that differ visibly (by more than 3% in some channel): a
/// control's look in one state against another.
inline int changedPixels(const kit::Image& a, const kit::Image& b)
{
    int changed = 0;
    for (int y = 0; y < std::min(a.pixelHeight(), b.pixelHeight()); ++y) {
        for (int x = 0; x < std::min(a.pixelWidth(), b.pixelWidth()); ++x) {
            const kit::Color p = a.pixel(x, y);
            const kit::Color q = b.pixel(x, y);
            changed += std::max({std::abs(p.red - q.red), std::abs(p.green - q.green),
                                 std::abs(p.blue - q.blue), std::abs(p.alpha - q.alpha)}) > 0.03;
        }
    }
    return changed;
}

/// The whole image.
inline kit::Rect everywhere(const kit::Image& image)
{
    return {0, 0, image.width(), image.height()};
}

} // namespace picture_test
