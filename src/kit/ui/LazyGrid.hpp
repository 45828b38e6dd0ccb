#pragma once

#include "kit/ui/View.hpp"

#include <cstddef>
#include <functional>

namespace kit {

struct LazyGridOptions {
    // Cells to a row, each `columnWidth` wide, `columnSpacing` apart.
    std::size_t columns = 1;
    double columnWidth = 100;
    double columnSpacing = 0;
    double rowSpacing = 0;
    // Where a cell shorter than its row sits in it.
    VAlign rowAlignment = VAlign::top;
    // The height taken for rows never built, until some are measured.
    double estimatedRowHeight = 44;
    // Rows built beyond each end of what shows.
    std::size_t overscanRows = 1;
};

// A grid of `count` cells filling rows from the leading edge, in order, that
// builds only the rows in view (inside the scroll view around it, else the
// window) and a few more: a long collection costs what shows. It is a lazy
// stack of rows, so each row takes the height its tallest cell needs.
View LazyVGrid(std::size_t count, std::function<View(std::size_t)> cell, LazyGridOptions options);

} // namespace kit
