#pragma once

#include "kit/ui/Geometry.hpp"
#include "velmora/viewkit/SheetFit.hpp"

namespace velmora::ShellMetrics {

/// Below either side the window is compact.
inline constexpr double compactWidth = 820;
inline constexpr double compactHeight = 560;
bool isCompact(kit::Size window);

/// A corner panel in the window's bottom-trailing corner, 16 points in (less in a tiny window).
kit::Rect bottomTrailingPanelFrame(kit::Size window, kit::Size ideal);
/// Where what stands under the header begins, clear of it: 82 points down, 66 in a compact window.
double belowHeader(kit::Size window);
/// The tools panel below the header at the trailing edge.
kit::Rect toolsPanelFrame(kit::Size window);
/// A sheet keeps its designed size while the window holds it, gives up side padding down to 12 points
/// a side in a narrower window, and scrolls sideways only after that.
SheetFit sheetFit(kit::Size content, kit::Size window, double padding);
/// The largest content a sheet of the main window shows without scrolling either way: the window less
/// 24 points of width and 28 of height, with up to `padding` − 12 points of side padding a side falling
/// outside. A sheet that can lay itself out smaller takes no more than this.
kit::Size sheetRoom(kit::Size window, double padding);

} // namespace velmora::ShellMetrics
