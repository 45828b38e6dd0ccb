#pragma once

#include "kit/ui/View.hpp"

#include <cstddef>
#include <functional>

namespace kit {

struct LazyStackOptions {
    double spacing = 0;
    // Where a cell narrower (or shorter) than the stack sits across its axis.
    Alignment alignment = Alignment::center();
    // The length taken for cells never built, until some are measured; then
    // the measured ones' average stands in for the rest.
    double estimatedLength = 44;
    // Cells built beyond each end of what shows, so a small scroll finds them ready.
    std::size_t overscan = 4;
};

// A stack of `count` cells along `axis` that builds only the cells in view
// (inside the scroll view around it, else the window) and a few more on each
// side, so a long list costs what shows. Cells take the length they need:
// each is measured once built, and the content's length and the places of the
// cells not built are estimated from the measured ones. When measuring moves
// the cells above what shows, the scroll view around moves by as much, so
// what is on screen stays still. A cell keeps its identity (and local state)
// by its index, or by its own id; a scroll view reader reaches a cell by its
// id even when it is not built.
View LazyStack(Axis axis, std::size_t count, std::function<View(std::size_t)> cell,
               LazyStackOptions options = {});
inline View LazyVStack(std::size_t count, std::function<View(std::size_t)> row, LazyStackOptions options = {})
{
    return LazyStack(Axis::vertical, count, std::move(row), options);
}

} // namespace kit
