#pragma once

#include "kit/ui/Geometry.hpp"

#include <optional>

namespace kit {

struct Element;

// The indicator a placed scroll view draws at its edge now, in the coordinates of its frame; none when
// `e` is no scroll view, when it has nowhere to scroll or when its environment hides the indicators.
std::optional<Rect> shownScrollIndicator(const Element& e);

// Whether `e` is a placed vertical scroll view with more content than its frame shows and no sign of it:
// neither its bar nor the fade toward an edge past which more lies (a view that never shows either).
bool scrollsUnseen(const Element& e);

} // namespace kit
