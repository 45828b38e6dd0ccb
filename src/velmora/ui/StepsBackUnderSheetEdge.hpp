#pragma once

#include "kit/ui/View.hpp"

namespace velmora {

/// `view`, stepping back (not drawn, not shown to assistive tools) while the edge of a sheet runs through
/// it. In a low window a sheet hangs down to just above the window's bottom row, and its bottom edge
/// slices that row's line: the lower half would show under the card as if through it. The window behind a
/// sheet is dimmed and takes no input, so nothing is lost; a sheet that ends above the view, as in a tall
/// window, leaves it as it is.
kit::View stepsBackUnderSheetEdge(kit::View view);

} // namespace velmora
