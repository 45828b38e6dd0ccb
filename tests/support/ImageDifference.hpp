#pragma once

#include "kit/ui/Image.hpp"

#include <algorithm>
#include <cmath>
#include <optional>

namespace testing_support {

// The largest difference of any channel between two images of one size, over
// every pixel or only those inside `area` (points).
inline double largestDifference(const kit::Image& a, const kit::Image& b,
                                std::optional<kit::Rect> area = std::nullopt)
{
    const double s = a.scale();
    const int left = area ? int(area->x * s) : 0, top = area ? int(area->y * s) : 0;
    const int right = area ? int(area->maxX() * s) : a.pixelWidth();
    const int bottom = area ? int(area->maxY() * s) : a.pixelHeight();
    double worst = 0;
    for (int y = top; y < bottom; ++y)
        for (int x = left; x < right; ++x) {
            const kit::Color p = a.pixel(x, y), q = b.pixel(x, y);
            worst = std::max({worst, std::abs(p.red - q.red), std::abs(p.green - q.green),
                              std::abs(p.blue - q.blue), std::abs(p.alpha - q.alpha)});
        }
    return worst;
}

} // namespace testing_support
