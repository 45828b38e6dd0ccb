/*
 * Turns a grid into a lazy vertical stack whose cells are whole rows, so building on demand,
 * measuring and scrolling are left to that stack, and `cell` runs only for the rows it asks for.
 */
#include "kit/ui/LazyGrid.hpp"

#include "kit/ui/LazyStack.hpp"
#include "kit/ui/Stack.hpp"

#include <algorithm>

namespace kit {

View LazyVGrid(std::size_t count, std::function<View(std::size_t)> cell, LazyGridOptions options)
{
    const std::size_t columns = std::max<std::size_t>(1, options.columns);
    // Rounds up so a partly filled last row counts: 10 cells in 4 columns give 13 / 4 = 3 rows,
    // and the third stops at cell 9.
    const std::size_t rows = (count + columns - 1) / columns;
    const Alignment inCell{HAlign::leading, options.rowAlignment};
    auto row = [count, columns, cell = std::move(cell), options, inCell](std::size_t index) {
        std::vector<View> cells;
        const std::size_t first = index * columns;
        for (std::size_t i = first; i < std::min(count, first + columns); ++i) {
            cells.push_back(cell(i).frame(options.columnWidth, std::nullopt, inCell));
        }
        return HStack(options.rowAlignment, options.columnSpacing, std::move(cells));
    };
    return LazyVStack(rows, std::move(row),
                      {.spacing = options.rowSpacing,
                       .alignment = Alignment::topLeading(),
                       .estimatedLength = options.estimatedRowHeight,
                       .overscan = options.overscanRows});
}

} // namespace kit
