#pragma once

#include "kit/ui/View.hpp"

#include <optional>
#include <vector>

namespace kit {

// Stacks place their children along an axis. Without a spacing they put the
// default 8 points between two views and none next to a spacer.
View HStack(std::vector<View> children, std::optional<double> spacing = std::nullopt,
            VAlign alignment = VAlign::center);
View HStack(VAlign alignment, std::optional<double> spacing, std::vector<View> children);
View VStack(std::vector<View> children, std::optional<double> spacing = std::nullopt,
            HAlign alignment = HAlign::center);
View VStack(HAlign alignment, std::optional<double> spacing, std::vector<View> children);
View ZStack(std::vector<View> children, Alignment alignment = Alignment::center());
// Grows along its stack's axis; never shorter than `minLength` (default 8).
View Spacer(std::optional<double> minLength = std::nullopt);
View EmptyView();
// Children spliced into the enclosing stack.
View Group(std::vector<View> children);

constexpr double defaultSpacing = 8;

} // namespace kit
