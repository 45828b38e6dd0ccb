#pragma once

#include "kit/ui/View.hpp"

#include <functional>
#include <vector>

namespace kit {

// Offers its content unlimited room along `axis`, shows the part that fits and
// scrolls with the wheel. The scroll position is local state of the view.
View ScrollView(View content, Axis axis = Axis::vertical);

// Rows of cells whose columns line up: each column is as wide as its widest
// cell, each row as high as its highest.
View Grid(std::vector<std::vector<View>> rows, std::optional<double> horizontalSpacing = std::nullopt,
          std::optional<double> verticalSpacing = std::nullopt, Alignment alignment = Alignment::center());

// Takes all the space offered and builds its content from the size it got.
View GeometryReader(std::function<View(Size)> content);

} // namespace kit
