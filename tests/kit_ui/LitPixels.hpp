#pragma once

#include "kit/ui/Image.hpp"

namespace kit_test {

// How many half-point samples inside `r` are drawn (alpha above 0.3).
inline int litPixels(const kit::Image& img, kit::Rect r)
{
    int n = 0;
    for (double y = r.y; y < r.maxY(); y += 0.5)
        for (double x = r.x; x < r.maxX(); x += 0.5)
            if (img.pixelAt(x, y).alpha > 0.3)
                ++n;
    return n;
}

} // namespace kit_test
