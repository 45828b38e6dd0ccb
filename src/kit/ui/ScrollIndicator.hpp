#pragma once

#include "kit/ui/Geometry.hpp"

#include <optional>

namespace kit {

struct Element;

// The indicator a placed scroll view draws at its edge now, in the coordinates of its frame; none when
// `e` is no scroll view, when it has nowhere to scroll or when its environment hides the indicators.
std::optional<Rect> shownScrollIndicator(const Element& e);

} // namespace kit
