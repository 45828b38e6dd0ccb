#pragma once

#include "kit/ui/View.hpp"

#include <cstddef>
#include <functional>

namespace kit {

// A stack of `count` cells of one length along `axis` that builds only the
// cells in view (inside the scroll view around it, else the window) and
// `margin` more on each side, so a long list costs what shows. A cell keeps
// its identity (and local state) by its index, or by its own id.
View LazyStack(Axis axis, std::size_t count, double cellLength, std::function<View(std::size_t)> cell,
               double spacing = 0, std::size_t margin = 4);
inline View LazyVStack(std::size_t count, double rowHeight, std::function<View(std::size_t)> row,
                       double spacing = 0, std::size_t margin = 4)
{
    return LazyStack(Axis::vertical, count, rowHeight, std::move(row), spacing, margin);
}
inline View LazyHStack(std::size_t count, double columnWidth, std::function<View(std::size_t)> column,
                       double spacing = 0, std::size_t margin = 4)
{
    return LazyStack(Axis::horizontal, count, columnWidth, std::move(column), spacing, margin);
}

} // namespace kit
